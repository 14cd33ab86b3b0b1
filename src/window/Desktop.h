// The few desktop services the Qt window needs beyond plain widgets: the application's message
// boxes and opening a web page.
#pragma once

#include <QMessageBox>
#include <QString>

class QApplication;
class QWidget;

// A box with the caption, the text and a single OK button, modal to parent. It is shown and the
// call returns at once: nothing waits for the OK in a nested event loop.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                    const QString& text);

// Hands the address to the desktop's default browser and returns at once; whether a browser
// opened is not examined.
void OpenWebPage(const QString& address);

// Qt's own words (the dialogs' buttons and labels, the message boxes' OK) in Chinese, as the rest
// of the window; false where the translation is not installed.
bool InstallChineseTranslation(QApplication& application);
