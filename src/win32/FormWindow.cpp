// The window itself: made, its messages sorted to the parts that handle them, what the user does
// passed on to the policy, and what the policy shows drawn into the controls.
#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "FormMessages.h"
#include "ResourceIds.h"
#include "SettingsStores.h"
#include "Win32Text.h"

// The length returned excludes the closing NUL, so the resize cuts the buffer to the path itself.
// A failed call returns 0, which leaves an empty path and so an empty folder. "C:\Tools\a.exe"
// gives "C:\Tools", without the backslash.
TWindowPolicy::TSettings TMD5FormWin32::ProgramSettings() {
    std::wstring program(32768, L'\0');
    program.resize(::GetModuleFileNameW(nullptr, program.data(), DWORD(program.size())));
    const std::size_t slash = program.find_last_of(L'\\');
    const std::wstring folder =
        slash == std::wstring::npos ? std::wstring() : program.substr(0, slash);
    return {Utf8FromWide(folder), "", SettingsStoreFor(folder)};
}

// The order of the steps matters. The policy is made before there is a window, so what it calls on
// the form must cope with a null window_. Creating the window sets window_, the DPI is read from
// it, the controls and the placing use that DPI, and showView comes last because it writes into
// the controls.
TMD5FormWin32::TMD5FormWin32(TFormSeams seams, TWindowPolicy::TSettings settings)
    : seams_(std::move(seams)), policy_(*this, std::move(settings)) {
    // The accessible objects, the folder dialog and the pictures' decoder are COM's.
    comStarted_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                                       ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    const wchar_t* const className = seams_.windowClass.c_str();
    // A window class is registered once for the process; a second form with the same class name
    // finds it here and uses it as it is.
    if (!::GetClassInfoExW(instance, className, &windowClass)) {
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = className;
        windowClass.hIcon = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(IDI_CHECKMD5), IMAGE_ICON,
                         ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
        windowClass.hIconSm = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(IDI_CHECKMD5), IMAGE_ICON,
                         ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
        ::RegisterClassExW(&windowClass);
    }
    const TWindowDescription& look = WindowDescription();
    ::CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, className,
                      Wide(Text(look.title)).c_str(), WindowStyle, 0, 0, 0, 0, nullptr, nullptr,
                      instance, this);
    // GetDpiForWindow gives 0 for a window that is not there. The floor of 96 keeps dpi_ from
    // being zero, since clientSize96 divides by it.
    dpi_ = std::max<UINT>(::GetDpiForWindow(window_), 96);

    loadPictures();
    createControls();
    makeFont();
    makeKeys();
    placeWindow();
    layOut();
    showView(policy_.view());
}

// The rectangle grows outwards from a client area at 0,0, so left and top come out negative. With
// borders of 8 and a top of 31, a client area of 600 by 400 gives {-8, -31, 608, 408}. Offset by a
// client corner at 100,100, the frame then starts at 92,69, which is how placeWindow uses it.
RECT TMD5FormWin32::frameFor(int clientWidth, int clientHeight) const {
    RECT frame{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectExForDpi(&frame, WindowStyle, FALSE, WS_EX_CONTROLPARENT, dpi_);
    return frame;
}

void TMD5FormWin32::placeWindow() {
    const TWindowDescription& look = WindowDescription();
    const RECT first = frameFor(scaled(look.clientWidth), scaled(look.clientHeight));
    const int firstWidth = first.right - first.left, firstHeight = first.bottom - first.top;
    // The place has two units, as placeChanged reports it: the client area's corner in screen
    // pixels and its size in units of 96 DPI. So the size is scaled below and the corner is not.
    const std::optional<TWindowPlace> remembered = policy_.rememberedPlace();
    if (!remembered) {
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        ::SetWindowPos(window_, nullptr, work.left + (work.right - work.left - firstWidth) / 2,
                       work.top + (work.bottom - work.top - firstHeight) / 2, firstWidth,
                       firstHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // The frame around the client area remembered, kept on the monitors there are now.
    RECT frame = frameFor(scaled(remembered->width), scaled(remembered->height));
    ::OffsetRect(&frame, remembered->left, remembered->top);
    std::vector<TRect> workAreas;
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, RECT*, LPARAM areas) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (::GetMonitorInfoW(monitor, &info)) {
                const RECT& work = info.rcWork;
                const TRect area{work.left, work.top, work.right - work.left,
                                 work.bottom - work.top};
                auto& list = *reinterpret_cast<std::vector<TRect>*>(areas);
                // The primary monitor's work area goes to the front, in whatever order the
                // monitors are listed. One that gives no information is left out, and the listing
                // goes on.
                list.insert(info.dwFlags & MONITORINFOF_PRIMARY ? list.begin() : list.end(), area);
            }
            return TRUE;
        },
        LPARAM(&workAreas));
    const TRect kept =
        KeptOnScreen({frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top},
                     workAreas, firstWidth, firstHeight);
    ::SetWindowPos(window_, nullptr, kept.left, kept.top, kept.width, kept.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // The window has been given its normal place; that it should open maximised is only noted
    // here.
    opensMaximised_ = remembered->maximised;
}

// Runs on every WM_SIZE and WM_MOVE. A minimised window is skipped, since its position and size
// then are not ones to come back to.
void TMD5FormWin32::placeChanged() {
    if (!window_ || ::IsIconic(window_)) return;
    // Maximised, the window is remembered with the place it comes back to.
    if (::IsZoomed(window_)) {
        // normalPlace_ is the last place seen while the window was neither minimised nor
        // maximised. Until there has been one, a maximised window reports nothing.
        if (normalPlace_) {
            TWindowPlace place = *normalPlace_;
            place.maximised = true;
            policy_.windowPlaced(place);
        }
        return;
    }
    RECT client{};
    ::GetClientRect(window_, &client);
    POINT corner{0, 0};
    ::ClientToScreen(window_, &corner);
    const SIZE size = clientSize96();
    normalPlace_ = TWindowPlace{int(corner.x), int(corner.y), int(size.cx), int(size.cy), false};
    policy_.windowPlaced(*normalPlace_);
}

// The client area in units of 96 DPI, rounded to the nearest: 1200 pixels at 144 DPI are 800.
// Without a window the size is 0 by 0.
SIZE TMD5FormWin32::clientSize96() const {
    RECT client{};
    if (window_) ::GetClientRect(window_, &client);
    return {::MulDiv(client.right, 96, int(dpi_)), ::MulDiv(client.bottom, 96, int(dpi_))};
}

// Clearing the user data first cuts the window off from the form: WindowProcedure then gives the
// messages of its destruction to the system, so neither the policy nor the closed seam hears of
// them. The drawing objects go after the window that uses them, and COM is left last, only if it
// was started here.
TMD5FormWin32::~TMD5FormWin32() {
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    if (font_) ::DeleteObject(font_);
    if (pictureBrush_) ::DeleteObject(pictureBrush_);
    if (picture_) ::DeleteObject(picture_);
    if (comStarted_) ::CoUninitialize();
}

// Control ids run on from ControlIdBase in the order of TControl. Any other id gives
// TControl::Count, which is no control and must not be used to look up a description.
TControl TMD5FormWin32::ControlOfId(int id) {
    const int index = id - ControlIdBase;
    return index >= 0 && index < int(ControlCount) ? TControl(index) : TControl::Count;
}

TControl TMD5FormWin32::ListControl(TList list) {
    return list == TList::Files ? TControl::NeedCheckFileList : TControl::FileResultList;
}

// Every control but the file list answers Results, so the caller must already know that it has one
// of the two lists.
TList TMD5FormWin32::ListOfControl(TControl list) {
    return list == TControl::NeedCheckFileList ? TList::Files : TList::Results;
}

// Each edge is scaled by itself, instead of adding a scaled width to a scaled left. A control that
// ends at 31 and a neighbour that starts at 31 both get scaled(31), so rounding opens no gap
// between them.
RECT TMD5FormWin32::placeOf(const TControlDescription& control) const {
    // Where the anchors put it in the client area as it is.
    const SIZE client = clientSize96();
    const TRect at = PlaceIn(control, client.cx, client.cy);
    return {scaled(at.left), scaled(at.top), scaled(at.left + at.width),
            scaled(at.top + at.height)};
}

// ---- messages

LRESULT CALLBACK TMD5FormWin32::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // CreateWindowExW has not returned yet, but the messages that follow need the form. Its last
    // argument, the constructor's this, arrives here, and this is where window_ gets its value.
    if (message == WM_NCCREATE) {
        auto* form =
            static_cast<TMD5FormWin32*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        form->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(form));
    }
    auto* form = reinterpret_cast<TMD5FormWin32*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, WM_GETMINMAXINFO among them, come before WM_NCCREATE, and others after the
    // destructor has cleared the pointer. Neither may reach a form.
    if (!form) return ::DefWindowProcW(window, message, w, l);
    return form->handle(message, w, l);
}

LRESULT TMD5FormWin32::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND: command(LOWORD(w), HIWORD(w)); return 0;
        case WM_CLOSE:
            // The title bar, the system menu, Alt+F4: the window's own close, which the policy
            // may turn into a question.
            if (!ending_) forward(TCommand::Close);
            return 0;
        // The end of the session is not held up by a question. WM_ENDSESSION then tells in w
        // whether it really ends, since another program may have refused.
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            if (w) sessionEnds();
            return 0;
        case WM_DESTROY:
            ::KillTimer(window_, FrameTimer);
            ::KillTimer(window_, FadeTimer);
            // From here on the null handle tells placeChanged, setFrameTimer and the destructor
            // that there is no window to work on. The closed seam comes after it; by default it
            // ends the message loop.
            window_ = nullptr;
            if (seams_.closed) seams_.closed();
            return 0;
        case WM_TIMER:
            if (w == FrameTimer && !ending_) policy_.frame();
            if (w == FadeTimer) fadeStep();
            return 0;
        case WakeMessage:
            if (!ending_) policy_.frame();
            return 0;
        case EndMessage: ::DestroyWindow(window_); return 0;
        case WM_DROPFILES: dropped(HDROP(w)); return 0;
        // The data belongs to the sender and lasts only until this returns, so whatever is needed
        // later has to be copied by then.
        case WM_COPYDATA: return handedOver(*reinterpret_cast<const COPYDATASTRUCT*>(l));
        case BoxMessage: showPendingBoxes(); return 0;
        case DialogMessage: runPendingDialog(); return 0;
        // The 1 says that the background is done; otherwise the window would be marked as still to
        // be erased.
        case WM_ERASEBKGND: paintBackground(HDC(w)); return 1;
        case WM_PRINTCLIENT: paintBackground(HDC(w)); return 0;
        case WM_CTLCOLORSTATIC: {
            // Labels show the background through; the brush is the background itself, moved
            // so that its pixels line up with the window's.
            const HDC dc = HDC(w);
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
            if (!pictureBrush_) return LRESULT(::GetSysColorBrush(COLOR_BTNFACE));
            // The label's corner in the window, taken negative, becomes the brush's origin. For a
            // label at 40,25 the origin is -40,-25, so its own pixel 0,0 shows the background's
            // pixel 40,25. The brush stays the form's, and the destructor deletes it.
            POINT origin{0, 0};
            ::MapWindowPoints(HWND(l), window_, &origin, 1);
            ::SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
            return LRESULT(pictureBrush_);
        }
        // Comes while an owner-drawn control is being created, so dpi_ has to be set before
        // createControls runs.
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight =
                UINT(scaled(WindowDescription().rowHeight));
            return TRUE;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(l);
            if (ControlOfId(int(item.CtlID)) == TControl::MD5Logo) {
                drawLogo(item);
            } else {
                drawRow(item);
            }
            return TRUE;
        }
        case WM_SETCURSOR:
            // The wait cursor goes before the logo's hand. TRUE ends the matter; otherwise the
            // system would go on to set the cursor of the control or the class.
            if (shown_.busyCursor) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            if (HWND(w) == control(TControl::MD5Logo)) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_CONTEXTMENU:
            if (HWND(w) == control(TControl::NeedCheckFileList) ||
                HWND(w) == control(TControl::FileResultList)) {
                // The position is passed on undivided: from the keyboard it is -1, which is no
                // point on the screen.
                contextMenu(HWND(w), l);
                return 0;
            }
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(l);
            if (header->hwndFrom == toolTip_ && header->code == TTN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
                const TList list = ListOfControl(ControlOfId(::GetDlgCtrlID(HWND(header->idFrom))));
                // The tooltip asks for its text only when it is about to show. A negative row
                // means that the pointer is on none, and an empty text keeps the tooltip from
                // showing.
                const long row = tipRow_[std::size_t(list)];
                listTip_ = row >= 0 ? drawnRow(list, std::size_t(row)).toolTip : std::wstring();
                // The tooltip reads the text through this pointer after the handler has returned,
                // so the string has to be a member and not a local one.
                info->lpszText = listTip_.data();
                return 0;
            }
            break;
        }
        case WM_GETMINMAXINFO: {
            // Never smaller than the first size, for which the layout is drawn.
            const TWindowDescription& look = WindowDescription();
            const RECT first = frameFor(scaled(look.clientWidth), scaled(look.clientHeight));
            auto* limits = reinterpret_cast<MINMAXINFO*>(l);
            limits->ptMinTrackSize = {first.right - first.left, first.bottom - first.top};
            // Not even on a screen smaller than that (a high DPI on a small screen).
            limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, limits->ptMinTrackSize.x);
            limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, limits->ptMinTrackSize.y);
            return 0;
        }
        case WM_SIZE:
            // The first WM_SIZE can come before the controls are made, and a minimised window has
            // no client area to lay out. placeChanged sorts out the window's states for itself.
            if (w != SIZE_MINIMIZED && control(TControl::MD5StatusBar)) layOut();
            placeChanged();
            return 0;
        case WM_MOVE: placeChanged(); return 0;
        case WM_DPICHANGED: {
            // The new DPI has to be in place before the window is resized: SetWindowPos sends
            // WM_SIZE before it returns, and both layOut and placeChanged reckon with dpi_ there.
            dpi_ = HIWORD(w);
            makeFont();
            const RECT* suggested = reinterpret_cast<RECT*>(l);
            ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            // Laid out once more, since SetWindowPos sends no WM_SIZE when the size stays the
            // same, while the scale and the font have changed.
            layOut();
            return 0;
        }
    }
    return ::DefWindowProcW(window_, message, w, l);
}

// Sits in front of a control's own procedure; id is the control's id and data the form. A zero
// answer to WM_GETOBJECT falls through to the control's own handling.
LRESULT CALLBACK TMD5FormWin32::ControlProcedure(HWND control, UINT message, WPARAM w, LPARAM l,
                                                 UINT_PTR id, DWORD_PTR data) {
    auto* form = reinterpret_cast<TMD5FormWin32*>(data);
    // A subclass has to be taken off before its window is gone, and this is the last message the
    // control gets.
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(control, ControlProcedure, id);
    if (message == WM_GETOBJECT && form->window_) {
        if (const LRESULT answer = AnswerAccessibleObject(*form, ControlOfId(int(id)), w, l)) {
            return answer;
        }
    }
    const TControl which = ControlOfId(int(id));
    const bool list = which == TControl::NeedCheckFileList || which == TControl::FileResultList;
    if (list && message == WM_MOUSEMOVE) {
        form->updateListTip(control, {GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    }
    const LRESULT result = ::DefSubclassProc(control, message, w, l);
    // After the list's own handling, so that listMessage finds the list as the message left it.
    // window_ is looked at again because that handling may have ended the window; the parent's
    // WM_DESTROY also clears it before the children go.
    if (list && form->window_) form->listMessage(control, message, w, l);
    return result;
}

void TMD5FormWin32::forward(TCommand command) {
    // A key, a menu row or a button gives its command only while the policy takes it.
    if (ending_ || !policy_.enabled(command)) return;
    // Told only of commands that passed the check above, and before they are carried out.
    if (seams_.forwarded) seams_.forwarded(command);
    policy_.perform(command);
}

void TMD5FormWin32::command(int id, int notification) {
    // Command ids are tried first, and their notification code is ignored because menus and keys
    // send different ones. The id CommandIdBase + 3 is TCommand(3); an id that is neither a
    // command nor a control does nothing.
    if (id >= CommandIdBase && id < CommandIdBase + int(CommandCount)) {
        forward(TCommand(id - CommandIdBase));
        return;
    }
    const TControl control = ControlOfId(id);
    if (control == TControl::Count) return;
    const TControlDescription& described = ControlDescription(control);
    switch (described.role) {
        case TRole::Button:
            if (notification == BN_CLICKED) forward(described.command);
            return;
        case TRole::Link:
            if (notification == STN_CLICKED) forward(described.command);
            return;
        case TRole::List:
            // Only the user's own selections: what the window selects sends no notification.
            if (notification == LBN_SELCHANGE) listSelectionChanged(control);
            return;
        default: return;
    }
}

// ---- the view

void TMD5FormWin32::showView(const TWindowView& view) {
    // Called at every frame of a run: only what changed is touched, since each message here
    // repaints a control, and the window's thread has the run's input to answer too.
    const bool all = !shownOnce_;
    // At the first call shown_ does not yet describe the controls, so the states, texts and bars
    // below are set whatever the comparison says.
    shownOnce_ = true;
    // The tooltip finds a tool by its owner and id together, so both must match those it was added
    // with. The text need only last until SendMessageW returns.
    const auto updateTip = [&](HWND owner, UINT_PTR id, const std::string& text) {
        const std::wstring wide = Wide(text);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = owner;
        tool.uId = id;
        tool.lpszText = const_cast<wchar_t*>(wide.c_str());
        ::SendMessageW(toolTip_, TTM_UPDATETIPTEXTW, 0, LPARAM(&tool));
    };
    if (all || view.enabled != shown_.enabled) {
        for (const TControlDescription& described : Controls()) {
            // Only buttons are greyed. A link stays as it is, and forward() stops its command
            // while the policy does not take it.
            if (described.role != TRole::Button) continue;
            const HWND button = control(described.control);
            const bool enabled = view.enabled[std::size_t(described.command)];
            if (!enabled && ::GetFocus() == button) {
                // Focus on a disabled button would leave the keyboard nowhere: the list takes it.
                ::SetFocus(control(TControl::NeedCheckFileList));
            }
            ::EnableWindow(button, enabled);
        }
    }
    const HWND calculate = control(TControl::CalculateBtn);
    if (all || view.calculateText != shown_.calculateText) {
        ::SetWindowTextW(calculate, Wide(view.calculateText).c_str());
    }
    if (all || view.calculateToolTip != shown_.calculateToolTip) {
        updateTip(window_, UINT_PTR(calculate), view.calculateToolTip);
    }
    const HWND status = control(TControl::MD5StatusBar);
    if (all || view.statusText != shown_.statusText) {
        ::SendMessageW(status, SB_SETTEXTW, 0, LPARAM(Wide(view.statusText).c_str()));
    }
    // Panels count from 0, so 2 is the third.
    if (all || view.figuresText != shown_.figuresText) {
        ::SendMessageW(status, SB_SETTEXTW, 2, LPARAM(Wide(view.figuresText).c_str()));
    }
    if (all || view.figuresToolTip != shown_.figuresToolTip) {
        updateTip(status, FiguresTool, view.figuresToolTip);
    }
    const auto bar = [&](TControl which, int position, int maximum, int shownPosition,
                         int shownMaximum) {
        const HWND progress = control(which);
        // The range goes first, because a progress bar holds its position within the range it has:
        // going from a maximum of 100 to 500 with position 300, the other order would stop at 100.
        // The position is sent again whenever the range changes.
        if (all || maximum != shownMaximum) ::SendMessageW(progress, PBM_SETRANGE32, 0, maximum);
        if (all || position != shownPosition || maximum != shownMaximum) {
            ::SendMessageW(progress, PBM_SETPOS, WPARAM(position), 0);
        }
    };
    bar(TControl::CurrentProgressBar, view.currentBar, view.currentBarMaximum, shown_.currentBar,
        shown_.currentBarMaximum);
    bar(TControl::AllProgressBar, view.allBar, view.allBarMaximum, shown_.allBar,
        shown_.allBarMaximum);
    // WM_SETCURSOR comes only when the mouse moves, so a pointer at rest is changed here. It is
    // left alone while it is over another window.
    if (view.busyCursor != shown_.busyCursor) {
        POINT at;
        ::GetCursorPos(&at);
        const HWND under = ::WindowFromPoint(at);
        if (under == window_ || ::IsChild(window_, under)) {
            ::SetCursor(::LoadCursorW(nullptr, view.busyCursor ? IDC_WAIT : IDC_ARROW));
        }
    }
    // Replaced only now, after the comparisons above. The selections are handed on at every call,
    // without a comparison here.
    shown_ = view;
    applySelection(TList::Files, view.selectedFiles);
    applySelection(TList::Results, view.selectedResults);
}

// ---- timers

void TMD5FormWin32::setFrameTimer(bool on) {
    // With a null window SetTimer would start a timer that belongs to no window, under an id of
    // its own. Turning the timer on twice leaves one, since the same id replaces the one running.
    if (!window_) return;
    if (on) {
        ::SetTimer(window_, FrameTimer, UINT(WindowDescription().frameMilliseconds), nullptr);
    } else {
        ::KillTimer(window_, FrameTimer);
    }
}

// Posted and not sent, so the caller does not wait and the policy's frame runs on the window's own
// thread, whichever thread calls this.
void TMD5FormWin32::wake() { ::PostMessageW(window_, WakeMessage, 0, 0); }
