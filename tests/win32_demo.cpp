// For the README's screenshot: the window with the files named on the command line added as the
// open dialog would add them, and a run over them started, left open until it is closed.
#include "CommandLine.h"
#include "DesktopLanguage.h"
#include "Md5FormWin32.h"
#include "WindowsPath.h"

int main(int argc, char* argv[]) {
    const std::vector<std::string> paths = CommandLineArguments(argc, argv);
    if (paths.empty()) return 2;
    // The open dialog's answer for several files in one folder: the folder, then each name.
    const std::string& first = paths.front();
    std::wstring answer;
    WideFromUtf8(first.substr(0, first.find_last_of('\\')), answer);
    answer += L'\0';
    for (const std::string& path : paths) {
        std::wstring name;
        WideFromUtf8(path.substr(path.find_last_of('\\') + 1), name);
        answer += name + L'\0';
    }
    answer += L'\0';

    UseDesktopLanguage();
    TMD5FormWin32 form;
    ::ShowWindow(form.handle(), SW_SHOWNORMAL);
    form.openDialogAnswered(answer.c_str());
    // The files come in over a few frames, and meanwhile the button would stop the add: it is
    // pressed once they are all listed. A timer of the thread's own looks in now and then.
    const UINT_PTR looking = ::SetTimer(nullptr, 0, 50, nullptr);
    bool pressed = false;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!pressed && !form.policy().Adding()) {
            pressed = true;
            ::KillTimer(nullptr, looking);
            ::PostMessageW(form.control(TControl::CalculateBtn), BM_CLICK, 0, 0);
        }
        if (message.hwnd == nullptr && message.message == WM_TIMER) continue;
        if (form.translate(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
