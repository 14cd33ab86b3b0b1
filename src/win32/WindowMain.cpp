// CheckMD5.exe: the window, or the command line for a command-line use. A GUI program, so a
// double click shows no console; typed in a console, CheckMD5.com runs instead (see
// ConsoleMain.cpp).
#include <iostream>

#include "CommandLine.h"
#include "Md5FormWin32.h"
#include "StartUp.h"
#include "WindowsPath.h"

int main(int argc, char* argv[]) {
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    if (!IsWindowStart(arguments)) return RunCommandLine(arguments, std::cout, std::cerr);
    // Relative paths name files in the starting folder; the list shows where they really are.
    for (std::string& path : arguments) {
        std::wstring wide;
        if (!WideFromUtf8(path, wide)) continue;
        wchar_t full[32768];
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), DWORD(std::size(full)), full, nullptr);
        if (length > 0 && length < std::size(full)) path = Utf8FromWide(full, length);
    }
    STARTUPINFOW start{};
    start.cb = sizeof start;
    ::GetStartupInfoW(&start);
    const int show = start.dwFlags & STARTF_USESHOWWINDOW ? start.wShowWindow : SW_SHOWNORMAL;
    TMD5Form form;
    return RunWindow(form, arguments, show);
}
