// GBK through the system's own code pages; see TextDecoding.h. Text that is not UTF-8 is read in
// the system's ANSI code page, which is GBK's (936) on Chinese Windows: the one that Windows
// programs, this one's results files among them, write such text in.
#include <windows.h>

#include "TextDecoding.h"

namespace {

const UINT GbkCodePage = ::GetACP();

std::optional<std::string> Convert(std::string_view text, UINT from, UINT to) {
    if (text.empty()) return std::string();
    const int length = static_cast<int>(text.size());
    const int wideLength =
        MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (wideLength <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), wideLength);
    // Code page 936 cannot take WC_ERR_INVALID_CHARS; the default-character flag tells instead.
    BOOL lossy = FALSE;
    BOOL* lossyFlag = to == CP_UTF8 ? nullptr : &lossy;
    const int outLength =
        WideCharToMultiByte(to, 0, wide.data(), wideLength, nullptr, 0, nullptr, lossyFlag);
    if (outLength <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<std::size_t>(outLength), '\0');
    WideCharToMultiByte(to, 0, wide.data(), wideLength, out.data(), outLength, nullptr, nullptr);
    return out;
}

}  // namespace

TGbkText::TGbkText() = default;
TGbkText::~TGbkText() = default;

std::optional<std::string> TGbkText::toUtf8(std::string_view gbk) {
    return Convert(gbk, GbkCodePage, CP_UTF8);
}

std::optional<std::string> TGbkText::fromUtf8(std::string_view utf8) {
    return Convert(utf8, CP_UTF8, GbkCodePage);
}
