// One window per user: a second start hands its paths to the window already open and ends, as
// "Open with" from a file manager expects. The two meet on a local socket that only this user
// can reach.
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

    bool handedOver() const { return handedOver_; }

    // The socket's name: in the user's own runtime folder where there is one.
    static QString ServerName();

private:
    void takeConnection();

    QLocalServer* server_ = nullptr;
    TReceiver received_;
    bool handedOver_ = false;
};
