/*
 * Gathers the desktop's interface languages in order of preference and sets the catalogue's
 * language from that list and whatever the environment forces.
 */
#include "DesktopLanguage.h"

#include <windows.h>

#include <cwchar>

#include "Catalogue.h"
#include "WindowsPath.h"

std::vector<std::string> InterfaceLanguages() {
    std::vector<std::string> languages;
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = L"";
    if (::LCIDToLocaleName(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                           LOCALE_NAME_MAX_LENGTH, 0) > 0) {
        languages.push_back(Utf8FromWide(name));
    }
    // The user's further choices, for a desktop whose first language has no word here.
    ULONG count = 0, size = 0;
    // Asked twice: first without a buffer, for the size in characters, then for the names
    // themselves. Each name ends in a NUL and an empty one closes the list, which stops the loop.
    if (::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
        std::wstring list(size, L'\0');
        if (::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, list.data(), &size)) {
            for (const wchar_t* each = list.c_str(); *each; each += std::wcslen(each) + 1) {
                const std::string language = Utf8FromWide(each);
                // The first choice can come up again in this list: "en-US" followed by "en-US",
                // "fr-FR" gives two entries, not three.
                if (languages.empty() || languages.front() != language) {
                    languages.push_back(language);
                }
            }
        }
    }
    return languages;
}

void UseDesktopLanguage() {
    SetLanguage(LanguageFor(InterfaceLanguages(), ForcedLanguageFromEnvironment()));
}
