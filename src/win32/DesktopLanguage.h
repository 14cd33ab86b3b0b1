// The language the window speaks on Windows: the desktop's interface language, unless
// CHECKMD5_LANGUAGE says otherwise.
#pragma once

#include <string>
#include <vector>

// The user's interface languages, most preferred first, as locale names ("zh-CN", "en-US").
std::vector<std::string> InterfaceLanguages();

// Sets the catalogue's language from those and the environment; once, before the window is made.
void UseDesktopLanguage();
