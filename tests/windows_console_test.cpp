// CheckMD5.com as a person at a console and a script at a pipe meet it: in a console whose code
// page is GBK's (936), as on Chinese Windows, every name shows as it is, Chinese, Greek and
// Korean alike; to a pipe the same lines come as UTF-8 bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "WindowsProgram.h"
#include "WindowsTempFolder.h"

namespace {

constexpr char Program[] = CHECKMD5_PROGRAM;

// The names every row below stands for: one file each, and the check file listing them.
const std::vector<std::string> Names = {"中文名.txt", "Ελληνικά.txt", "한국어.txt", "plain.txt"};
const std::string Digest = "0cc175b9c0f1b6a831c399e269772661";  // of "a"

std::string MakeFiles(const TTempFolder& folder) {
    std::string sums;
    for (const std::string& name : Names) {
        folder.write(name, "a");
        sums += Digest + "  " + name + "\n";
    }
    folder.write("sums.md5", sums);
    return folder.path();
}

// Runs the program in a console of the test's own and reads back what the console shows.
TEST(WindowsConsole, EveryNameShowsAsItIsWhateverTheCodePage) {
    TTempFolder folder;
    const std::string where = MakeFiles(folder);

    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole()) << ::GetLastError();
    ASSERT_TRUE(::SetConsoleOutputCP(936));
    const HANDLE screen =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(::GetConsoleScreenBufferInfo(screen, &info));
    const SHORT firstRow = info.dwCursorPosition.Y;

    std::wstring commandLine = ProgramCommandLine(Program, {"-c", "sums.md5"});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program's standard handles are the console's, as when it is typed there.
    ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 Widened(where).c_str(), &startup, &process));
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 99;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    EXPECT_EQ(status, 0u);

    std::vector<std::wstring> shown;
    for (std::size_t row = 0; row < Names.size(); ++row) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        const COORD at{0, static_cast<SHORT>(firstRow + row)};
        ASSERT_TRUE(::ReadConsoleOutputCharacterW(screen, line.data(),
                                                  static_cast<DWORD>(line.size()), at, &read));
        line.resize(read);
        line.erase(line.find_last_not_of(L' ') + 1);
        shown.push_back(line);
    }
    ::CloseHandle(screen);
    ::FreeConsole();
    for (std::size_t i = 0; i < Names.size(); ++i) {
        EXPECT_EQ(Utf8FromWide(shown[i]), Names[i] + ": OK");
    }
}

TEST(WindowsConsole, APipeGetsUtf8) {
    TTempFolder folder;
    const TProgramRun run = RunProgram(Program, {"-c", "sums.md5"}, MakeFiles(folder));

    std::string expected;
    for (const std::string& name : Names) expected += name + ": OK\r\n";
    // Every line on standard output, nothing on standard error.
    EXPECT_EQ(run.out + run.err, expected);
}

}  // namespace
