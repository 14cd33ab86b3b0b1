// The few desktop services the window needs beyond plain widgets: the application's error box,
// the fade-out on closing and opening a web page. Qt gives each of them here; a Windows build
// could give the same through the native calls without the window noticing.
#pragma once

#include <QString>

class QWidget;

inline constexpr char ApplicationTitle[] = "云杼 MD5校验工具";

// The error box's text: the message with a full stop added when its last character sorts after
// "." (a letter or a digit, say), so that a sentence never ends bare.
QString ErrorBoxText(const QString& message);

// A modal box captioned with the application title, an error icon and a single OK button.
void ShowErrorBox(QWidget* parent, const QString& message);

// Blends the window out over the given time, then hides it. Input is not taken meanwhile, as the
// window is on its way out.
void FadeOutAndHide(QWidget* window, int milliseconds);

// Hands the address to the desktop's default browser and returns at once; whether a browser
// opened is not examined.
void OpenWebPage(const QString& address);
