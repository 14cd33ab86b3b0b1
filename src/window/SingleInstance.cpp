#include "SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

#include "HandOver.h"

namespace {

constexpr int WaitMilliseconds = 2000;

// Whether the process at the other end of the socket runs as this user. Where the socket lives in
// the shared temporary folder, another user may have taken its name first.
bool PeerIsThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
               0 &&
           peer.uid == ::getuid();
}

bool HandOver(const QString& name, const std::vector<std::string>& paths) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(WaitMilliseconds)) return false;
    if (!PeerIsThisUser(socket)) return false;
    const std::string message = HandOverMessage(paths);
    socket.write(message.data(), qint64(message.size()));
    if (!socket.waitForBytesWritten(WaitMilliseconds)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(WaitMilliseconds);
    }
    return true;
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
    return QStringLiteral("checkmd5-window-%1-%2").arg(::getuid()).arg(DisplayName());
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
        // which ended without cleaning up left behind (or another user's, which stays unused).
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
