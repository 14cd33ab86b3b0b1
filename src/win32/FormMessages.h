// The window's own messages and timers, shared by the files of the form.
#pragma once

#include <windows.h>

#include "WindowDescription.h"

inline constexpr UINT WakeMessage = WM_APP + 1;    // the run's last worker is done: take a frame
inline constexpr UINT BoxMessage = WM_APP + 2;     // boxes are waiting to be shown
inline constexpr UINT DialogMessage = WM_APP + 3;  // a file dialog is waiting to be shown
inline constexpr UINT EndMessage = WM_APP + 4;     // the window goes, now
inline constexpr UINT_PTR FrameTimer = 1, FadeTimer = 2;
inline constexpr UINT FadeStepMilliseconds = 15;
inline constexpr UINT_PTR FiguresTool = 1;  // the tooltip of the status bar's third panel

class TMD5FormWin32;
// The answer to WM_GETOBJECT for one of the window's controls: an accessible object of the
// window's own for OBJID_CLIENT, 0 for anything else (the system's answer then stands).
LRESULT AnswerAccessibleObject(TMD5FormWin32& form, TControl control, WPARAM w, LPARAM l);
