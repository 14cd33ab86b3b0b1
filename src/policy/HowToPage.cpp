#include "HowToPage.h"

#include <cstdio>

#include "FileAccess.h"

namespace {

#ifdef _WIN32
constexpr char Separator = '\\';
#else
constexpr char Separator = '/';
#endif

bool IsPlain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
}

}  // namespace

std::string ConfiguredHomePage() { return CHECKMD5_HOME_PAGE; }

std::string FileUrlOf(const std::string& path) {
    std::string url = "file://";
    // A drive path ("C:\...") becomes "file:///C:/...".
    if (!path.empty() && path.front() != '/') url += '/';
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            url += '/';
        } else if (IsPlain(byte)) {
            url += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            url += escaped;
        }
    }
    return url;
}

std::string HowToPageAddress(const std::string& programFolder, TLanguage language) {
    if (programFolder.empty()) return {};
    const std::string folder = programFolder + Separator;
    const std::string places[] = {
        folder + ".." + Separator + "share" + Separator + "checkmd5" + Separator + "guide",
        folder + "guide",
    };
    const TLanguage other =
        language == TLanguage::English ? TLanguage::Chinese : TLanguage::English;
    for (const TLanguage wanted : {language, other}) {
        for (const std::string& place : places) {
            const std::string page =
                place + Separator + "index." + LanguageFileSuffix(wanted) + ".html";
            if (ProbePath(page).kind == TPathKind::Regular) return FileUrlOf(page);
        }
    }
    return {};
}
