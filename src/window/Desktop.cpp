#include "Desktop.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    auto* box = new QMessageBox(icon, QString::fromUtf8(ApplicationTitle), text, QMessageBox::Ok,
                                parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    ShowMessageBox(parent, QMessageBox::Critical, ErrorBoxText(message));
}

void OpenWebPage(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }
