/*
 * Puts message boxes, web pages and Qt's Chinese texts on the desktop through Qt's own services;
 * the functions share no state.
 */
#include "Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QTranslator>
#include <QUrl>
#include <QWidget>

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                    const QString& text) {
    auto* box = new QMessageBox(icon, caption, text, QMessageBox::Ok, parent);
    // open() returns while the box is still showing, so the box lives on the heap and deletes
    // itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void OpenWebPage(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

bool InstallChineseTranslation(QApplication& application) {
    auto* translator = new QTranslator(&application);
    // The window is Chinese whatever the desktop's language; Qt's part of it should be too.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Without this, the unused translator would stay with the application, its parent, until
        // exit.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
