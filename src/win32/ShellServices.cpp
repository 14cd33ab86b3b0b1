// What the window asks of the rest of the desktop: the browser, the file manager, the clipboard,
// and the files Explorer drops on it.
#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <shellapi.h>

#include <cstring>

#include "Win32Text.h"

void TMD5FormWin32::openWebPage(const std::string& address) {
    if (seams_.openWebPage) seams_.openWebPage(address);
}

void TMD5FormWin32::showFolder(const std::string& folder) {
    if (seams_.openFolder) seams_.openFolder(folder);
}

std::string TMD5FormWin32::clipboardText() {
    std::string text;
    if (!::OpenClipboard(window_)) return text;
    if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = Utf8FromWide(wide, std::wcslen(wide));
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

void TMD5FormWin32::setClipboardText(const std::string& text) {
    // Lines as Windows programs expect them in text they paste.
    std::wstring wide;
    for (const wchar_t c : Wide(text)) {
        if (c == L'\n') wide += L'\r';
        wide += c;
    }
    if (wide.empty() || !::OpenClipboard(window_)) return;
    ::EmptyClipboard();
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(::GlobalLock(memory), wide.c_str(), bytes);
        ::GlobalUnlock(memory);
        // The clipboard owns the memory once it took it.
        if (!::SetClipboardData(CF_UNICODETEXT, memory)) ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

void TMD5FormWin32::dropped(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        const UINT length = ::DragQueryFileW(drop, i, path.data(), UINT(path.size()));
        if (length > 0) paths.push_back(Utf8FromWide(path.data(), length));
    }
    ::DragFinish(drop);
    if (!paths.empty() && !ending_) policy_.addPaths(std::move(paths));
}
