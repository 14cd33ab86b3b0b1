// The program's window on Windows: a native window drawing what TWindowPolicy says and passing on
// what the user does. It decides nothing itself: its controls, menus, keys, colours and timings
// are WindowDescription's, every word is the catalogue's, and every command goes to the policy.
//
// The two lists are owner-data list boxes (LBS_NODATA): they hold only a row count and the rows'
// selection, and ask the policy for a row when they draw it, so a list of 100,000 files costs
// nothing here. A screen reader reads their rows through an accessible object of the window's
// own (Accessibility.h), since such a list box has no text to give it.
//
// The work is spread over files by what it is about: FormWindow.cpp (the window and its
// messages), Controls.cpp, Lists.cpp, KeysAndMenus.cpp, Dialogs.cpp, Pictures.cpp,
// ShellServices.cpp, Accessibility.cpp, Closing.cpp and MessageLoop.cpp.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WindowPolicy.h"

// The window's controls are numbered from here in the order of TControl (GetDlgItem knows them
// by these numbers); a menu row gives CommandIdBase + its TCommand.
inline constexpr int ControlIdBase = 100;
inline constexpr int CommandIdBase = 1000;
constexpr int ControlId(TControl control) { return ControlIdBase + int(control); }

// The class a second start finds the open window by: top-level windows are listed per desktop,
// so only this user's session sees it.
inline constexpr wchar_t ProgramWindowClass[] = L"CheckMD5.Window";

// What a row looks like in a list: its text and its colour as drawn.
struct TDrawnRow {
    std::wstring text;
    COLORREF colour;
    std::wstring toolTip;
};

// The places where the window meets the user outside itself: modal system dialogs and boxes, the
// browser, the file manager, the end of the program. Tests replace them to answer without a
// person.
struct TFormSeams {
    // Shows the box and returns once it is dismissed (MessageBoxW); for a question, whether the
    // answer was yes.
    std::function<bool(HWND owner, const TBox& box)> showBox;
    // Runs the open or save dialog over the filled-in structure (GetOpenFileNameW,
    // GetSaveFileNameW); false when cancelled.
    std::function<bool(OPENFILENAMEW& dialog)> openDialog;
    std::function<bool(OPENFILENAMEW& dialog)> saveDialog;
    // Asks for a folder, starting in startFolder; false when cancelled.
    std::function<bool(HWND owner, const std::wstring& title, const std::wstring& startFolder,
                       std::wstring& chosen)>
        folderDialog;
    std::function<void(const std::string& address)> openWebPage;
    // Shows the folder in the system's file manager.
    std::function<void(const std::string& folder)> openFolder;
    // The window is gone (after its fade-out).
    std::function<void()> closed;
    // Told of each command the window passes on to the policy, before it does; for tests.
    std::function<void(TCommand command)> forwarded;
    // The window's class. Tests give their windows another, so that a program they start never
    // hands its paths to one of them by mistake.
    std::wstring windowClass = ProgramWindowClass;
};

// A second start: the paths go to the window already open (of the class given), which adds them
// and comes to the front. False when there is no such window, or none took them.
bool HandOverToOpenWindow(const std::vector<std::string>& paths,
                          const wchar_t* windowClass = ProgramWindowClass);

class TMD5FormWin32 final : public IWindowFace {
public:
    // Creates the window hidden, centred on the primary monitor's work area.
    explicit TMD5FormWin32(TFormSeams seams = DefaultSeams(),
                           TWindowPolicy::TSettings settings = ProgramSettings());
    ~TMD5FormWin32() override;
    TMD5FormWin32(const TMD5FormWin32&) = delete;
    TMD5FormWin32& operator=(const TMD5FormWin32&) = delete;

    static TFormSeams DefaultSeams();
    // The program's own: its folder (where the how-to page is), no home page of its own.
    static TWindowPolicy::TSettings ProgramSettings();

    HWND handle() const { return window_; }
    HWND toolTips() const { return toolTip_; }
    HWND control(TControl control) const { return ::GetDlgItem(window_, ControlId(control)); }
    TWindowPolicy& policy() { return policy_; }
    const TWindowPolicy& policy() const { return policy_; }
    UINT dpi() const { return dpi_; }
    // Shown maximised at the start, as it was when the program last ended.
    bool opensMaximised() const { return opensMaximised_; }
    // The font every control's text is drawn with, at the window's DPI.
    HFONT font() const { return font_; }

    // The message loop's share: the window's keys and dialog navigation (Tab). True when the
    // message was handled and is not to be dispatched.
    bool translate(MSG& message);

    // What the open dialog's answer goes through: its buffer (folder\0name\0name\0\0 for several
    // files, path\0\0 for one; nullptr when it was cancelled).
    void openDialogAnswered(const wchar_t* buffer);
    static std::vector<std::string> PathsOfOpenAnswer(const wchar_t* buffer);

    // The row as the list draws it, before it is fitted to the list's width.
    TDrawnRow drawnRow(TList list, std::size_t index) const;
    // The text the row shows in the list's width: a long path loses its middle.
    std::wstring fittedRowText(TList list, std::size_t index) const;
    // The list's menu as it would come up now (the caller destroys it).
    HMENU listMenu(TControl list) const;
    HMENU menuOf(TControl list, std::span<const TMenuRow> rows) const;
    // Where the file dialogs start when the question proposes nothing: Documents.
    static std::wstring DocumentsFolder();

    // What a screen reader is told (Accessibility.cpp asks): the parts of a control (rows,
    // panels) and, for the control itself (part 0) or one part, its name, value and so on.
    struct TAccessibleFacts {
        std::wstring name, value, description, keyboardShortcut;
        long role = 0;   // ROLE_SYSTEM_*
        long state = 0;  // STATE_SYSTEM_*
    };
    long accessibleParts(TControl control) const;
    TAccessibleFacts accessibleFacts(TControl control, long part) const;
    bool accessiblePlace(TControl control, long part, RECT& screen) const;
    long accessiblePartAt(TControl control, POINT screen) const;  // 0: the control itself
    long accessibleFocusedPart(TControl control) const;           // -1: none
    void accessibleAction(TControl control, long part);

    // IWindowFace
    void showView(const TWindowView& view) override;
    void rowsChanged(TList list, const TRowsChange& change) override;
    void showBox(const TBox& box) override;
    void askForFiles(const TFileQuestion& question) override;
    void askForCheckFile(const TFileQuestion& question) override;
    void askForSaveTarget(const TFileQuestion& question) override;
    void setFrameTimer(bool on) override;
    void wake() override;
    void openWebPage(const std::string& address) override;
    void showFolder(const std::string& folder) override;
    std::string clipboardText() override;
    void setClipboardText(const std::string& text) override;
    void endProgram() override;

private:
    enum class TDialog { None, Files, CheckFile, SaveTarget };
    struct TKey {
        bool withControl;
        UINT virtualKey;
        const char* name;  // as Keys() spells it
    };

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK ControlProcedure(HWND control, UINT message, WPARAM w, LPARAM l,
                                             UINT_PTR id, DWORD_PTR data);
    static UINT_PTR CALLBACK SaveDialogHook(HWND dialog, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void forward(TCommand command);
    void command(int id, int notification);
    // Controls.cpp
    void createControls();
    void layOut();
    void makeFont();
    void addToolTips();
    // Pictures.cpp
    void loadPictures();
    void makePicture();
    void paintBackground(HDC dc) const;
    void drawLogo(const DRAWITEMSTRUCT& item) const;
    // Lists.cpp
    void drawRow(const DRAWITEMSTRUCT& item);
    void listMessage(HWND list, UINT message, WPARAM w, LPARAM l);
    void followScroll(HWND scrolled);
    void updateListTip(HWND list, POINT at);
    void listSelectionChanged(TControl list);
    void applySelection(TList list, const TSelection& selection, bool force = false);
    TSelection selectionOf(TControl list) const;
    long rowAt(TControl list, POINT client) const;
    // KeysAndMenus.cpp
    void makeKeys();
    void contextMenu(HWND list, LPARAM at);
    // Dialogs.cpp
    void showPendingBoxes();
    void runPendingDialog();
    void saveTypeChanged(HWND dialog, std::size_t filter);
    // ShellServices.cpp
    void dropped(HDROP drop);
    // Closing.cpp
    void sessionEnds();
    void fadeStep();
    // MessageLoop.cpp
    LRESULT handedOver(const COPYDATASTRUCT& data);

    // FormWindow.cpp: where the window opens, and telling the policy where it went.
    void placeWindow();
    void placeChanged();
    RECT frameFor(int clientWidth, int clientHeight) const;
    SIZE clientSize96() const;

    // Resizable from its first size up; see WM_GETMINMAXINFO.
    static constexpr DWORD WindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    int scaled(int pixels) const { return ::MulDiv(pixels, int(dpi_), 96); }
    RECT placeOf(const TControlDescription& control) const;
    static TControl ControlOfId(int id);
    static TControl ListControl(TList list);
    static TList ListOfControl(TControl list);

    TFormSeams seams_;
    HWND window_ = nullptr;
    HWND toolTip_ = nullptr;
    HFONT font_ = nullptr;
    HBITMAP picture_ = nullptr;  // background with the logo on it, at the window's DPI
    HBRUSH pictureBrush_ = nullptr;
    UINT dpi_ = 96;
    std::vector<TKey> keys_;
    TWindowView shown_;
    bool shownOnce_ = false;  // shown_ holds what the controls show
    // What each list box has selected, as the face last set or read it; none after its rows
    // changed under it.
    std::array<std::optional<TSelection>, 2> listSelection_;
    std::wstring listTip_;
    long tipRow_[2] = {-1, -1};  // by TList: the row under the mouse; -1: none
    std::deque<TBox> boxes_;
    bool showingBox_ = false;
    TDialog pendingDialog_ = TDialog::None;
    TFileQuestion question_;
    bool following_ = false;  // one list is being scrolled to the other's top row
    DWORD fadeStart_ = 0;
    bool ending_ = false;               // endProgram was called: the window goes
    bool sessionEnding_ = false;        // the desktop session ends: no fade
    std::vector<BYTE> pictureBits_[2];  // decoded background and logo, 32-bit BGRA
    SIZE pictureSize_[2] = {};
    std::vector<std::pair<wchar_t, wchar_t>> markStandIns_;  // a mark the font lacks, and its
                                                             // stand-in
    bool comStarted_ = false;
    bool opensMaximised_ = false;  // the window was maximised when the program last ended
    std::optional<TWindowPlace>
        normalPlace_;       // its place when last neither maximised nor minimised
    TWindowPolicy policy_;  // last: it may call back into everything above
};

// The program's message loop for the window, until it is closed. Returns the exit status.
int RunWindow(TMD5FormWin32& form, const std::vector<std::string>& startPaths, int show);
