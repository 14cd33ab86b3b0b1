// The few desktop services the window needs beyond plain widgets: the application's message
// boxes and opening a web page. Qt gives each of them here; a Windows build could give the same
// through the native calls without the window noticing.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

inline constexpr char ApplicationTitle[] = "云杼 MD5校验工具";

// The error box's text: the message with a full stop added when its last character sorts after
// "." (a letter or a digit, say), so that a sentence never ends bare.
QString ErrorBoxText(const QString& message);

// A box captioned with the application title and a single OK button, modal to parent. It is
// shown and the call returns at once: nothing waits for the OK in a nested event loop.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text);

// The application's standard error box: the message as ErrorBoxText gives it, an error icon.
void ShowErrorBox(QWidget* parent, const QString& message);

// Hands the address to the desktop's default browser and returns at once; whether a browser
// opened is not examined.
void OpenWebPage(const QString& address);
