#include "SessionEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace {

constexpr int Caught[] = {SIGTERM, SIGHUP, SIGINT};

int pipeEnds[2] = {-1, -1};  // [0] is read by the notifier, [1] written by the handler
struct sigaction previous[std::size(Caught)];

extern "C" void onTerminationSignal(int number) {
    const int savedErrno = errno;
    const char byte = char(number);
    // Non-blocking: with the pipe full, a request is already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

TSessionEnd::TSessionEnd(QObject* parent) : QObject(parent) {
    if (pipeEnds[0] >= 0) {
        qWarning("TSessionEnd: the termination signals are already watched");
        return;
    }
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("TSessionEnd: no pipe for the termination signals");
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSessionEnd::readPipe);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the run's reads are not to fail with EINTR
    for (std::size_t i = 0; i < std::size(Caught); ++i) {
        ::sigaction(Caught[i], &action, &previous[i]);
    }
}

TSessionEnd::~TSessionEnd() {
    if (!notifier_) return;
    for (std::size_t i = 0; i < std::size(Caught); ++i) {
        ::sigaction(Caught[i], &previous[i], nullptr);
    }
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TSessionEnd::readPipe() {
    char bytes[16];
    bool any = false;
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) any = true;
    // Several signals in a row are one request.
    if (any) emit requested();
}
