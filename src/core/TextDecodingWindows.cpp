// GBK through the system's own code page 936; see TextDecoding.h.
#include <windows.h>

#include "TextDecoding.h"

namespace {

constexpr UINT GbkCodePage = 936;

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
