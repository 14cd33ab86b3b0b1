// CheckMD5.com: the console companion of CheckMD5.exe. Typed in a console, "CheckMD5" finds the
// .com first (PATHEXT lists it before .exe), so a script's `CheckMD5 --check SUMS` runs here:
// it writes to the console it was started from (as text the console draws itself, whatever its
// code page; a pipe or a file gets UTF-8), and the console waits for its exit status.
// Started for the window, it hands over to CheckMD5.exe beside it and returns at once, as a
// window program does.
#include <windows.h>

#include <iostream>
#include <string>

#include "CommandLine.h"

namespace {

// The command line after the program's own name, as the console passed it.
const wchar_t* ArgumentsText() {
    const wchar_t* text = ::GetCommandLineW();
    bool quoted = false;
    for (; *text && (quoted || (*text != L' ' && *text != L'\t')); ++text) {
        if (*text == L'"') quoted = !quoted;
    }
    return text;
}

int StartWindow() {
    std::wstring program(32768, L'\0');
    program.resize(::GetModuleFileNameW(nullptr, program.data(), DWORD(program.size())));
    const std::size_t dot = program.find_last_of(L'.');
    if (dot != std::wstring::npos) program.replace(dot, std::wstring::npos, L".exe");
    std::wstring commandLine = L"\"" + program + L"\"" + ArgumentsText();
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &start, &started)) {
        std::cerr << ProgramName << ": cannot start the window (error " << ::GetLastError()
                  << ")\n";
        return 2;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    if (IsWindowStart(arguments)) return StartWindow();
    // A console gets every name as text of its own, whatever its code page; a pipe gets UTF-8.
    return RunCommandLineOnStandardStreams(arguments);
}
