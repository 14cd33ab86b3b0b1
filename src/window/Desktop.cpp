#include "Desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>
#include <QUrl>
#include <QWidget>

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ApplicationTitle),
                    ErrorBoxText(message), QMessageBox::Ok, parent);
    box.exec();
}

void FadeOutAndHide(QWidget* window, int milliseconds) {
    const qreal startOpacity = window->windowOpacity();
    QElapsedTimer clock;
    clock.start();
    for (qint64 elapsed = 0; elapsed < milliseconds; elapsed = clock.elapsed()) {
        window->setWindowOpacity(startOpacity * (1.0 - qreal(elapsed) / milliseconds));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(15);
    }
    window->hide();
    window->setWindowOpacity(startOpacity);
}

void OpenWebPage(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }
