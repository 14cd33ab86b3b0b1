#include "PathElision.h"

#include <algorithm>
#include <vector>

namespace {

constexpr wchar_t Ellipsis[] = L"…";

int WidthOf(HDC dc, const std::wstring& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Where a cut may fall: not inside a character made of two UTF-16 units.
std::size_t CutBefore(const std::wstring& text, std::size_t at) {
    while (at > 0 && at < text.size() && IsLowSurrogate(text[at])) --at;
    return at;
}

// The widths of the text's first 1, 2, ... characters.
std::vector<int> PrefixWidths(HDC dc, const std::wstring& text) {
    std::vector<int> widths(text.size());
    SIZE size{};
    int fit = 0;
    if (!text.empty()) {
        ::GetTextExtentExPointW(dc, text.c_str(), int(text.size()), 0, &fit, widths.data(), &size);
    }
    return widths;
}

// How many characters from the start fit in width.
std::size_t HeadThatFits(const std::vector<int>& prefix, int width) {
    return std::size_t(std::upper_bound(prefix.begin(), prefix.end(), width) - prefix.begin());
}

// How many characters from the end fit in width.
std::size_t TailThatFits(const std::vector<int>& prefix, int width) {
    const int total = prefix.empty() ? 0 : prefix.back();
    std::size_t tail = 0;
    while (tail < prefix.size()) {
        const std::size_t start = prefix.size() - tail - 1;
        const int before = start == 0 ? 0 : prefix[start - 1];
        if (total - before > width) break;
        ++tail;
    }
    return tail;
}

}  // namespace

std::wstring ElideMiddle(HDC dc, const std::wstring& text, int width) {
    if (WidthOf(dc, text) <= width) return text;
    const int room = width - WidthOf(dc, Ellipsis);
    if (room <= 0) return Ellipsis;
    const std::vector<int> prefix = PrefixWidths(dc, text);
    const std::size_t separator = text.find_last_of(L"\\/");
    std::size_t head = 0, tail = 0;
    const int lastPart =
        separator == std::wstring::npos ? width + 1 : WidthOf(dc, text.substr(separator));
    if (lastPart <= room) {
        tail = text.size() - separator;
        head = HeadThatFits(prefix, room - lastPart);
    } else {
        head = HeadThatFits(prefix, room / 2);
        tail = TailThatFits(prefix, room - (head == 0 ? 0 : prefix[head - 1]));
    }
    head = CutBefore(text, std::min(head, text.size() - tail));
    std::size_t tailStart = CutBefore(text, text.size() - tail);
    // Widths measured piece by piece may add up a pixel or two short of the whole (kerning):
    // the head gives way until the whole fits.
    std::wstring fitted = text.substr(0, head) + Ellipsis + text.substr(tailStart);
    while (head > 0 && WidthOf(dc, fitted) > width) {
        head = CutBefore(text, head - 1);
        fitted = text.substr(0, head) + Ellipsis + text.substr(tailStart);
    }
    while (tailStart < text.size() && WidthOf(dc, fitted) > width) {
        ++tailStart;
        if (tailStart < text.size() && IsLowSurrogate(text[tailStart])) ++tailStart;
        fitted = text.substr(0, head) + Ellipsis + text.substr(tailStart);
    }
    return fitted;
}
