// The packaging test's hands under Wine: opens a check file as Explorer opens it after a double
// click, and reads what the window then shows.
//
//   package_probe.exe FILE EXPECTED [--leave-open]
//
// Follows the user's classes (HKCU\Software\Classes: the file's extension names a ProgID, whose
// shell\open\command is the command), puts FILE in place of %1, and starts that command line as
// it stands. Then waits for a window of the started process to show EXPECTED in the first panel
// of its status bar, prints the command and what the panel read, closes the window (WM_CLOSE)
// and waits for the process to end, unless told to leave it open. Exit status 0 when the panel
// read EXPECTED and the process ended (or was left open).
#include <windows.h>

#include <string>

namespace {

std::wstring ReadDefault(const std::wstring& key) {
    wchar_t data[2048];
    DWORD size = sizeof data;
    if (::RegGetValueW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + key).c_str(), nullptr,
                       RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS) {
        return {};
    }
    return data;
}

void Print(const std::wstring& text) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr,
                                             0, nullptr, nullptr);
    std::string bytes(std::size_t(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), length,
                          nullptr, nullptr);
    bytes += '\n';
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), DWORD(bytes.size()), &written,
                nullptr);
}

struct TSearch {
    DWORD process;
    HWND window = nullptr;
    HWND statusBar = nullptr;
};

BOOL CALLBACK FindStatusBar(HWND child, LPARAM data) {
    wchar_t className[64];
    if (::GetClassNameW(child, className, 64) && lstrcmpiW(className, L"msctls_statusbar32") == 0) {
        reinterpret_cast<TSearch*>(data)->statusBar = child;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<TSearch*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != search.process || !::IsWindowVisible(window)) return TRUE;
    ::EnumChildWindows(window, FindStatusBar, data);
    if (search.statusBar == nullptr) return TRUE;
    search.window = window;
    return FALSE;
}

// A status bar answers WM_GETTEXT with its first panel's text; unlike SB_GETTEXTW, Windows
// carries that message's buffer across processes.
std::wstring FirstPanel(HWND statusBar) {
    wchar_t text[512] = L"";
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(statusBar, WM_GETTEXT, 512, LPARAM(text), SMTO_ABORTIFHUNG, 5000,
                          &copied);
    return text;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    const bool leaveOpen = argc == 4 && std::wstring(argv[3]) == L"--leave-open";
    if (argc != 3 && !leaveOpen) {
        Print(L"usage: package_probe FILE EXPECTED [--leave-open]");
        return 2;
    }
    const std::wstring file = argv[1];
    const std::wstring expected = argv[2];
    const std::size_t dot = file.rfind(L'.');
    const std::wstring progId = dot == std::wstring::npos ? L"" : ReadDefault(file.substr(dot));
    std::wstring command = progId.empty() ? L"" : ReadDefault(progId + L"\\shell\\open\\command");
    Print(L"command: " + command);
    const std::size_t placeholder = command.find(L"%1");
    if (placeholder == std::wstring::npos) return 1;
    command.replace(placeholder, 2, file);

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESHOWWINDOW;
    start.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &start, &started)) {
        Print(L"could not start it");
        return 1;
    }
    ::CloseHandle(started.hThread);

    TSearch search{started.dwProcessId};
    std::wstring shown;
    for (int tries = 0; tries < 300 && shown != expected; ++tries) {
        ::Sleep(100);
        if (search.window == nullptr) ::EnumWindows(FindWindowOfProcess, LPARAM(&search));
        if (search.statusBar != nullptr) shown = FirstPanel(search.statusBar);
    }
    Print(L"status bar: " + shown);
    if (leaveOpen) {
        ::CloseHandle(started.hProcess);
        return shown == expected ? 0 : 1;
    }
    if (search.window != nullptr) ::PostMessageW(search.window, WM_CLOSE, 0, 0);
    const bool ended = ::WaitForSingleObject(started.hProcess, 30000) == WAIT_OBJECT_0;
    if (!ended) {
        Print(L"the window's process did not end");
        ::TerminateProcess(started.hProcess, 1);
    }
    ::CloseHandle(started.hProcess);
    return shown == expected && ended ? 0 : 1;
}
