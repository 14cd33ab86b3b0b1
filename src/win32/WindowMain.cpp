// CheckMD5.exe: the window, or the command line for a command-line use. A GUI program, so a
// double click shows no console; typed in a console, CheckMD5.com runs instead (see
// ConsoleMain.cpp).

#include "CommandLine.h"
#include "DesktopLanguage.h"
#include "Md5FormWin32.h"
#include "WindowsPath.h"

namespace {

// The paths to list: relative ones name files in the starting folder, and may travel to a
// window started in another folder, so they are made whole here. Qt's "-platform NAME", which
// the window start allows, names no file.
std::vector<std::string> PathsToList(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-platform") {
            ++i;
            continue;
        }
        std::wstring wide;
        if (arguments[i].empty() || !WideFromUtf8(arguments[i], wide)) continue;
        std::wstring full(32768, L'\0');
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
        paths.push_back(length > 0 && length < full.size() ? Utf8FromWide(full.data(), length)
                                                           : arguments[i]);
    }
    return paths;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    if (!IsWindowStart(arguments)) return RunCommandLineOnStandardStreams(arguments);
    const std::vector<std::string> paths = PathsToList(arguments);
    // The window speaks the desktop's language; the command line above keeps md5sum's words.
    UseDesktopLanguage();

    // One window per user: a second start hands its paths to the open one and ends. Starts
    // take turns here, so that two at once never both open a window. A turn ends once the start
    // has handed over (bounded by the wait for the window's answer) or made its window: the
    // wait for it needs no bound of its own, and one would let two starts decide at once.
    const HANDLE starting = ::CreateMutexW(nullptr, FALSE, L"Local\\CheckMD5.Window.Starting");
    const bool turn = starting && ::WaitForSingleObject(starting, INFINITE) != WAIT_FAILED;
    const auto endTurn = [&] {
        if (turn) ::ReleaseMutex(starting);
        if (starting) ::CloseHandle(starting);
    };
    if (HandOverToOpenWindow(paths)) {
        endTurn();
        return 0;
    }

    STARTUPINFOW start{};
    start.cb = sizeof start;
    ::GetStartupInfoW(&start);
    const int show = start.dwFlags & STARTF_USESHOWWINDOW ? start.wShowWindow : SW_SHOWNORMAL;
    TMD5FormWin32 form;  // from here on, a later start finds this window
    endTurn();
    return RunWindow(form, paths, show);
}
