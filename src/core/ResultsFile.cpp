#include "ResultsFile.h"

#ifdef _WIN32

#include <windows.h>

#include "WindowsPath.h"

namespace {

constexpr UINT ResultsCodePage = 936;

// Strict for a path, which must name its file exactly; a reason is prose, where the system's
// stand-in character loses nothing that matters.
bool InResultsCodePage(const std::string& utf8, bool strict, std::string& encoded) {
    encoded.clear();
    std::wstring wide;
    if (!WideFromUtf8(utf8, wide)) return false;
    if (wide.empty()) return true;
    const int length = static_cast<int>(wide.size());
    BOOL substituted = FALSE;
    BOOL* const watch = strict ? &substituted : nullptr;
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    const int size = ::WideCharToMultiByte(ResultsCodePage, flags, wide.data(), length, nullptr, 0,
                                           nullptr, watch);
    if (size <= 0 || substituted) return false;
    encoded.resize(static_cast<std::size_t>(size));
    ::WideCharToMultiByte(ResultsCodePage, flags, wide.data(), length, encoded.data(), size,
                          nullptr, watch);
    return !substituted;
}

}  // namespace

std::string ResultsFileBytes(const std::vector<TEntry>& entries, const TResultLineText& lineText,
                             std::string* unwritablePath) {
    if (unwritablePath != nullptr) unwritablePath->clear();
    std::string bytes;
    std::string result;
    std::string path;
    for (const TEntry& entry : entries) {
        InResultsCodePage(lineText(entry.result), false, result);
        if (!InResultsCodePage(entry.path, true, path)) {
            if (unwritablePath != nullptr) *unwritablePath = entry.path;
            return {};
        }
        bytes += result;
        bytes += " --- ";
        bytes += path;
        bytes += "\r\n";
    }
    return bytes;
}

#else

std::string ResultsFileBytes(const std::vector<TEntry>& entries, const TResultLineText& lineText,
                             std::string* unwritablePath) {
    if (unwritablePath != nullptr) unwritablePath->clear();
    std::string bytes;
    for (const TEntry& entry : entries) {
        bytes += lineText(entry.result);
        bytes += " --- ";
        bytes += entry.path;
        bytes += "\r\n";
    }
    return bytes;
}

#endif  // _WIN32
