// The program's message loop, and the hand-over between a second start and the open window.
#include <optional>
#include <string_view>

#include "HandOver.h"
#include "Md5FormWin32.h"

namespace {

constexpr ULONG_PTR HandOverTag = 0x4D443543;  // "MD5C": WM_COPYDATA's dwData for a hand-over

}  // namespace

LRESULT TMD5FormWin32::handedOver(const COPYDATASTRUCT& data) {
    // A closing window takes nothing: the second start then opens a window of its own.
    if (ending_ || data.dwData != HandOverTag || !data.lpData) return FALSE;
    bool malformed = false;
    std::optional<std::vector<std::string>> paths = PathsFromHandOver(
        std::string_view(static_cast<const char*>(data.lpData), data.cbData), malformed);
    if (!paths) return FALSE;
    if (!paths->empty()) policy_.addPaths(std::move(*paths));
    if (::IsWindowVisible(window_)) {
        if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
        ::SetForegroundWindow(window_);
    }
    return TRUE;
}

bool HandOverToOpenWindow(const std::vector<std::string>& paths, const wchar_t* windowClass) {
    std::string message = HandOverMessage(paths);
    COPYDATASTRUCT data{HandOverTag, DWORD(message.size()), message.data()};
    for (HWND found = nullptr; (found = ::FindWindowExW(nullptr, found, windowClass, nullptr));) {
        // This start came from the user: the window may come to the front in its place.
        DWORD owner = 0;
        ::GetWindowThreadProcessId(found, &owner);
        ::AllowSetForegroundWindow(owner);
        // A window made a moment ago may not take messages yet, and would count as hung: it
        // is waited for, as long as a window still coming up may take on a loaded machine.
        DWORD_PTR taken = FALSE;
        if (::SendMessageTimeoutW(found, WM_COPYDATA, 0, LPARAM(&data), SMTO_NORMAL, 30000,
                                  &taken) &&
            taken) {
            return true;
        }
    }
    return false;
}

int RunWindow(TMD5FormWin32& form, const std::vector<std::string>& startPaths, int show) {
    ::ShowWindow(form.handle(),
                 form.opensMaximised() && show == SW_SHOWNORMAL ? SW_SHOWMAXIMIZED : show);
    ::UpdateWindow(form.handle());
    // Paths handed over at start (Explorer's "Open with", a drop on the program's icon) come in
    // as a drop's do.
    if (!startPaths.empty()) form.policy().addPaths(startPaths);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.translate(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return int(message.wParam);
}
