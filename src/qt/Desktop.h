// What the window takes from the desktop beyond its own widgets: the language it speaks (chosen
// once at start, for the policy's words and Qt's own alike).
#pragma once

#include "Catalogue.h"

class QApplication;

// The desktop's interface languages as Qt reads them from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG), or CHECKMD5_LANGUAGE where set, choose the language of the whole program;
// Qt's dialogs and buttons follow it (Qt's translation into it, qtbase_zh_TW and so on, where
// installed; Qt's own English otherwise). Before any widget is made.
TLanguage SpeakTheDesktopsLanguage(QApplication& application);
