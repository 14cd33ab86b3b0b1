// A results file in the system's ANSI code page; see ResultsEncoding.h.
#include <windows.h>

#include "ResultsEncoding.h"
#include "ResultsFile.h"
#include "WindowsPath.h"

namespace {

bool InResultsCodePage(const std::string& utf8, std::string& encoded) {
    encoded.clear();
    std::wstring wide;
    if (!WideFromUtf8(utf8, wide)) return false;
    if (wide.empty()) return true;
    const UINT codePage = ResultsCodePage();
    if (codePage == CP_UTF8) {  // a system set to UTF-8 throughout
        encoded = utf8;
        return true;
    }
    const int length = static_cast<int>(wide.size());
    // No best fit: a near letter ("a" for "α") would name another file.
    BOOL substituted = FALSE;
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    const int size = ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0,
                                           nullptr, &substituted);
    if (size <= 0 || substituted) return false;
    encoded.resize(static_cast<std::size_t>(size));
    ::WideCharToMultiByte(codePage, flags, wide.data(), length, encoded.data(), size, nullptr,
                          nullptr);
    return true;
}

}  // namespace

unsigned ResultsCodePage() { return ::GetACP(); }

bool AppendInResultsEncoding(std::string& bytes, const std::string& text) {
    std::string encoded;
    if (!InResultsCodePage(text, encoded)) return false;
    bytes += encoded;
    return true;
}
