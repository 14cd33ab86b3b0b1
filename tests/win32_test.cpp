// The Windows window, driven as a user drives it: buttons clicked with BM_CLICK, rows clicked with
// the mouse's messages, keys through the window's own message loop, files chosen through the
// dialogs' answer buffers, dropped as Explorer drops them, read by a screen reader through oleacc.
// What the window decides is the policy's (policy_test); what is checked here is the face's own
// work: that it draws WindowDescription in the desktop's language, passes every command on while
// the policy takes it, meets the system (dialogs, clipboard, drops, other processes, the session's
// end) and ends when it should. The system's boxes and dialogs are answered through the window's
// seams, except where the real one is the point.
#include <gtest/gtest.h>

#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <commctrl.h>
#include <oleacc.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "DesktopLanguage.h"
#include "HowToPage.h"
#include "SettingsStores.h"
#include "Win32Text.h"
#include "WindowTexts.h"
#include "WindowsPath.h"
#include "WindowsTempFolder.h"
#include "Wording.h"

namespace {

constexpr char EmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";
constexpr char AbcDigest[] = "900150983cd24fb0d6963f7d28e17f72";
constexpr char HelloDigest[] = "5d41402abc4b2a76b9719d911017c592";  // "hello"

using enum TControl;

// A catalogue text as the window shows it.
std::wstring Said(TTextId id, std::initializer_list<std::string_view> arguments = {}) {
    return Wide(Text(id, arguments));
}

std::string ContentsOf(const std::string& path) {
    const HANDLE file = ::CreateFileW(Literal(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    std::string bytes;
    char piece[4096];
    DWORD got = 0;
    while (::ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0)
        bytes.append(piece, got);
    ::CloseHandle(file);
    return bytes;
}

// Text in code page 936, as a results file holds it.
std::string Gbk(const std::string& utf8) {
    const std::wstring wide = Wide(utf8);
    std::string bytes(wide.size() * 2, '\0');
    bytes.resize(std::size_t(::WideCharToMultiByte(
        936, 0, wide.data(), int(wide.size()), bytes.data(), int(bytes.size()), nullptr, nullptr)));
    return bytes;
}

std::wstring TextOf(HWND window) {
    wchar_t text[512] = L"";
    ::GetWindowTextW(window, text, int(std::size(text)));
    return text;
}

// The open dialog's answer for several files: the folder, each name, and an empty string.
std::wstring SeveralChosen(const std::string& folder, const std::vector<std::string>& names) {
    std::wstring answer = Wide(folder) + L'\0';
    for (const std::string& name : names) answer += Wide(name) + L'\0';
    return answer + L'\0';
}
std::wstring OneChosen(const std::string& path) { return Wide(path) + L'\0' + L'\0'; }

// The language the catalogue speaks for the scope of a test, then the desktop's again.
struct TSpeaking {
    explicit TSpeaking(TLanguage language) { SetLanguage(language); }
    ~TSpeaking() { UseDesktopLanguage(); }
};

// The window with its dialogs and boxes answered from here. Its class is the tests' own unless
// a test asks for the program's, so that a program started by a test never finds it.
class TWindow {
public:
    explicit TWindow(const wchar_t* windowClass = L"CheckMD5.Window.Test",
                     TWindowPolicy::TSettings settings = {})
        : form_(seams(windowClass), std::move(settings)) {}

    TMD5FormWin32& form() { return form_; }
    HWND control(TControl which) { return form_.control(which); }
    TWindowPolicy& policy() { return form_.policy(); }

    // Messages the window has been sent or posted are handled, as its message loop would, until
    // done() holds. Without done: until no message is left, or during a run (whose frames never
    // stop coming) until those waiting now are handled.
    void pump(const std::function<bool()>& done = {}) {
        for (int idle = 0; idle < 6000; ++idle) {
            MSG message;
            bool any = false;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                any = true;
                if (form_.handle() && form_.translate(message)) continue;
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
            if (done ? done() : !any || policy().Calculating()) return;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        ADD_FAILURE() << "the window never got there";
    }

    void click(TControl button) {
        ::SendMessageW(control(button), BM_CLICK, 0, 0);
        pump();
    }
    // Paths come in over frames, off the window's thread: waited for as the window runs.
    void added() {
        pump([&] { return !policy().Adding(); });
        pump();
    }
    void add(const std::wstring& answer) {
        openAnswers.push_back(answer);
        click(AddBtn);
        added();
    }
    void calculate() {
        click(CalculateBtn);
        pump([&] { return !policy().Calculating(); });
        pump();
    }
    void start() {
        click(CalculateBtn);
        ASSERT_TRUE(policy().Calculating());
    }
    void stop() {
        if (!policy().Calculating()) return;
        press(VK_ESCAPE);
        pump([&] { return !policy().Calculating(); });
        pump();
    }
    // A key pressed where the focus is (the file list when nothing has it), with Ctrl or Shift
    // held on request.
    void press(WPARAM key, bool withControl = false, HWND at = nullptr, bool withShift = false) {
        if (!at) at = ::GetFocus() ? ::GetFocus() : control(NeedCheckFileList);
        holdKeys(withControl, withShift);
        ::PostMessageW(at, WM_KEYDOWN, key, 1);
        ::PostMessageW(at, WM_KEYUP, key, 0xC0000001);
        pump();
        holdKeys(false, false);
    }
    // A menu row chosen.
    void choose(TCommand command) {
        ::SendMessageW(form_.handle(), WM_COMMAND, WPARAM(CommandIdBase + int(command)), 0);
        pump();
    }
    // A click on the row, as the mouse makes it, with Shift or Ctrl held (MK_SHIFT, MK_CONTROL).
    void clickRow(TList list, int row, WPARAM keys = 0) {
        const HWND box = control(ListOf(list));
        RECT item;
        ::SendMessageW(box, LB_GETITEMRECT, WPARAM(row), LPARAM(&item));
        const LPARAM at = MAKELPARAM(item.left + 4, item.top + 2);
        holdKeys(keys & MK_CONTROL, keys & MK_SHIFT);
        ::SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
        ::SendMessageW(box, WM_LBUTTONUP, keys, at);
        holdKeys(false, false);
        pump();
    }

    static TControl ListOf(TList list) {
        return list == TList::Files ? NeedCheckFileList : FileResultList;
    }
    std::vector<std::wstring> rows(TList list) {
        std::vector<std::wstring> texts;
        const LRESULT count = ::SendMessageW(control(ListOf(list)), LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) texts.push_back(form_.drawnRow(list, i).text);
        return texts;
    }
    // The rows the list box shows selected.
    std::vector<int> selected(TList list) {
        const HWND box = control(ListOf(list));
        std::vector<int> rows(
            std::size_t(std::max<LRESULT>(::SendMessageW(box, LB_GETSELCOUNT, 0, 0), 0)));
        if (!rows.empty()) {
            ::SendMessageW(box, LB_GETSELITEMS, WPARAM(rows.size()), LPARAM(rows.data()));
        }
        return rows;
    }
    // What the tooltip of a control (or of the figures panel, for the status bar) says.
    std::wstring toolTip(TControl which) {
        wchar_t text[1024] = L"";
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = which == MD5StatusBar ? control(which) : form_.handle();
        tool.uId = which == MD5StatusBar ? 1 : UINT_PTR(control(which));
        tool.lpszText = text;
        ::SendMessageW(form_.toolTips(), TTM_GETTEXTW, WPARAM(std::size(text)), LPARAM(&tool));
        return text;
    }
    std::wstring status(int panel) {
        wchar_t text[512] = L"";
        ::SendMessageW(control(MD5StatusBar), SB_GETTEXTW, WPARAM(panel), LPARAM(text));
        return text;
    }
    int bar(TControl which) { return int(::SendMessageW(control(which), PBM_GETPOS, 0, 0)); }
    bool enabled(TControl which) { return ::IsWindowEnabled(control(which)) != FALSE; }

    std::deque<std::wstring> openAnswers;  // nothing left: the dialog is cancelled
    std::deque<std::pair<std::string, DWORD>> saveAnswers;
    bool realSaveDialog = false;  // the system's own save dialog comes up
    std::deque<std::string> folderAnswers;
    std::deque<bool> questionAnswers;   // nothing left: no
    std::function<void()> whileAsking;  // what happens while a question is up, before its answer
    // What each file dialog was asked: its filters (each description and pattern), the folder it
    // starts in and the name it proposes.
    struct TAsked {
        std::vector<std::wstring> filters;
        std::wstring startFolder;
        std::wstring name;
    };
    std::vector<TAsked> asked;
    std::vector<std::string> openedFolders;
    std::vector<TBox> boxes;
    std::vector<std::string> pages;
    std::vector<TCommand> forwarded;
    bool closed = false;

private:
    static void holdKeys(bool withControl, bool withShift) {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = withControl ? 0x80 : 0;
        keys[VK_SHIFT] = withShift ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }

    void ask(const OPENFILENAMEW& dialog) {
        TAsked question;
        for (const wchar_t* part = dialog.lpstrFilter; part && *part; part += std::wcslen(part) + 1)
            question.filters.push_back(part);
        if (dialog.lpstrInitialDir) question.startFolder = dialog.lpstrInitialDir;
        question.name = dialog.lpstrFile;
        asked.push_back(question);
    }

    TFormSeams seams(const wchar_t* windowClass) {
        TFormSeams seams;
        seams.windowClass = windowClass;
        seams.showBox = [this](HWND, const TBox& box) {
            boxes.push_back(box);
            if (box.kind == TBoxKind::Question && whileAsking) whileAsking();
            if (box.kind != TBoxKind::Question || questionAnswers.empty()) return false;
            const bool yes = questionAnswers.front();
            questionAnswers.pop_front();
            return yes;
        };
        seams.openDialog = [this](OPENFILENAMEW& dialog) {
            ask(dialog);
            if (openAnswers.empty()) return false;
            const std::wstring answer = openAnswers.front();
            openAnswers.pop_front();
            answer.copy(dialog.lpstrFile, answer.size());
            return true;
        };
        seams.saveDialog = [this](OPENFILENAMEW& dialog) {
            ask(dialog);
            if (realSaveDialog) return ::GetSaveFileNameW(&dialog) != FALSE;
            if (saveAnswers.empty()) return false;
            const std::wstring path = Wide(saveAnswers.front().first);
            path.copy(dialog.lpstrFile, path.size());
            dialog.lpstrFile[path.size()] = L'\0';
            dialog.nFilterIndex = saveAnswers.front().second;
            saveAnswers.pop_front();
            return true;
        };
        seams.folderDialog = [this](HWND, const std::wstring&, const std::wstring& start,
                                    std::wstring& chosen) {
            asked.push_back({{}, start, {}});
            if (folderAnswers.empty()) return false;
            chosen = Wide(folderAnswers.front());
            folderAnswers.pop_front();
            return true;
        };
        seams.openWebPage = [this](const std::string& address) { pages.push_back(address); };
        seams.openFolder = [this](const std::string& folder) { openedFolders.push_back(folder); };
        seams.forwarded = [this](TCommand command) { forwarded.push_back(command); };
        seams.closed = [this] { closed = true; };
        return seams;
    }

    TMD5FormWin32 form_;
};

std::wstring Digest(const std::string& digest) { return Wide(digest); }

RECT PlaceInWindow(HWND control, HWND window) {
    RECT at;
    ::GetWindowRect(control, &at);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&at), 2);
    return at;
}

// ---- the window as WindowDescription has it

const wchar_t* ClassOf(TRole role) {
    switch (role) {
        case TRole::Link:
        case TRole::Label: return L"Static";
        case TRole::List: return L"ListBox";
        case TRole::ProgressBar: return L"msctls_progress32";
        case TRole::Button: return L"Button";
        case TRole::StatusBar: return L"msctls_statusbar32";
        case TRole::Picture: return nullptr;  // drawn by the window itself
    }
    return nullptr;
}

TEST(Win32Window, EveryControlIsThereWithItsPlaceCaptionAndTooltip) {
    TWindow window;
    if (window.form().dpi() != 96) GTEST_SKIP() << "the layout is given at 96 DPI";
    const TWindowDescription& look = WindowDescription();
    const HWND form = window.form().handle();
    RECT client;
    ::GetClientRect(form, &client);
    EXPECT_EQ(client.right, look.clientWidth);
    EXPECT_EQ(client.bottom, look.clientHeight);
    EXPECT_EQ(TextOf(form), Said(look.title));
    for (const TControlDescription& control : Controls()) {
        SCOPED_TRACE(control.name);
        const HWND made = window.control(control.control);
        const wchar_t* kind = ClassOf(control.role);
        if (!kind) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        wchar_t madeKind[64] = L"";
        ::GetClassNameW(made, madeKind, 64);
        EXPECT_STREQ(madeKind, kind);
        const RECT at = PlaceInWindow(made, form);
        EXPECT_EQ(at.left, control.place.left);
        EXPECT_EQ(at.top, control.place.top);
        EXPECT_EQ(at.right - at.left, control.place.width);
        EXPECT_EQ(at.bottom - at.top, control.place.height);
        // A status bar's text is its first panel's.
        if (control.role != TRole::StatusBar) {
            EXPECT_EQ(TextOf(made), Said(control.text));
        }
        if (control.role != TRole::List && control.role != TRole::StatusBar) {
            EXPECT_EQ(window.toolTip(control.control), Wide(ToolTipOf(control)));
        }
        EXPECT_EQ((::GetWindowLongPtrW(made, GWL_STYLE) & WS_TABSTOP) != 0, control.tabOrder > 0);
    }
    // The keyboard goes from tab stop to tab stop in the order the window has its controls in:
    // WindowDescription's.
    std::vector<int> stops, expected;
    for (HWND child = ::GetWindow(form, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) {
            stops.push_back(::GetDlgCtrlID(child));
        }
    }
    std::vector<const TControlDescription*> byOrder;
    for (const TControlDescription& control : Controls()) {
        if (control.tabOrder > 0) byOrder.push_back(&control);
    }
    std::sort(byOrder.begin(), byOrder.end(),
              [](const auto* a, const auto* b) { return a->tabOrder < b->tabOrder; });
    for (const TControlDescription* control : byOrder)
        expected.push_back(ControlId(control->control));
    EXPECT_EQ(stops, expected);
    for (const TControl list : {NeedCheckFileList, FileResultList}) {
        EXPECT_EQ(::SendMessageW(window.control(list), LB_GETITEMHEIGHT, 0, 0), look.rowHeight);
    }
    // The status bar's panels, the second with the maker's words.
    int edges[PanelCount] = {};
    ASSERT_EQ(::SendMessageW(window.control(MD5StatusBar), SB_GETPARTS, PanelCount, LPARAM(edges)),
              LRESULT(PanelCount));
    int edge = 0;
    for (std::size_t panel = 0; panel < PanelCount; ++panel) {
        edge += StatusPanels()[panel].width;
        EXPECT_EQ(edges[panel], StatusPanels()[panel].width > 0 ? edge : -1) << panel;
    }
    EXPECT_EQ(window.status(0), Said(TTextId::Ready));
    EXPECT_EQ(window.status(1), Said(TTextId::MakerPanel));
    EXPECT_EQ(window.status(2), Said(TTextId::Welcome));

    // A click on a button or on the logo gives its command, while the policy takes it. (The
    // Quit button's ends the window: closing has tests of its own.)
    for (const TControlDescription& control : Controls()) {
        if (control.command == TCommand::Count || control.command == TCommand::Quit) continue;
        SCOPED_TRACE(control.name);
        window.forwarded.clear();
        const HWND made = window.control(control.control);
        if (control.role == TRole::Link) {
            ::SendMessageW(form, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(made), STN_CLICKED),
                           LPARAM(made));
        } else {
            ::SendMessageW(made, BM_CLICK, 0, 0);
        }
        window.pump();
        const bool enabled = window.policy().enabled(control.command);
        EXPECT_EQ(window.forwarded,
                  enabled ? std::vector<TCommand>{control.command} : std::vector<TCommand>{});
        if (control.role == TRole::Button) {
            EXPECT_EQ(window.enabled(control.control), enabled);
        }
    }
}

// The window grows from its first size and no smaller, and its controls follow their anchors, at
// the desktop's DPI (CTest runs this at 192 DPI too, in a Wine prefix of its own, and says so in
// CHECKMD5_TEST_DPI).
TEST(Win32Window, ControlsFollowTheirAnchorsAtTheDesktopsDpi) {
    TWindow window;
    const int dpi = int(window.form().dpi());
    wchar_t expectedDpi[16] = L"";
    if (::GetEnvironmentVariableW(L"CHECKMD5_TEST_DPI", expectedDpi, 16) > 0) {
        EXPECT_EQ(dpi, std::wcstol(expectedDpi, nullptr, 10));
    }
    const auto scaled = [&](int pixels) { return ::MulDiv(pixels, dpi, 96); };
    const HWND form = window.form().handle();
    const TWindowDescription& look = WindowDescription();
    const struct {
        int width, height;  // asked for, at 96 DPI
    } sizes[] = {
        {look.clientWidth, look.clientHeight}, {900, 640}, {look.clientWidth, 700}, {400, 300}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        RECT frame{0, 0, scaled(size.width), scaled(size.height)};
        ::AdjustWindowRectExForDpi(&frame, DWORD(::GetWindowLongPtrW(form, GWL_STYLE)), FALSE,
                                   DWORD(::GetWindowLongPtrW(form, GWL_EXSTYLE)), UINT(dpi));
        ::SetWindowPos(form, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        window.pump();
        // As asked, or smaller where the screen is (the window is never larger than the screen
        // it is on, at 192 DPI even its first size may be), but never smaller than its first.
        RECT client;
        ::GetClientRect(form, &client);
        EXPECT_LE(client.right, std::max(scaled(size.width), scaled(look.clientWidth)));
        EXPECT_LE(client.bottom, std::max(scaled(size.height), scaled(look.clientHeight)));
        EXPECT_GE(client.right, scaled(look.clientWidth));
        EXPECT_GE(client.bottom, scaled(look.clientHeight));
        const int width = ::MulDiv(client.right, 96, dpi),
                  height = ::MulDiv(client.bottom, 96, dpi);
        for (const TControlDescription& control : Controls()) {
            const HWND made = window.control(control.control);
            if (!made) continue;
            SCOPED_TRACE(control.name);
            const TRect at = PlaceIn(control, width, height);
            const RECT shown = PlaceInWindow(made, form);
            EXPECT_EQ(shown.left, scaled(at.left));
            EXPECT_EQ(shown.top, scaled(at.top));
            EXPECT_EQ(shown.right, scaled(at.left + at.width));
            EXPECT_EQ(shown.bottom, scaled(at.top + at.height));
        }
    }
}

// The settings on Windows: in the registry, or in an INI file beside a copy that has a file named
// "portable"; a path in any script kept as it is, numbers as numbers, a value of the other kind
// not there. Through the window: what one start chose, the next one has.
TEST(Win32Window, SettingsAreKeptInTheRegistryOrBesideAPortableCopy) {
    TTempFolder portable, installed;
    portable.write("portable", "");
    const std::wstring testKey = std::wstring(SettingsKey) + L".Test";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, testKey.c_str());
    const struct {
        const char* name;
        std::function<std::shared_ptr<ISettingsStore>()> open;
    } stores[] = {
        {"the registry", [&] { return std::make_shared<TRegistrySettings>(testKey); }},
        {"a portable copy's INI file", [&] { return SettingsStoreFor(Wide(portable.path())); }},
    };
    const std::string folder = "C:\\下载 文件\\ünïcödé ☃";
    for (const auto& store : stores) {
        SCOPED_TRACE(store.name);
        {
            const std::shared_ptr<ISettingsStore> first = store.open();
            first->setText("AddFolder", folder);
            first->setNumber("WindowLeft", -1200);
            first->setText("WindowWidth", "wide");
        }
        const std::shared_ptr<ISettingsStore> next = store.open();
        EXPECT_EQ(next->text("AddFolder"), folder);
        EXPECT_EQ(next->number("WindowLeft"), -1200);
        EXPECT_EQ(next->number("WindowWidth"), std::nullopt);
        EXPECT_EQ(next->number("Missing"), std::nullopt);
        EXPECT_EQ(next->text("Missing"), std::nullopt);

        // The window that chose SHA-256 and was made larger is so at the next start.
        const TWindowPolicy::TSettings settings{"", "", next};
        {
            TWindow window(L"CheckMD5.Window.Test", settings);
            window.choose(CommandFor(TAlgorithm::Sha256));
            ::SetWindowPos(window.form().handle(), nullptr, 40, 30, 1000, 700,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            ::SendMessageW(window.form().handle(), WM_CLOSE, 0, 0);
            window.pump([&] { return window.closed; });
        }
        TWindow window(L"CheckMD5.Window.Test", settings);
        EXPECT_EQ(window.policy().algorithm(), TAlgorithm::Sha256);
        RECT frame;
        ::GetWindowRect(window.form().handle(), &frame);
        EXPECT_EQ(frame.right - frame.left, 1000);
        EXPECT_EQ(frame.bottom - frame.top, 700);
    }
    EXPECT_NE(::GetFileAttributesW(Wide(portable.path("CheckMD5.ini")).c_str()),
              INVALID_FILE_ATTRIBUTES);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, testKey.c_str());
    // Without the file named "portable", in the registry.
    EXPECT_NE(dynamic_cast<TRegistrySettings*>(SettingsStoreFor(Wide(installed.path())).get()),
              nullptr);
}

// Measured with the font the window draws with, at 96 DPI: every fixed word fits its control,
// in either language.
TEST(Win32Window, EveryFixedTextFitsItsControl) {
    for (std::size_t language = 0; language < LanguageCount; ++language) {
        const TSpeaking speaking{TLanguage(language)};
        SCOPED_TRACE(LanguageFileSuffix(TLanguage(language)));
        TWindow window;
        if (window.form().dpi() != 96) GTEST_SKIP() << "the layout is given at 96 DPI";
        const HDC dc = ::GetDC(window.form().handle());
        const auto width = [&](HWND control, const std::wstring& text) {
            const HGDIOBJ old =
                ::SelectObject(dc, HFONT(::SendMessageW(control, WM_GETFONT, 0, 0)));
            SIZE size{};
            ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
            ::SelectObject(dc, old);
            return int(size.cx);
        };
        // A button's text keeps clear of its frame.
        constexpr int ButtonMargin = 8, PanelMargin = 6;
        for (const TControlDescription& control : Controls()) {
            if (control.role != TRole::Button && control.role != TRole::Label) continue;
            const int room =
                control.place.width - (control.role == TRole::Button ? ButtonMargin : 0);
            const HWND made = window.control(control.control);
            EXPECT_LE(width(made, TextOf(made)), room) << Utf8FromWide(TextOf(made));
        }
        const HWND calculate = window.control(CalculateBtn);
        EXPECT_LE(width(calculate, Said(TTextId::StopButton)),
                  ControlDescription(CalculateBtn).place.width - ButtonMargin);
        const HWND status = window.control(MD5StatusBar);
        for (const TTextId said : {TTextId::Ready, TTextId::Calculating, TTextId::Finished,
                                   TTextId::Stopped, TTextId::AddingFiles}) {
            EXPECT_LE(width(status, Said(said)), StatusPanels()[0].width - PanelMargin)
                << Text(said);
        }
        EXPECT_LE(width(status, Said(TTextId::MakerPanel)), StatusPanels()[1].width - PanelMargin);
        ::ReleaseDC(window.form().handle(), dc);
    }
}

// Under Wine the interface language follows LANG; this test runs under three (CTest gives it
// LANG=en_US.UTF-8 and LANG=zh_TW.UTF-8 in entries of their own).
TEST(Win32Window, SpeaksTheDesktopsLanguage) {
    wchar_t lang[64] = L"";
    ::GetEnvironmentVariableW(L"LANG", lang, 64);
    const std::wstring desktop = lang;
    const struct {
        const wchar_t* lang;
        TLanguage expected;
    } desktops[] = {
        {L"zh_CN", TLanguage::zh_CN}, {L"zh_TW", TLanguage::zh_TW}, {L"en", TLanguage::en}};
    const auto known = std::ranges::find_if(
        desktops, [&](const auto& each) { return desktop.starts_with(each.lang); });
    if (!ForcedLanguageFromEnvironment().empty() || known == std::end(desktops)) {
        GTEST_SKIP() << "LANG names none of the desktops this test knows";
    }
    const TLanguage expected = known->expected;
    EXPECT_EQ(CurrentLanguage(), expected);
    TWindow window;
    EXPECT_EQ(TextOf(window.form().handle()), Wide(TextIn(expected, TTextId::WindowTitle)));
    EXPECT_EQ(TextOf(window.control(AddBtn)), Wide(TextIn(expected, TTextId::AddButton)));
    EXPECT_EQ(window.status(0), Wide(TextIn(expected, TTextId::Ready)));
}

// Each item of the menu: its text, whether it can be chosen, and its mark: '(' for a choice of
// several that is not marked, '*' for the one that is, ' ' for a row that is no choice; a
// separator is an empty text.
// The menu's rows; the menu is destroyed after, unless it is a submenu that its menu holds.
std::vector<std::tuple<std::wstring, bool, char>> MenuItems(HMENU menu, bool held = false) {
    std::vector<std::tuple<std::wstring, bool, char>> items;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = L"";
        ::GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STATE;
        ::GetMenuItemInfoW(menu, UINT(i), TRUE, &item);
        const char mark = (item.fState & MFS_CHECKED)     ? '*'
                          : (item.fType & MFT_RADIOCHECK) ? '('
                                                          : ' ';
        items.emplace_back(text, !(item.fState & MFS_GRAYED), mark);
    }
    if (!held) ::DestroyMenu(menu);
    return items;
}

// The menus' rows as WindowDescription has them, greyed where the view says, and each row's command
// passed on only while it is not greyed.
TEST(Win32Window, TheListMenusHaveTheirRowsGreyedAsTheViewSays) {
    TTempFolder folder;
    const std::string file = folder.write("文件 一.txt", "abc");
    const struct {
        const char* state;
        TControl list;
        std::vector<TCommand> enabled;
        TCommand checked = TCommand::Count;  // the algorithm chosen
    } cases[] = {
        {"empty",
         NeedCheckFileList,
         {TCommand::AddFolder, TCommand::ImportCheckFile, TCommand::ListNewFiles},
         CommandFor(TAlgorithm::Md5)},
        {"empty", FileResultList, {}},
        {"calculated, one row selected",
         NeedCheckFileList,
         {TCommand::AddFolder, TCommand::ImportCheckFile, TCommand::ListNewFiles,
          TCommand::CompareWithClipboard, TCommand::CopyPath, TCommand::OpenFolder,
          TCommand::SelectAll},
         CommandFor(TAlgorithm::Xxh128)},  // the submenu's last row, the last chosen
        {"calculated, one row selected",
         FileResultList,
         {TCommand::CopyDigest, TCommand::CopyChecksumLine, TCommand::SelectAll}},
    };
    TWindow window;
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.state) + " " + ControlDescription(test.list).name);
        if (test.state[0] == 'c' && window.rows(TList::Results).empty()) {
            window.add(OneChosen(file));
            window.calculate();
            window.clickRow(TList::Results, 0);
        }
        // Between runs every algorithm may be chosen.
        std::vector<TCommand> enabled = test.enabled;
        if (test.list == NeedCheckFileList) {
            for (const TAlgorithmFacts& facts : Algorithms())
                enabled.push_back(CommandFor(facts.algorithm));
        }
        std::vector<std::tuple<std::wstring, bool, char>> expected;
        const std::span<const TMenuRow> menuRows = MenuOf(test.list);
        for (std::size_t at = 0; at < menuRows.size(); ++at) {
            const TMenuRow& row = menuRows[at];
            if (!row.submenu.empty()) {
                expected.emplace_back(Wide(MenuTextOf(row)), true, ' ');
                continue;
            }
            if (row.command == TCommand::Count) {
                expected.emplace_back(L"", false, ' ');
                continue;
            }
            const char* key = MenuKeyOf(test.list, row.command);
            expected.emplace_back(Wide(MenuTextOf(row)) + (key ? L"\t" + Wide(key) : L""),
                                  std::count(enabled.begin(), enabled.end(), row.command) > 0,
                                  row.command == test.checked ? '*'
                                  : InChoice(menuRows, at)    ? '('
                                                              : ' ');
        }
        EXPECT_EQ(MenuItems(window.form().listMenu(test.list)), expected);
        // The submenu's rows, each an algorithm, chosen as the menu's own are.
        std::vector<TMenuRow> rows(MenuOf(test.list).begin(), MenuOf(test.list).end());
        const HMENU menu = window.form().listMenu(test.list);
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            const std::span<const TMenuRow> inner = MenuOf(test.list)[std::size_t(i)].submenu;
            if (inner.empty()) continue;
            std::vector<std::tuple<std::wstring, bool, char>> said;
            for (const TMenuRow& row : inner) {
                said.emplace_back(Wide(MenuTextOf(row)), true,
                                  row.command == test.checked ? '*' : '(');
                rows.push_back(row);
            }
            EXPECT_EQ(MenuItems(::GetSubMenu(menu, i), true), said);
        }
        ::DestroyMenu(menu);
        for (const TMenuRow& row : rows) {
            if (row.command == TCommand::Count) continue;
            window.forwarded.clear();
            window.choose(row.command);
            const bool on = std::count(enabled.begin(), enabled.end(), row.command) > 0;
            EXPECT_EQ(window.forwarded,
                      on ? std::vector<TCommand>{row.command} : std::vector<TCommand>{})
                << MenuTextOf(row);
            // The yes-or-no is put back as it was, for the next state's marks.
            if (on && row.command == TCommand::ListNewFiles) window.choose(row.command);
        }
    }
    // What the rows did: the folder shown, the copies made (the last, the checksum line).
    EXPECT_EQ(window.openedFolders, std::vector<std::string>{folder.path()});
}

// ---- keys

enum class TState { Empty, Listed, Calculated, Running };

struct TKeyCase {
    const char* key;  // as Keys() spells it; "" for a key of no command
    WPARAM virtualKey;
    bool withControl;
    TControl focus;
    TState state;
    TCommand expected;  // Count: nothing passed on
};

// A key gives the command it has where the focus is, and only while the policy takes it.
TEST(Win32Window, EachKeyGivesItsCommandWhereTheFocusIsWhileTheCommandIsEnabled) {
    constexpr TCommand None = TCommand::Count;
    const TKeyCase cases[] = {
        {"Ctrl+O", 'O', true, NeedCheckFileList, TState::Empty, TCommand::Add},
        {"Ctrl+O", 'O', true, SaveBtn, TState::Running, None},
        {"F5", VK_F5, false, FileResultList, TState::Listed, TCommand::Calculate},
        {"F5", VK_F5, false, NeedCheckFileList, TState::Empty, None},
        {"Ctrl+S", 'S', true, SaveBtn, TState::Calculated, TCommand::Save},
        {"Ctrl+S", 'S', true, NeedCheckFileList, TState::Empty, None},
        {"Ctrl+Q", 'Q', true, FileResultList, TState::Running, TCommand::Close},
        {"Delete", VK_DELETE, false, NeedCheckFileList, TState::Listed, TCommand::Delete},
        {"Delete", VK_DELETE, false, NeedCheckFileList, TState::Running, None},
        {"Esc", VK_ESCAPE, false, SaveBtn, TState::Running, TCommand::Stop},
        {"Esc", VK_ESCAPE, false, NeedCheckFileList, TState::Listed, None},
        {"Ctrl+V", 'V', true, SaveBtn, TState::Listed, TCommand::CompareWithClipboard},
        {"Ctrl+V", 'V', true, FileResultList, TState::Calculated, TCommand::CompareWithClipboard},
        {"Ctrl+V", 'V', true, NeedCheckFileList, TState::Running, None},
        {"Ctrl+C", 'C', true, NeedCheckFileList, TState::Listed, TCommand::CopyPath},
        {"Ctrl+C", 'C', true, FileResultList, TState::Calculated, TCommand::CopyDigest},
        {"Ctrl+C", 'C', true, FileResultList, TState::Listed, None},  // no digest yet
        {"Ctrl+C", 'C', true, SaveBtn, TState::Calculated, None},     // in no list
        {"Ctrl+A", 'A', true, FileResultList, TState::Calculated, TCommand::SelectAll},
        {"Ctrl+A", 'A', true, SaveBtn, TState::Calculated, None},
        {"Ctrl+N", 'N', true, SaveBtn, TState::Listed, TCommand::ListNewFiles},
        {"Ctrl+N", 'N', true, FileResultList, TState::Running, None},
        {"", 'S', false, NeedCheckFileList, TState::Calculated, None},
        {"", VK_RETURN, false, ClearBtn, TState::Listed, TCommand::Clear},
        {"", VK_RETURN, false, CalculateBtn, TState::Empty, None},  // a greyed button
    };
    // Every key WindowDescription has is tried.
    for (const TKeyBinding& key : Keys()) {
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const TKeyCase& test) {
            return test.key == std::string(key.key);
        })) << key.key;
    }
    TTempFolder folder;
    folder.write("a.txt", "abc");
    folder.big("big.iso", 8LL << 30);
    for (const TKeyCase& test : cases) {
        SCOPED_TRACE(std::string(test.key) + " in " + ControlDescription(test.focus).name +
                     ", state " + std::to_string(int(test.state)));
        TWindow window;
        if (test.state != TState::Empty) {
            window.add(OneChosen(folder.path(test.state == TState::Running ? "big.iso" : "a.txt")));
            window.clickRow(TList::Files, 0);
        }
        if (test.state == TState::Calculated) window.calculate();
        if (test.state == TState::Running) window.start();
        window.forwarded.clear();
        window.press(test.virtualKey, test.withControl, window.control(test.focus));
        EXPECT_EQ(window.forwarded, test.expected == None ? std::vector<TCommand>{}
                                                          : std::vector<TCommand>{test.expected});
        window.stop();
    }
}

std::wstring ClipboardText(HWND owner) {
    std::wstring text = L"(nothing)";
    if (!::OpenClipboard(owner)) return text;
    if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

void SetClipboardText(HWND owner, const std::wstring& text) {
    ASSERT_TRUE(::OpenClipboard(owner));
    ::EmptyClipboard();
    if (!text.empty()) {
        const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
        ::GlobalUnlock(memory);
        ::SetClipboardData(CF_UNICODETEXT, memory);
    }
    ::CloseClipboard();
}

// The clipboard itself: Ctrl+C in each list, Ctrl+V with the focus on a button.
TEST(Win32Window, CopiesGoToTheClipboardAndAPasteComesFromIt) {
    TTempFolder folder;
    const std::string a = folder.write("复制 a.txt", "abc");
    const std::string b = folder.write("复制 b.txt", "hello");
    TWindow window;
    window.add(SeveralChosen(folder.path(), {"复制 a.txt", "复制 b.txt"}));
    window.calculate();
    const HWND owner = window.form().handle();
    window.clickRow(TList::Files, 0);
    window.clickRow(TList::Files, 1, MK_SHIFT);
    const struct {
        TControl list;
        std::wstring copied;
    } copies[] = {
        {NeedCheckFileList, Wide(a) + L"\r\n" + Wide(b)},
        {FileResultList, Digest(AbcDigest) + L"\r\n" + Digest(HelloDigest)},
    };
    for (const auto& copy : copies) {
        SetClipboardText(owner, L"");
        window.press('C', true, window.control(copy.list));
        EXPECT_EQ(ClipboardText(owner), copy.copied) << ControlDescription(copy.list).name;
    }
    window.clickRow(TList::Files, 1);
    SetClipboardText(owner, L"  " + Digest(AbcDigest) + L"\r\n");
    window.press('V', true, window.control(QuitBtn));
    EXPECT_EQ(window.rows(TList::Results)[1], L"✗ " + Digest(HelloDigest));
    EXPECT_TRUE(window.boxes.empty());
}

// ---- a screen reader, through oleacc

struct TAccessibleOf {
    explicit TAccessibleOf(HWND window) {
        if (FAILED(::AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&object)))) {
            object = nullptr;
        }
    }
    ~TAccessibleOf() {
        if (object) object->Release();
    }
    long children() const {
        long count = -1;
        object->get_accChildCount(&count);
        return count;
    }
    std::wstring text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*),
                      long child = CHILDID_SELF) const {
        VARIANT which;
        which.vt = VT_I4;
        which.lVal = child;
        BSTR text = nullptr;
        (object->*get)(which, &text);
        std::wstring copy = text ? text : L"";
        ::SysFreeString(text);
        return copy;
    }
    std::wstring name(long child = CHILDID_SELF) const {
        return text(&IAccessible::get_accName, child);
    }
    std::wstring value(long child = CHILDID_SELF) const {
        return text(&IAccessible::get_accValue, child);
    }
    long number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*),
                long child = CHILDID_SELF) const {
        VARIANT which, answer;
        which.vt = VT_I4;
        which.lVal = child;
        ::VariantInit(&answer);
        (object->*get)(which, &answer);
        return answer.vt == VT_I4 ? answer.lVal : -1;
    }
    long role(long child = CHILDID_SELF) const { return number(&IAccessible::get_accRole, child); }
    long state(long child = CHILDID_SELF) const {
        return number(&IAccessible::get_accState, child);
    }

    IAccessible* object = nullptr;
};

long RoleOf(TRole role) {
    switch (role) {
        case TRole::Link: return ROLE_SYSTEM_LINK;
        case TRole::Label: return ROLE_SYSTEM_STATICTEXT;
        case TRole::List: return ROLE_SYSTEM_LIST;
        case TRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
        case TRole::Button: return ROLE_SYSTEM_PUSHBUTTON;
        case TRole::StatusBar: return ROLE_SYSTEM_STATUSBAR;
        case TRole::Picture: break;
    }
    return -1;
}

TEST(Win32Window, AScreenReaderReadsEveryControlEveryRowAndEveryPanel) {
    TTempFolder folder;
    folder.write("读 a.txt", "abc");
    folder.write("读 b.txt", "hello");
    const std::string guide =
        folder.write("guide\\index." + std::string(LanguageFileSuffix(CurrentLanguage())) + ".html",
                     "<html></html>");
    TWindow window(L"CheckMD5.Window.Test", {folder.path(), "", nullptr});
    window.add(SeveralChosen(folder.path(), {"读 a.txt", "读 b.txt"}));
    window.calculate();
    window.clickRow(TList::Files, 1);
    for (const TControlDescription& control : Controls()) {
        if (control.role == TRole::Picture) continue;
        SCOPED_TRACE(control.name);
        const TAccessibleOf reader(window.control(control.control));
        ASSERT_NE(reader.object, nullptr);
        EXPECT_EQ(reader.role(), RoleOf(control.role));
        EXPECT_EQ(reader.name(), Wide(AccessibleNameOf(control)));
        switch (control.role) {
            case TRole::List: {
                const TList list =
                    control.control == NeedCheckFileList ? TList::Files : TList::Results;
                ASSERT_EQ(reader.children(), 2);
                for (long row = 0; row < 2; ++row) {
                    EXPECT_EQ(reader.name(row + 1),
                              window.form().drawnRow(list, std::size_t(row)).text);
                    EXPECT_EQ(reader.role(row + 1), ROLE_SYSTEM_LISTITEM);
                    EXPECT_EQ((reader.state(row + 1) & STATE_SYSTEM_SELECTED) != 0, row == 1);
                }
                break;
            }
            case TRole::ProgressBar: EXPECT_EQ(reader.value(), L"100%"); break;
            case TRole::StatusBar:
                ASSERT_EQ(reader.children(), long(PanelCount));
                for (long panel = 0; panel < long(PanelCount); ++panel) {
                    EXPECT_EQ(reader.name(panel + 1),
                              Said(StatusPanels()[std::size_t(panel)].accessibleName));
                    EXPECT_EQ(reader.value(panel + 1), window.status(int(panel)));
                }
                break;
            case TRole::Button:
                EXPECT_EQ((reader.state() & STATE_SYSTEM_UNAVAILABLE) != 0,
                          !window.enabled(control.control));
                break;
            default: break;
        }
    }
    // The logo is a link: its action opens the how-to page beside the program.
    const TAccessibleOf logo(window.control(MD5Logo));
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    EXPECT_EQ(logo.object->accDoDefaultAction(self), S_OK);
    EXPECT_EQ(window.pages, std::vector<std::string>{FileUrlOf(guide)});
}

// ---- the lists

// The open dialog's two answer forms, and its cancel.
struct TAddCase {
    const char* name;
    bool several;
};
class Win32Add : public testing::TestWithParam<TAddCase> {};

TEST_P(Win32Add, ChosenFilesAreListedWithTheirWholePaths) {
    TTempFolder folder;
    const std::vector<std::string> names{"空文件.txt", "abc.bin", "照片 2026.jpg"};
    folder.write(names[0], "");
    folder.write(names[1], "abc");
    folder.write(names[2], "hello");
    TWindow window;
    if (GetParam().several) {
        window.add(SeveralChosen(folder.path(), names));
    } else {
        for (const std::string& name : names) window.add(OneChosen(folder.path(name)));
    }
    std::vector<std::wstring> expected;
    for (const std::string& name : names) expected.push_back(Wide(folder.path(name)));
    EXPECT_EQ(window.rows(TList::Files), expected);
    EXPECT_EQ(window.status(0), Said(TTextId::FilesToCalculate, {"3"}));

    window.click(AddBtn);  // no answer: the dialog is cancelled
    EXPECT_EQ(window.rows(TList::Files).size(), 3u);

    window.calculate();
    EXPECT_EQ(
        window.rows(TList::Results),
        (std::vector<std::wstring>{Digest(EmptyDigest), Digest(AbcDigest), Digest(HelloDigest)}));
    EXPECT_EQ(window.status(0), Said(TTextId::Finished));
    EXPECT_EQ(window.bar(CurrentProgressBar), 100);
    EXPECT_EQ(window.bar(AllProgressBar),
              ::SendMessageW(window.control(AllProgressBar), PBM_GETRANGE, FALSE, 0));
    EXPECT_TRUE(window.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, Win32Add,
                         testing::Values(TAddCase{"several", true}, TAddCase{"one", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row is drawn in its tone's colour: a check file's verdicts, a file another program holds,
// the files a stopped run did not come to.
TEST(Win32Window, RowsAreDrawnInTheirTonesColours) {
    TTempFolder folder;
    folder.write("good.txt", "abc");
    folder.write("bad.txt", "hello");
    folder.write("下载\\locked.bin", "abc");
    const std::string sums = folder.write(
        "SUMS.md5", std::string(AbcDigest) + "  good.txt\n" + AbcDigest + "  bad.txt\n" +
                        AbcDigest + "  gone.txt\n" + AbcDigest + "  下载/locked.bin\n");
    // Another program's open that shares nothing.
    const HANDLE held = ::CreateFileW(Literal(folder.path("下载\\locked.bin")).c_str(),
                                      GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TWindow window;
    window.add(OneChosen(sums));
    ASSERT_EQ(window.rows(TList::Files).size(), 4u);
    EXPECT_EQ(window.form().drawnRow(TList::Files, 0).colour,
              RGB(ToneColour(TRowTone::Awaiting).red, ToneColour(TRowTone::Awaiting).green,
                  ToneColour(TRowTone::Awaiting).blue));
    window.calculate();
    ::CloseHandle(held);
    const TRowTone tones[] = {TRowTone::Matched, TRowTone::Mismatched, TRowTone::Unreadable,
                              TRowTone::Unreadable};
    for (std::size_t row = 0; row < std::size(tones); ++row) {
        const TColour colour = ToneColour(tones[row]);
        EXPECT_EQ(window.form().drawnRow(TList::Results, row).colour,
                  RGB(colour.red, colour.green, colour.blue))
            << row;
    }
    EXPECT_EQ(window.rows(TList::Results)[3],
              Said(TTextId::ResultOpenFailed, {Text(TTextId::ReasonInUse)}));

    // A stopped run: the file it did not come to is grey.
    TTempFolder more;
    more.big("big.iso", 8LL << 30);
    more.write("a.txt", "abc");
    TWindow stopped;
    stopped.add(SeveralChosen(more.path(), {"big.iso", "a.txt"}));
    stopped.start();
    stopped.stop();
    const TColour grey = ToneColour(TRowTone::NotDone);
    EXPECT_EQ(stopped.rows(TList::Results)[1], Said(TTextId::NotCalculated));
    EXPECT_EQ(stopped.form().drawnRow(TList::Results, 1).colour,
              RGB(grey.red, grey.green, grey.blue));
}

// Ctrl+N after a check file is opened: the files of its folder it does not name come in as new
// rows, drawn in their tone, and the menu row shows the choice made.
TEST(Win32Window, ACheckFilesNewFilesAreListedWithCtrlN) {
    TTempFolder folder;
    folder.write("good.txt", "abc");
    folder.write("新的\\added.txt", "hello");
    const std::string sums = folder.write("SUMS.md5", std::string(AbcDigest) + "  good.txt\n");
    TWindow window;
    window.add(OneChosen(sums));
    ASSERT_EQ(window.rows(TList::Files).size(), 1u);
    const auto listNewRow = [&] {
        for (const auto& item : MenuItems(window.form().listMenu(NeedCheckFileList))) {
            if (std::get<0>(item) == Said(TTextId::ListNewFilesAction) + L"\tCtrl+N") {
                return std::get<2>(item);
            }
        }
        return '?';
    };
    EXPECT_EQ(listNewRow(), ' ');
    window.press('N', true);
    window.added();
    EXPECT_EQ(listNewRow(), '*');
    const std::wstring added = Wide(folder.path("新的\\added.txt"));
    EXPECT_EQ(window.rows(TList::Files),
              (std::vector<std::wstring>{Wide(folder.path("good.txt")), L"✚ " + added}));
    const TColour tone = ToneColour(TRowTone::New);
    EXPECT_EQ(window.form().drawnRow(TList::Files, 1).colour, RGB(tone.red, tone.green, tone.blue));
    window.calculate();
    EXPECT_EQ(window.rows(TList::Results)[1], L"✚ 5d41402abc4b2a76b9719d911017c592");
}

// Shift and Ctrl clicks select several rows; the other list selects the same; Delete takes them
// all, each with its result.
TEST(Win32Window, SeveralRowsAreSelectedWithShiftAndCtrlAndDeletedTogether) {
    TTempFolder folder;
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        names.push_back("第 " + std::to_string(i) + " 个.txt");
        folder.write(names.back(), std::to_string(i));
    }
    TWindow window;
    window.add(SeveralChosen(folder.path(), names));
    window.calculate();
    window.clickRow(TList::Files, 1);
    window.clickRow(TList::Files, 3, MK_SHIFT);
    EXPECT_EQ(window.selected(TList::Files), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(window.selected(TList::Results), (std::vector<int>{1, 2, 3}));
    window.clickRow(TList::Results, 2, MK_CONTROL);  // taken out again
    window.clickRow(TList::Results, 4, MK_CONTROL);
    EXPECT_EQ(window.selected(TList::Results), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(window.selected(TList::Files), (std::vector<int>{1, 3, 4}));

    const std::vector<std::wstring> results = window.rows(TList::Results);
    window.press(VK_DELETE);
    EXPECT_EQ(window.rows(TList::Files), (std::vector<std::wstring>{Wide(folder.path(names[0])),
                                                                    Wide(folder.path(names[2]))}));
    EXPECT_EQ(window.rows(TList::Results), (std::vector<std::wstring>{results[0], results[2]}));
    EXPECT_TRUE(window.selected(TList::Files).empty());

    window.press('A', true, window.control(FileResultList));
    EXPECT_EQ(window.selected(TList::Files), (std::vector<int>{0, 1}));
    EXPECT_EQ(window.selected(TList::Results), (std::vector<int>{0, 1}));
}

TEST(Win32Window, ListsScrollTogether) {
    TTempFolder folder;
    std::vector<std::string> names;
    for (int i = 0; i < 80; ++i) {
        names.push_back(std::to_string(100 + i) + ".txt");
        folder.write(names.back(), names.back());
    }
    TWindow window;
    window.add(SeveralChosen(folder.path(), names));
    window.calculate();
    const auto top = [&](TControl list) {
        return ::SendMessageW(window.control(list), LB_GETTOPINDEX, 0, 0);
    };
    EXPECT_GT(top(NeedCheckFileList), 0);  // the last file's row is in sight
    EXPECT_EQ(top(FileResultList), top(NeedCheckFileList));
    ::SendMessageW(window.control(NeedCheckFileList), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(top(FileResultList), 0);
    ::SendMessageW(window.control(FileResultList), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(top(FileResultList), 0);
    EXPECT_EQ(top(NeedCheckFileList), top(FileResultList));
}

// A path of 2,849 characters: read, and shown with its head and its file name, its middle left
// out, in the list's width.
TEST(Win32Window, ALongPathIsReadAndShownWithItsHeadAndItsFileName) {
    TTempFolder folder;
    std::string deep;
    for (int i = 0; deep.size() < 2800; ++i) deep += std::string(100, char('a' + i % 26)) + "\\";
    const std::string path = folder.write(deep + "长路径的文件名.txt", "abc");
    ASSERT_GT(path.size(), 2800u);
    TWindow window;
    window.add(OneChosen(path));
    EXPECT_EQ(window.rows(TList::Files), std::vector<std::wstring>{Wide(path)});
    window.calculate();
    EXPECT_EQ(window.rows(TList::Results), std::vector<std::wstring>{Digest(AbcDigest)});
    EXPECT_TRUE(window.boxes.empty());

    const std::wstring shown = window.form().fittedRowText(TList::Files, 0);
    const std::wstring whole = Wide(path);
    const std::size_t ellipsis = shown.find(L'…');
    ASSERT_NE(ellipsis, std::wstring::npos) << Utf8FromWide(shown);
    EXPECT_GT(ellipsis, 10u) << "the head stays";
    EXPECT_EQ(shown.substr(0, ellipsis), whole.substr(0, ellipsis));
    EXPECT_EQ(shown.substr(ellipsis + 1), L"\\长路径的文件名.txt");
    const HWND list = window.control(NeedCheckFileList);
    const HDC dc = ::GetDC(list);
    const HGDIOBJ old = ::SelectObject(dc, window.form().font());
    SIZE size{};
    ::GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(list, dc);
    RECT client;
    ::GetClientRect(list, &client);
    EXPECT_LE(size.cx, client.right);
}

// ---- closing

enum class TWay { TitleBar, CtrlQ, QuitButton, SessionEnd };

struct TCloseCase {
    const char* name;
    TWay way;
    bool running;
    bool answer;  // to the question, where it is asked
    bool asked;
    bool closed;
};
class Win32Close : public testing::TestWithParam<TCloseCase> {};

TEST_P(Win32Close, TheWindowClosesOrAsksFirstDuringARun) {
    const TCloseCase& test = GetParam();
    TTempFolder folder;
    folder.big("big.iso", 8LL << 30);
    TWindow window;
    if (test.running) {
        window.add(OneChosen(folder.path("big.iso")));
        window.start();
    }
    window.questionAnswers.push_back(test.answer);
    const HWND form = window.form().handle();
    switch (test.way) {
        case TWay::TitleBar: ::SendMessageW(form, WM_CLOSE, 0, 0); break;
        case TWay::CtrlQ: window.press('Q', true); break;
        case TWay::QuitButton: ::SendMessageW(window.control(QuitBtn), BM_CLICK, 0, 0); break;
        case TWay::SessionEnd:
            EXPECT_EQ(::SendMessageW(form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
            ::SendMessageW(form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
            break;
    }
    if (test.closed) {
        window.pump([&] { return window.closed; });
    } else {
        window.pump();
    }
    EXPECT_EQ(window.closed, test.closed);
    EXPECT_EQ(window.boxes.size(), test.asked ? 1u : 0u);
    if (test.asked && !window.boxes.empty()) {
        EXPECT_EQ(window.boxes[0].kind, TBoxKind::Question);
        EXPECT_EQ(window.boxes[0].text, Text(TTextId::CloseQuestion));
    }
    // Kept open: the run goes on.
    if (!test.closed && test.running) {
        EXPECT_TRUE(window.policy().Calculating());
    }
    window.stop();
}

// The run ends while the close question is up: the window goes, as the user asked, without
// waiting for the answer. (The run's file is big enough for the question to come up first.)
TEST(Win32Window, ARunEndingUnderTheCloseQuestionEndsTheProgram) {
    TTempFolder folder;
    folder.big("big.iso", 256LL << 20);
    TWindow window;
    window.add(OneChosen(folder.path("big.iso")));
    window.questionAnswers.push_back(false);
    window.whileAsking = [&] { window.pump([&] { return window.closed; }); };
    window.start();
    ::SendMessageW(window.form().handle(), WM_CLOSE, 0, 0);
    window.pump([&] { return window.closed; });
    EXPECT_TRUE(window.closed);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, Text(TTextId::CloseQuestion));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Win32Close,
    testing::Values(
        TCloseCase{"TitleBar", TWay::TitleBar, false, false, false, true},
        TCloseCase{"CtrlQ", TWay::CtrlQ, false, false, false, true},
        TCloseCase{"QuitButton", TWay::QuitButton, false, false, false, true},
        TCloseCase{"SessionEnd", TWay::SessionEnd, false, false, false, true},
        TCloseCase{"TitleBarDuringARunAnsweredNo", TWay::TitleBar, true, false, true, false},
        TCloseCase{"TitleBarDuringARunAnsweredYes", TWay::TitleBar, true, true, true, true},
        TCloseCase{"CtrlQDuringARunAnsweredYes", TWay::CtrlQ, true, true, true, true},
        TCloseCase{"SessionEndDuringARun", TWay::SessionEnd, true, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- drops and dialogs

// A drop as Explorer makes it: a DROPFILES header, then the wide paths, each ended by a NUL,
// and a second NUL after the last. The window frees it, as it would Explorer's.
HGLOBAL DropOf(const std::vector<std::string>& paths) {
    std::wstring list;
    for (const std::string& path : paths) list += Wide(path) + L'\0';
    list += L'\0';
    const HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    return memory;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(Win32Window, DroppedFilesAndFoldersAreListedOnce) {
    TTempFolder folder;
    const std::string file = folder.write("校验 数据.txt", "abc");
    folder.write("照片\\一.jpg", "hello");
    folder.write("照片\\旧的\\二.jpg", "");
    TWindow window;
    ::SendMessageW(window.form().handle(), WM_DROPFILES,
                   WPARAM(DropOf({file, folder.path("照片")})), 0);
    window.added();
    EXPECT_EQ(Sorted(window.rows(TList::Files)),
              Sorted({Wide(file), Wide(folder.path("照片\\一.jpg")),
                      Wide(folder.path("照片\\旧的\\二.jpg"))}));

    ::SendMessageW(window.form().handle(), WM_DROPFILES, WPARAM(DropOf({file})), 0);
    window.added();
    EXPECT_EQ(window.rows(TList::Files).size(), 3u);
    EXPECT_EQ(window.status(0),
              Said(TTextId::FilesToCalculate, {"3"}) + Wide(CountText(TTextId::Duplicates, 1)));
}

TEST(Win32Window, TheFileDialogsOfferTheirFiltersAndStartWhereTheUserWas) {
    TTempFolder folder;
    folder.write("甲\\1.txt", "abc");
    folder.write("甲\\乙\\2.txt", "hello");
    TWindow window;
    window.add(OneChosen(folder.path("甲\\1.txt")));
    ASSERT_EQ(window.asked.size(), 1u);
    // The check files: every name of every algorithm, as the policy lists them.
    const TFileFilter checkFiles = CheckFilesFilter();
    std::string patterns;
    for (const std::string& pattern : checkFiles.patterns) {
        patterns += (patterns.empty() ? "" : ";") + pattern;
    }
    EXPECT_NE(patterns.find("*.md5;MD5SUMS;md5sum.txt;"), std::string::npos);
    EXPECT_NE(patterns.find(";SHA256SUMS;"), std::string::npos);
    EXPECT_EQ(window.asked[0].filters,
              (std::vector<std::wstring>{Said(TTextId::AllFilesFilter) + L" (*)", L"*",
                                         Wide(checkFiles.description), Wide(patterns)}));
    // The first time in Documents; then where the last chosen file was.
    EXPECT_FALSE(TMD5FormWin32::DocumentsFolder().empty());
    EXPECT_EQ(window.asked[0].startFolder, TMD5FormWin32::DocumentsFolder());
    window.click(AddBtn);  // cancelled
    ASSERT_EQ(window.asked.size(), 2u);
    EXPECT_EQ(window.asked[1].startFolder, Wide(folder.path("甲")));

    // A folder from the list's menu: every file below it, the one listed already once.
    window.folderAnswers.push_back(folder.path("甲"));
    window.choose(TCommand::AddFolder);
    window.added();
    ASSERT_EQ(window.asked.size(), 3u);
    EXPECT_EQ(window.asked[2].startFolder, Wide(folder.path("甲")));
    EXPECT_EQ(Sorted(window.rows(TList::Files)),
              Sorted({Wide(folder.path("甲\\1.txt")), Wide(folder.path("甲\\乙\\2.txt"))}));
}

// The system's own save dialog, driven from a timer of the test's thread while it is up: it
// starts beside the listed files with the proposed name, and once the user picks the check-file
// type the name takes that type's extension; what it saves is a check file.
HWND SaveDialog() {
    return ::FindWindowExW(nullptr, nullptr, L"#32770", Said(TTextId::SaveTitle).c_str());
}
std::wstring NameInSaveDialog;
void CALLBACK DriveSaveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND dialog = SaveDialog();
    if (!dialog || !::IsWindowVisible(dialog)) return;
    ::KillTimer(nullptr, timer);
    const HWND types = ::GetDlgItem(dialog, cmb1);
    ::SendMessageW(types, CB_SETCURSEL, 1, 0);
    // What the user's pick in the list sends: the selection changed, then the pick made.
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(types));
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK), LPARAM(types));
    wchar_t name[MAX_PATH] = L"";
    ::GetDlgItemTextW(dialog, ::GetDlgItem(dialog, cmb13) ? cmb13 : edt1, name, MAX_PATH);
    NameInSaveDialog = name;
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST(Win32Window, TheSaveDialogStartsBesideTheFilesAndItsNameFollowsTheType) {
    TTempFolder folder;
    const std::string a = folder.write("下载\\文件.txt", "abc");
    TWindow window;
    window.add(OneChosen(a));
    window.calculate();
    window.realSaveDialog = true;
    NameInSaveDialog.clear();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, DriveSaveDialog);
    window.click(SaveBtn);
    ::KillTimer(nullptr, timer);
    ASSERT_EQ(window.asked.size(), 2u);  // the open dialog's, then the save dialog's
    EXPECT_EQ(window.asked[1].startFolder, Wide(folder.path("下载")));
    EXPECT_EQ(window.asked[1].name, L"OrlixMD5.txt");
    EXPECT_EQ(NameInSaveDialog, L"OrlixMD5.md5");
    const std::string saved = folder.path("下载\\OrlixMD5.md5");
    EXPECT_EQ(ContentsOf(saved), std::string(AbcDigest) + "  文件.txt\n");
    EXPECT_TRUE(window.boxes.empty());
}

TEST(Win32Window, SaveWritesTheResultsFileInCodePage936OrElseInUtf8) {
    TTempFolder folder;
    const std::string a = folder.write("文件.txt", "abc");
    const std::string other = folder.write("नमस्ते.txt", "abc");
    TWindow window;
    window.add(OneChosen(a));
    window.calculate();
    const std::string target = folder.path("结果.txt");
    window.saveAnswers.push_back({target, 1});
    window.click(SaveBtn);
    EXPECT_EQ(ContentsOf(target), Gbk(std::string(AbcDigest) + " --- " + a + "\r\n"));
    EXPECT_TRUE(window.boxes.empty());

    // A folder that is not there: the save fails, with the system's reason.
    const std::string nowhere = folder.path("没有\\结果.txt");
    window.saveAnswers.push_back({nowhere, 1});
    window.click(SaveBtn);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].kind, TBoxKind::Error);
    window.boxes.clear();

    // A name code page 936 cannot hold: the whole file in UTF-8, and the third panel says so.
    window.add(OneChosen(other));
    window.calculate();
    const std::string second = folder.path("结果 二.txt");
    window.saveAnswers.push_back({second, 1});
    window.click(SaveBtn);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(ContentsOf(second), "\xEF\xBB\xBF" + std::string(AbcDigest) + " --- " + a + "\r\n" +
                                      AbcDigest + " --- " + other + "\r\n");
    EXPECT_EQ(window.status(2), Wide(Text(TTextId::SavedAsUtf8, {"GBK"})));
}

// ---- the programs

struct TProcess {
    PROCESS_INFORMATION info{};
    ~TProcess() {
        if (info.hProcess) {
            ::CloseHandle(info.hProcess);
            ::CloseHandle(info.hThread);
        }
    }
};

// The build's own path; in a cross build that is a Linux path, which Wine shows as drive Z:.
std::string ProgramPath(std::string program) {
    if (program.front() == '/') program = "Z:" + program;
    std::replace(program.begin(), program.end(), '/', '\\');
    return program;
}

bool Start(std::string program, const std::string& arguments, TProcess& process,
           HANDLE output = nullptr, const std::string& folder = {}) {
    program = ProgramPath(program);
    std::wstring commandLine = L"\"" + Wide(program) + L"\" " + Wide(arguments);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    if (output) {
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = start.hStdError = output;
        start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    }
    return ::CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr,
                            output != nullptr, 0, nullptr,
                            folder.empty() ? nullptr : Wide(folder).c_str(), &start, &process.info);
}

// The program's window, once some process other than this one shows it.
HWND ProgramWindow() {
    for (int tries = 0; tries < 600; ++tries) {
        HWND found = nullptr;
        while ((found = ::FindWindowExW(nullptr, found, ProgramWindowClass, nullptr))) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(found, &owner);
            if (owner != ::GetCurrentProcessId() && ::IsWindowVisible(found)) return found;
        }
        ::Sleep(50);
    }
    return nullptr;
}

bool WaitFor(const std::function<bool()>& done) {
    for (int tries = 0; tries < 400; ++tries) {
        if (done()) return true;
        ::Sleep(50);
    }
    return false;
}

DWORD ExitStatusOf(HANDLE process) {
    if (::WaitForSingleObject(process, 60000) != WAIT_OBJECT_0) return DWORD(-1);
    DWORD status = 0;
    ::GetExitCodeProcess(process, &status);
    return status;
}

#ifdef CHECKMD5_WINDOW_PROGRAM
TEST(Win32Program, PathsOnTheCommandLineAreListedAndAScreenReaderInAnotherProcessReadsThem) {
    TTempFolder folder;
    folder.write("a.txt", "abc");
    folder.write("子目录\\b.txt", "hello");
    TProcess program;
    ASSERT_TRUE(Start(CHECKMD5_WINDOW_PROGRAM, "a.txt 子目录", program, nullptr, folder.path()));
    const HWND window = ProgramWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextOf(window), Said(TTextId::WindowTitle));
    const HWND files = ::GetDlgItem(window, ControlId(NeedCheckFileList));
    EXPECT_TRUE(WaitFor([&] { return ::SendMessageW(files, LB_GETCOUNT, 0, 0) == 2; }));
    const TAccessibleOf reader(files);
    if (reader.object) {
        EXPECT_EQ(reader.children(), 2);
        EXPECT_EQ(reader.name(1), Wide(folder.path("a.txt")));
    } else {
        ADD_FAILURE() << "no accessible object from the program's list";
    }
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitStatusOf(program.info.hProcess), 0u);
}

// The program ends when its window is closed, asked first during a run, and when the desktop
// session ends, a run or not.
struct TEndCase {
    const char* name;
    bool running;
    bool sessionEnds;  // else the title bar's close, answered yes
};
class Win32ProgramEnd : public testing::TestWithParam<TEndCase> {};

TEST_P(Win32ProgramEnd, TheProgramEnds) {
    const TEndCase& test = GetParam();
    TTempFolder folder;
    folder.big("big.iso", 8LL << 30);
    TProcess program;
    ASSERT_TRUE(Start(CHECKMD5_WINDOW_PROGRAM, "big.iso", program, nullptr, folder.path()));
    const HWND window = ProgramWindow();
    ASSERT_NE(window, nullptr);
    const HWND files = ::GetDlgItem(window, ControlId(NeedCheckFileList));
    ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(files, LB_GETCOUNT, 0, 0) == 1; }));
    if (test.running) {
        ::PostMessageW(files, WM_KEYDOWN, VK_F5, 1);
        ::PostMessageW(files, WM_KEYUP, VK_F5, 0xC0000001);
        const HWND calculate = ::GetDlgItem(window, ControlId(CalculateBtn));
        ASSERT_TRUE(WaitFor([&] { return TextOf(calculate) == Said(TTextId::StopButton); }));
    }
    if (test.sessionEnds) {
        DWORD_PTR answer = 0;
        ASSERT_TRUE(::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                          SMTO_ABORTIFHUNG, 5000, &answer));
        EXPECT_EQ(answer, DWORD_PTR(TRUE));
        ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                              5000, &answer);
    } else {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        if (test.running) {
            // The question, in the program's own box: answered yes.
            HWND box = nullptr;
            ASSERT_TRUE(WaitFor([&] {
                box = ::FindWindowExW(nullptr, nullptr, L"#32770",
                                      Said(TTextId::WindowTitle).c_str());
                return box && ::IsWindowVisible(box);
            }));
            EXPECT_NE(TextOf(::GetDlgItem(box, 0xFFFF)).find(Said(TTextId::CloseQuestion)),
                      std::wstring::npos);
            ::PostMessageW(box, WM_COMMAND, IDYES, 0);
        }
    }
    EXPECT_EQ(ExitStatusOf(program.info.hProcess), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, Win32ProgramEnd,
                         testing::Values(TEndCase{"CloseWhileIdle", false, false},
                                         TEndCase{"CloseDuringARun", true, false},
                                         TEndCase{"SessionEndWhileIdle", false, true},
                                         TEndCase{"SessionEndDuringARun", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second start, from another folder, with the window open: its paths, made whole, go to that
// window, and it ends. The test's window takes the program's class to be found.
TEST(Win32Program, ASecondStartHandsItsPathsToTheOpenWindow) {
    TTempFolder folder;
    folder.write("相对.txt", "abc");
    folder.write("b.txt", "hello");
    TWindow window(ProgramWindowClass);
    const auto handOver = [&](const char* program, const char* path) {
        TProcess second;
        ASSERT_TRUE(Start(program, path, second, nullptr, folder.path()));
        // The window answers while the second start waits for it.
        window.pump(
            [&] { return ::WaitForSingleObject(second.info.hProcess, 0) == WAIT_OBJECT_0; });
        EXPECT_EQ(ExitStatusOf(second.info.hProcess), 0u);
    };
    handOver(CHECKMD5_WINDOW_PROGRAM, "相对.txt");
    window.added();
    EXPECT_EQ(window.rows(TList::Files), std::vector<std::wstring>{Wide(folder.path("相对.txt"))});
#ifdef CHECKMD5_CONSOLE_PROGRAM
    // Typed in a console, the companion starts the window program, which hands over in turn.
    handOver(CHECKMD5_CONSOLE_PROGRAM, "b.txt");
    window.pump([&] { return window.rows(TList::Files).size() == 2; });
    window.added();
    EXPECT_EQ(window.rows(TList::Files), (std::vector<std::wstring>{Wide(folder.path("相对.txt")),
                                                                    Wide(folder.path("b.txt"))}));
#endif
}
#endif

#ifdef CHECKMD5_WINDOW_PROGRAM
// The program's visible windows, of processes other than this one.
std::vector<HWND> ProgramWindows() {
    std::vector<HWND> windows;
    HWND found = nullptr;
    while ((found = ::FindWindowExW(nullptr, found, ProgramWindowClass, nullptr))) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(found, &owner);
        if (owner != ::GetCurrentProcessId() && ::IsWindowVisible(found)) windows.push_back(found);
    }
    return windows;
}

// Eight starts at once with a file each, as Explorer makes them for a selection of eight files:
// seven hand their file over and end, and one window lists all eight, round after round.
TEST(Win32Program, StartsAtOnceEndInOneWindowWithEveryFile) {
    TTempFolder folder;
    std::array<std::string, 8> files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i] = folder.write("file " + std::to_string(i + 1) + ".bin", std::to_string(i));
    }
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::array<TProcess, 8> starts;
        for (std::size_t i = 0; i < files.size(); ++i) {
            ASSERT_TRUE(Start(CHECKMD5_WINDOW_PROGRAM, '"' + files[i] + '"', starts[i]));
        }
        const auto running = [&] {
            std::vector<HANDLE> left;
            for (const TProcess& start : starts) {
                if (::WaitForSingleObject(start.info.hProcess, 0) != WAIT_OBJECT_0) {
                    left.push_back(start.info.hProcess);
                }
            }
            return left;
        };
        for (int tries = 0; tries < 1200 && running().size() > 1; ++tries) ::Sleep(50);
        const std::vector<HANDLE> window = running();
        ASSERT_EQ(window.size(), 1u);
        for (const TProcess& start : starts) {
            if (start.info.hProcess != window[0]) {
                EXPECT_EQ(ExitStatusOf(start.info.hProcess), 0u);
            }
        }
        ASSERT_NE(ProgramWindow(), nullptr);
        EXPECT_EQ(ProgramWindows().size(), 1u);
        const HWND list = ::GetDlgItem(ProgramWindow(), ControlId(NeedCheckFileList));
        EXPECT_TRUE(WaitFor([&] { return ::SendMessageW(list, LB_GETCOUNT, 0, 0) == 8; }))
            << ::SendMessageW(list, LB_GETCOUNT, 0, 0) << " files listed";
        ::PostMessageW(ProgramWindow(), WM_CLOSE, 0, 0);
        EXPECT_EQ(ExitStatusOf(window[0]), 0u);
    }
}
#endif

#ifdef CHECKMD5_CONSOLE_PROGRAM
TEST(Win32Program, TheConsoleCompanionChecksOrHandsOverToTheWindow) {
    TTempFolder folder;
    folder.write("a.txt", "abc");
    folder.write("b.txt", "abd");
    const std::string sums =
        folder.write("SUMS.md5", std::string(AbcDigest) + "  a.txt\n" + AbcDigest + "  b.txt\n");
    const std::string log = folder.path("out.txt");
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE output = ::CreateFileW(Wide(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                        &inherited, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    TProcess check;
    ASSERT_TRUE(
        Start(CHECKMD5_CONSOLE_PROGRAM, "--check \"" + sums + "\"", check, output, folder.path()));
    EXPECT_EQ(ExitStatusOf(check.info.hProcess), 1u);
    ::CloseHandle(output);
    const std::string printed = ContentsOf(log);
    EXPECT_NE(printed.find("a.txt: OK"), std::string::npos) << printed;
    EXPECT_NE(printed.find("b.txt: FAILED"), std::string::npos) << printed;

    // No arguments: the window opens in CheckMD5.exe, and the companion returns at once.
    TProcess companion;
    ASSERT_TRUE(Start(CHECKMD5_CONSOLE_PROGRAM, "", companion));
    EXPECT_EQ(ExitStatusOf(companion.info.hProcess), 0u);
    const HWND window = ProgramWindow();
    ASSERT_NE(window, nullptr);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    const HANDLE program =
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitStatusOf(program), 0u);
    ::CloseHandle(program);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A screen reader's side of the tests talks to the window through COM.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // As the program does at its start: the window speaks the desktop's language.
    UseDesktopLanguage();
    return RUN_ALL_TESTS();
}
