// A results file in code page 936; see ResultsEncoding.h.
#include <windows.h>

#include "ResultsEncoding.h"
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

bool AppendInResultsEncoding(std::string& bytes, const std::string& text, bool strict) {
    std::string encoded;
    if (!InResultsCodePage(text, strict, encoded)) return false;
    bytes += encoded;
    return true;
}
