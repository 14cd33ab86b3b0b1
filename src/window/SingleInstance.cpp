#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

#include "HandOver.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

constexpr int WaitMilliseconds = 2000;

bool HandOver(const QString& name, const std::vector<std::string>& paths) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(WaitMilliseconds)) return false;
    const std::string message = HandOverMessage(paths);
    socket.write(message.data(), qint64(message.size()));
    if (!socket.waitForBytesWritten(WaitMilliseconds)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(WaitMilliseconds);
    }
    return true;
}

}  // namespace

QString TSingleInstance::ServerName() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists()) {
        return QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("checkmd5-window"));
    }
#ifndef _WIN32
    return QStringLiteral("checkmd5-window-%1").arg(::getuid());
#else
    return QStringLiteral("checkmd5-window");
#endif
}

TSingleInstance::TSingleInstance(const std::vector<std::string>& paths, TReceiver received,
                                 QObject* parent)
    : QObject(parent), received_(std::move(received)) {
    const QString name = ServerName();
    if (HandOver(name, paths)) {
        handedOver_ = true;
        return;
    }
    server_ = new QLocalServer(this);
    // Only this user may hand paths to the window.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // Another window may have come up meanwhile; otherwise the socket is one that a window
        // which ended without cleaning up left behind.
        if (server_->serverError() == QAbstractSocket::AddressInUseError && HandOver(name, paths)) {
            handedOver_ = true;
            return;
        }
        QLocalServer::removeServer(name);
        server_->listen(name);
    }
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::takeConnection);
}

void TSingleInstance::takeConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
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
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}
