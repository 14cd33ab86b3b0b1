// One window per user and display: a second start hands its paths to the window already open on
// the same display and ends, as "Open with" from a file manager expects; a start on another
// display (another X server, another session) opens a window of its own there. The two meet on a
// local socket that only this user can reach, and each side checks that the other is this user
// before it hands anything over or takes anything in. Starts made at once (a file manager starts
// one per selected file) take turns under a lock beside the socket, so that they end in one
// window holding every file.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;

class TSingleInstance : public QObject {
    Q_OBJECT

public:
    using TReceiver = std::function<void(std::vector<std::string> paths)>;

    // Listens for later starts; received gets the paths each one hands over. If another window
    // is listening already, handedOver() is true instead, once the paths have reached it.
    TSingleInstance(const std::vector<std::string>& paths, TReceiver received, QObject* parent);
    ~TSingleInstance() override;

    bool handedOver() const { return handedOver_; }
    // Stops listening, so that later starts find no window here; for a window on its way out.
    void stopListening();

    // The socket's path, by the display: in the user's own runtime folder where there is one,
    // else in the shared temporary folder with the user's id in it.
    static QString ServerName();
    // The display the window shows on, as a name: ":0" for DISPLAY=":0.0" as for ":0".
    static QString DisplayName();

private:
    void takeConnection();

    QLocalServer* server_ = nullptr;
    TReceiver received_;
    bool handedOver_ = false;
};
