// The program under test, started from a Windows test as a script starts it: by its path, with
// arguments, in a folder, its standard output and error read from pipes.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowsTempFolder.h"

inline std::wstring Widened(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                              static_cast<int>(wide.size()))));
    return wide;
}

// The command line that starts the program with the arguments, each quoted.
inline std::wstring ProgramCommandLine(std::string program,
                                       const std::vector<std::string>& arguments) {
    // The build's own path; in a cross build that is a Linux path, which Wine shows as drive Z:.
    if (program.front() == '/') program = "Z:" + program;
    std::replace(program.begin(), program.end(), '/', '\\');
    std::wstring commandLine = L"\"" + Widened(program) + L"\"";
    for (const std::string& argument : arguments) commandLine += L" \"" + Widened(argument) + L"\"";
    return commandLine;
}

struct TProgramRun {
    DWORD status = 0;
    std::string out;
    std::string err;
};

inline std::string Drained(HANDLE pipe) {
    std::string bytes;
    char piece[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, piece, sizeof piece, &got, nullptr) && got > 0)
        bytes.append(piece, got);
    ::CloseHandle(pipe);
    return bytes;
}

// Runs the program with the arguments in the folder given, as a script run there would (names in
// a check file are taken from the folder it runs in, as md5sum takes them), and collects what it
// prints. The two pipes are drained one after the other, which is safe for output that fits a
// pipe's buffer, as a few lines do.
inline TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder) {
    std::wstring commandLine = ProgramCommandLine(program, arguments);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    Check(::CreatePipe(&outRead, &outWrite, &inherited, 0), "CreatePipe");
    Check(::CreatePipe(&errRead, &errWrite, &inherited, 0), "CreatePipe");
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    const std::wstring workingFolder = Widened(folder);
    const bool started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, workingFolder.c_str(), &startup, &process);
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    if (!started) {
        ::CloseHandle(outRead);
        ::CloseHandle(errRead);
        Check(false, "CreateProcessW");
    }
    TProgramRun run;
    run.out = Drained(outRead);
    run.err = Drained(errRead);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &run.status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return run;
}
