// The arguments as Windows hands them over: from the wide command line, since argv holds the ANSI
// code page's bytes.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>

#include "CommandLine.h"

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i) {
            const int length =
                ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string argument(static_cast<std::size_t>(std::max(length, 1)), '\0');
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), length, nullptr,
                                  nullptr);
            argument.pop_back();  // the terminating NUL
            arguments.push_back(std::move(argument));
        }
        ::LocalFree(wide);
        return arguments;
    }
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}
