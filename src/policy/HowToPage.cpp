/*
 * Finds the installed guide page that best suits a language and turns its path into a file URL.
 * The search goes through the languages by closeness and, for each, through the possible folders;
 * the first regular file found ends it.
 */
#include "HowToPage.h"

#include <cstdio>
#include <string_view>

#include "FileAccess.h"
#include "PathForm.h"

namespace {

// '/' and ':' stay as they are, so that separators and a drive's colon survive; '%' is not plain
// and becomes "%25".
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
        // Unsigned, so that bytes from 0x80 up print as two hex digits: "é" in UTF-8 becomes
        // "%C3%A9".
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
    const auto shared = [](const std::string& prefix) {
        return JoinedPath(JoinedPath(JoinedPath(prefix, "share"), "checkmd5"), "guide");
    };
    const std::string places[] = {
        shared(JoinedPath(programFolder, "..")),
        // The Linux window, in its private folder <prefix>/libexec/checkmd5.
        shared(JoinedPath(JoinedPath(programFolder, ".."), "..")),
        JoinedPath(programFolder, "guide"),
    };
    // The language given first; then its kin (zh_CN for zh_TW), English, and any other.
    const std::string_view code = LanguageFileSuffix(language);
    // Lower is closer. The part before '_' is compared, so zh_TW and zh_CN both give "zh" and rank
    // 1; a code without '_' is compared whole.
    const auto kinship = [&](TLanguage other) {
        const std::string_view otherCode = LanguageFileSuffix(other);
        if (other == language) return 0;
        if (otherCode.substr(0, otherCode.find('_')) == code.substr(0, code.find('_'))) return 1;
        return other == TLanguage::en ? 2 : 3;
    };
    // One pass for each rank, with the folders innermost: a closer language in the last folder
    // wins over a more distant one in the first.
    for (int wanted = 0; wanted <= 3; ++wanted) {
        for (std::size_t i = 0; i < LanguageCount; ++i) {
            if (kinship(TLanguage(i)) != wanted) continue;
            for (const std::string& place : places) {
                const std::string page =
                    JoinedPath(place, "index." + std::string(LanguageFileSuffix(TLanguage(i))) + ".html");
                if (ProbePath(page).kind == TPathKind::Regular) return FileUrlOf(page);
            }
        }
    }
    return {};
}
