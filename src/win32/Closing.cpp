// The window's end: faded out when the program ends, at once when the desktop session ends.
#include "FormMessages.h"
#include "Md5FormWin32.h"

void TMD5FormWin32::endProgram() {
    if (ending_ || !window_) return;
    ending_ = true;
    ::KillTimer(window_, FrameTimer);
    // Gone from a message of its own, not from inside the policy's call.
    if (sessionEnding_ || !::IsWindowVisible(window_) || ::IsIconic(window_)) {
        ::PostMessageW(window_, EndMessage, 0, 0);
        return;
    }
    // Faded out on a timer, so that the window keeps answering the system meanwhile; input is
    // refused until it is gone.
    ::EnableWindow(window_, FALSE);
    ::SetWindowLongPtrW(window_, GWL_EXSTYLE,
                        ::GetWindowLongPtrW(window_, GWL_EXSTYLE) | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(window_, 0, 255, LWA_ALPHA);
    fadeStart_ = ::GetTickCount();
    ::SetTimer(window_, FadeTimer, FadeStepMilliseconds, nullptr);
}

void TMD5FormWin32::fadeStep() {
    const DWORD elapsed = ::GetTickCount() - fadeStart_;
    const auto length = DWORD(WindowDescription().fadeMilliseconds);
    if (elapsed >= length) {
        ::KillTimer(window_, FadeTimer);
        ::ShowWindow(window_, SW_HIDE);
        ::DestroyWindow(window_);
        return;
    }
    ::SetLayeredWindowAttributes(window_, 0, BYTE(255 - 255 * elapsed / length), LWA_ALPHA);
}

void TMD5FormWin32::sessionEnds() {
    // Nobody is left to watch a fade or answer a question: a run is stopped, and the window goes
    // as soon as it is over.
    sessionEnding_ = true;
    if (!ending_) policy_.SessionEnding();
}
