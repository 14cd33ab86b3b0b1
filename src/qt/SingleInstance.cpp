#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <memory>

#include "HandOver.h"

namespace {

// How long a start waits for the window to take its connection and its paths. A window still
// coming up takes them once its event loop runs; one that takes longer than this is hung.
constexpr int WaitMilliseconds = 30000;

// Whether the process at the other end of the socket runs as this user. Where the socket lives in
// the shared temporary folder, another user may have taken its name first.
bool PeerIsThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
               0 &&
           peer.uid == ::getuid();
}

enum class THandOver {
    Done,
    NoWindow,  // no socket, or one nobody listens on: left by a window that ended uncleanly
    Refused,   // a window that did not take the paths (hung), or another user's socket
};

THandOver HandOver(const QString& name, const std::vector<std::string>& paths) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(WaitMilliseconds)) {
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ServerNotFoundError ||
                       error == QLocalSocket::ConnectionRefusedError
                   ? THandOver::NoWindow
                   : THandOver::Refused;
    }
    if (!PeerIsThisUser(socket)) return THandOver::Refused;
    const std::string message = HandOverMessage(paths);
    socket.write(message.data(), qint64(message.size()));
    if (!socket.waitForBytesWritten(WaitMilliseconds)) return THandOver::Refused;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(WaitMilliseconds);
    }
    return THandOver::Done;
}

// A start's turn: a lock on a file beside the socket, held from before it looks for the window
// until it has handed its paths over or listens itself, so that two starts at once never both
// find no window. Where another user owns the file (in the shared temporary folder) no turn is
// taken: their lock is not to be waited for.
class TTurn {
public:
    explicit TTurn(const QString& socketPath) {
        const QByteArray path = QFile::encodeName(socketPath) + ".lock";
        file_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat status {};
        if (file_ >= 0 && (::fstat(file_, &status) != 0 || status.st_uid != ::getuid())) {
            ::close(file_);
            file_ = -1;
        }
        while (file_ >= 0 && ::flock(file_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~TTurn() {
        if (file_ >= 0) ::close(file_);
    }
    TTurn(const TTurn&) = delete;
    TTurn& operator=(const TTurn&) = delete;

private:
    int file_ = -1;
};

// For tests only: a start slowed, as on a loaded machine or under a debugger, where it hurts
// most: while it holds its turn, and once it is the window, before it takes any connection.
void SlowedForTests() {
    const int milliseconds = qEnvironmentVariableIntValue("CHECKMD5_TEST_SLOW_START");
    if (milliseconds > 0) QThread::msleep(ulong(milliseconds));
}

// XDG_RUNTIME_DIR, where it is this user's alone; empty otherwise.
QString PrivateRuntimeFolder() {
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (folder.isEmpty() || ::stat(folder.constData(), &status) != 0) return {};
    const bool private_ =
        S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
    return private_ ? QFile::decodeName(folder) : QString();
}

}  // namespace

QString TSingleInstance::DisplayName() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        const QString wayland =
            qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
        return QStringLiteral("wayland-") + QFileInfo(wayland).fileName();
    }
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) return QGuiApplication::platformName();
    // host:number.screen; the screen is the same X server's.
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
    if (colon >= 0 && dot > colon) display.truncate(dot);
    return display.replace(QLatin1Char('/'), QLatin1Char('_'));
}

QString TSingleInstance::ServerName() {
    const QString name = QStringLiteral("checkmd5-window-") + DisplayName();
    const QString runtime = PrivateRuntimeFolder();
    if (!runtime.isEmpty()) return QDir(runtime).filePath(name);
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("checkmd5-window-%1-%2").arg(::getuid()).arg(DisplayName()));
}

TSingleInstance::TSingleInstance(const std::vector<std::string>& paths, TReceiver received,
                                 QObject* parent)
    : QObject(parent), received_(std::move(received)) {
    const QString name = ServerName();
    {
        const TTurn turn(name);
        SlowedForTests();
        const THandOver handOver = HandOver(name, paths);
        handedOver_ = handOver == THandOver::Done;
        // Refused: this start opens a window of its own, and leaves the other's socket alone.
        if (handOver != THandOver::NoWindow) return;
        server_ = new QLocalServer(this);
        // Only this user may hand paths to the window. Qt makes such a socket aside and renames
        // it over the name, replacing whatever is there: only ever done here, in turn, once the
        // name refused a connection.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        server_->listen(name);
        connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::takeConnection);
    }
    SlowedForTests();
}

TSingleInstance::~TSingleInstance() { stopListening(); }

void TSingleInstance::stopListening() {
    if (server_ == nullptr || !server_->isListening()) return;
    // Closing removes the socket by its name. In turn, so that it is never the socket of a start
    // that has just found this one refusing and listens in its place.
    const TTurn turn(server_->fullServerName());
    server_->close();
}

void TSingleInstance::takeConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        auto received = std::make_shared<std::string>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            const QByteArray bytes = socket->readAll();
            received->append(bytes.constData(), std::size_t(bytes.size()));
            bool malformed = false;
            if (auto paths = PathsFromHandOver(*received, malformed)) {
                received->clear();
                received_(std::move(*paths));
            } else if (malformed) {
                socket->abort();
            }
        });
    }
}
