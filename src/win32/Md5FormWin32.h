// The program's window on Windows: a native window drawing what TWindowPolicy says and passing on
// what the user does. It decides nothing itself; every text, every enabled button, every box
// comes from the policy.
//
// The two lists are owner-data list boxes (LBS_NODATA): they hold only a row count and ask the
// policy for a row when they draw it, so a list of 100,000 files costs nothing here.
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

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "WindowPolicy.h"

// The window's controls, by the IDs GetDlgItem knows them by.
enum TControlId : int {
    IdLogo = 100,
    IdFilesLabel,
    IdResultsLabel,
    IdFilesList,
    IdResultsList,
    IdCurrentLabel,
    IdAllLabel,
    IdCurrentBar,
    IdAllBar,
    IdAddButton,
    IdDeleteButton,
    IdClearButton,
    IdCalculateButton,
    IdSaveButton,
    IdQuitButton,
    IdStatusBar,
    // Menu and keyboard commands
    IdImportCommand = 200,
    IdCompareCommand,
    IdStopCommand,
    IdAddFolderCommand,
    IdCopyPathCommand,
    IdOpenFolderCommand,
    IdCopyDigestCommand,
    IdCopyLineCommand,
    // A button's key (ButtonKeys): IdKeyCommand + the button's TButton
    IdKeyCommand = 300,
};

// The class a second start finds the open window by: top-level windows are listed per desktop,
// so only this user's session sees it.
inline constexpr wchar_t ProgramWindowClass[] = L"CheckMD5.Window";

// A control's place in the client area at 96 DPI; scaled for others.
struct TControlPlace {
    int id;
    int left, top, width, height;
};
extern const TControlPlace ControlPlaces[15];
inline constexpr int ClientWidth = 688, ClientHeight = 540;
inline constexpr int ListItemHeight = 13;  // at 96 DPI, both lists, so that rows stay paired

// What a row looks like in a list: its text and its colour as drawn.
struct TDrawnRow {
    std::wstring text;
    COLORREF colour;
    std::wstring toolTip;
};

// The places where the window meets the user outside itself: modal system dialogs and boxes, the
// browser, the end of the program. Tests replace them to answer without a person.
struct TFormSeams {
    // Shows the box and returns once it is dismissed (MessageBoxW).
    std::function<void(HWND owner, const TBox& box)> showBox;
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
    // The window's class. Tests give their windows another, so that a program they start never
    // hands its paths to one of them by mistake.
    std::wstring windowClass = ProgramWindowClass;
};

// A second start: the paths go to the window already open (of the class given), which adds them
// and comes to the front. False when there is no such window, or none took them.
bool HandOverToOpenWindow(const std::vector<std::string>& paths,
                          const wchar_t* windowClass = ProgramWindowClass);

class TMD5Form final : public IWindowFace {
public:
    // Creates the window hidden, centred on the primary monitor's work area.
    explicit TMD5Form(TFormSeams seams = DefaultSeams());
    ~TMD5Form() override;
    TMD5Form(const TMD5Form&) = delete;
    TMD5Form& operator=(const TMD5Form&) = delete;

    static TFormSeams DefaultSeams();

    HWND handle() const { return window_; }
    HWND toolTips() const { return toolTip_; }
    HWND control(int id) const { return ::GetDlgItem(window_, id); }
    TWindowPolicy& policy() { return policy_; }
    UINT dpi() const { return dpi_; }

    // The message loop's share: keyboard commands (Esc, Ctrl+V) and dialog navigation (Tab).
    // True when the message was handled and is not to be dispatched.
    bool translate(MSG& message);

    // What the open dialog's answer goes through: its buffer (folder\0name\0name\0\0 for several
    // files, path\0\0 for one; nullptr when it was cancelled).
    void openDialogAnswered(const wchar_t* buffer);
    static std::vector<std::string> PathsOfOpenAnswer(const wchar_t* buffer);

    // The row as the list draws it (list: IdFilesList or IdResultsList).
    TDrawnRow drawnRow(int list, long index) const;
    // The list's menu as it would come up now (the caller destroys it).
    HMENU listMenu(int list) const;
    // Where the file dialogs start when the question proposes nothing: Documents.
    static std::wstring DocumentsFolder();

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

private:
    enum class TDialog { None, Files, CheckFile, SaveTarget };

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                          DWORD_PTR data);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void createControls();
    void layOut();
    void loadPictures();
    void makeFont();
    void command(int id, int notification);
    void close();
    void fadeStep();
    void drawItem(const DRAWITEMSTRUCT& item);
    void paintBackground(HDC dc) const;
    void showPendingBoxes();
    void runPendingDialog();
    void contextMenu(HWND list, LPARAM at);
    void followScroll(HWND scrolled);
    void updateListTip(HWND list, POINT at);
    void applySelection(int list, long row);
    void dropped(HDROP drop);
    LRESULT handedOver(const COPYDATASTRUCT& data);
    void copyToClipboard(TCopy what);
    std::string clipboardText() const;
    void pressKey(TButton button);
    int scaled(int pixels) const { return ::MulDiv(pixels, int(dpi_), 96); }

    TFormSeams seams_;
    HWND window_ = nullptr;
    HWND toolTip_ = nullptr;
    HFONT font_ = nullptr;
    HBITMAP picture_ = nullptr;  // background with the logo on it, at the window's DPI
    HBRUSH pictureBrush_ = nullptr;
    HACCEL keys_ = nullptr;
    UINT dpi_ = 96;
    TWindowView shown_;
    bool shownOnce_ = false;  // shown_ holds what the controls show
    std::wstring listTip_;
    long tipRow_[2] = {-1, -1};
    std::deque<TBox> boxes_;
    bool showingBox_ = false;
    TDialog pendingDialog_ = TDialog::None;
    TFileQuestion question_;
    bool following_ = false;  // one list is being scrolled to the other's top row
    DWORD fadeStart_ = 0;
    bool fading_ = false;
    std::vector<BYTE> pictureBits_[2];  // decoded background and logo, 32-bit BGRA
    SIZE pictureSize_[2] = {};
    std::vector<std::pair<wchar_t, wchar_t>> markStandIns_;  // a mark the font lacks, and its
                                                             // stand-in
    TWindowPolicy policy_;  // last: it may call back into everything above
};

// The program's message loop for the window, until it is closed. Returns the exit status.
int RunWindow(TMD5Form& form, const std::vector<std::string>& startPaths, int show);
