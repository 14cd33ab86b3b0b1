// The system telling the program to end: SIGTERM (a logout, a shutdown, kill), SIGHUP (the
// terminal it was started from went away) and SIGINT (Ctrl+C there). Left to their default
// action these kill the process in the middle of whatever it does; here each becomes a request,
// emitted on the thread that made the watcher, which the window answers as it answers its own
// close. A signal handler may do next to nothing safely, so it only writes the signal's number
// into a pipe that a socket notifier watches.
#pragma once

#include <QObject>

class QSocketNotifier;

class TSessionEnd : public QObject {
    Q_OBJECT

public:
    // The signals are caught from here on, until the watcher is destroyed; one watcher at a time.
    explicit TSessionEnd(QObject* parent = nullptr);
    ~TSessionEnd() override;

signals:
    void requested();

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
