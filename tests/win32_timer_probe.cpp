// Not a test: how long the window's thread can go without handling a message during a run.
// A 10 ms timer on that thread measures its longest wait between ticks while the window's run
// digests the file named on the command line; prints it in milliseconds.
#include <algorithm>
#include <cstdio>

#include "CommandLine.h"
#include "DesktopLanguage.h"
#include "Md5FormWin32.h"
#include "WindowsPath.h"

namespace {
LARGE_INTEGER lastTick{}, frequency{};
double longestWait = 0;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    if (lastTick.QuadPart != 0) {
        const double waited = double(now.QuadPart - lastTick.QuadPart) * 1000 / frequency.QuadPart;
        if (waited > longestWait) longestWait = waited;
    }
    lastTick = now;
}
}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> paths = CommandLineArguments(argc, argv);
    if (paths.size() != 1) return 2;
    std::wstring answer;
    WideFromUtf8(paths.front(), answer);
    answer += L'\0';
    answer += L'\0';
    UseDesktopLanguage();
    TMD5FormWin32 form;
    ::ShowWindow(form.handle(), SW_SHOWNORMAL);
    form.openDialogAnswered(answer.c_str());
    MSG message;
    // The file comes in at a frame of its own; until then the button would stop the add.
    while (form.policy().Adding() && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.translate(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::QueryPerformanceFrequency(&frequency);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, Tick);
    ::SendMessageW(form.control(TControl::CalculateBtn), BM_CLICK, 0, 0);
    LARGE_INTEGER start, end;
    ::QueryPerformanceCounter(&start);
    // The window's own share of a wait: the longest time it took over one message.
    double longestMessage = 0;
    UINT longestKind = 0;
    while (form.policy().Calculating() && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        LARGE_INTEGER before, after;
        ::QueryPerformanceCounter(&before);
        if (!form.translate(message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::QueryPerformanceCounter(&after);
        const double took = double(after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart;
        if (message.hwnd != nullptr && took > longestMessage) {
            longestMessage = took;
            longestKind = message.message;
        }
    }
    ::QueryPerformanceCounter(&end);
    ::KillTimer(nullptr, timer);
    std::printf(
        "run %.0f ms, longest wait of a 10 ms timer %.1f ms, longest message of the window "
        "%.1f ms (message 0x%04X)\n",
        double(end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart, longestWait,
        longestMessage, longestKind);
    return 0;
}
