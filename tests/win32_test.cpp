// The Windows window, driven as a user drives it: buttons clicked with BM_CLICK, files chosen
// through the open dialog's answer, keys through the window's own message loop. What is checked
// is what the user sees: the lists' rows, the bars, the status panels, the boxes, a process that
// ends. The system's dialogs and boxes are answered through the window's seams.
#include <gtest/gtest.h>

#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <commctrl.h>
#include <shlobj.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowsPath.h"
#include "WindowsTempFolder.h"
#include "Wording.h"

namespace {

constexpr char EmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";
constexpr char AbcDigest[] = "900150983cd24fb0d6963f7d28e17f72";
constexpr char HelloDigest[] = "5d41402abc4b2a76b9719d911017c592";  // "hello"
constexpr COLORREF NotDoneGrey = RGB(0x80, 0x80, 0x80);

std::wstring Wide(const std::string& utf8) {
    std::wstring wide;
    WideFromUtf8(utf8, wide);
    return wide;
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

// The open dialog's answer for several files: the folder, each name, and an empty string.
std::wstring SeveralChosen(const std::string& folder, const std::vector<std::string>& names) {
    std::wstring answer = Wide(folder) + L'\0';
    for (const std::string& name : names) answer += Wide(name) + L'\0';
    return answer + L'\0';
}
std::wstring OneChosen(const std::string& path) { return Wide(path) + L'\0' + L'\0'; }

// The window with its dialogs and boxes answered from here. Its class is the tests' own unless
// a test asks for the program's, so that a program started by a test never finds it.
class TWindow {
public:
    explicit TWindow(const wchar_t* windowClass = L"CheckMD5.Window.Test")
        : form_(seams(windowClass)) {}

    TMD5Form& form() { return form_; }
    HWND control(int id) { return form_.control(id); }

    // Messages the window has been sent or posted are handled, as its message loop would, until
    // done() holds. Without done: until no message is left, or during a run (whose frames never
    // stop coming) until those waiting now are handled.
    void pump(const std::function<bool()>& done = {}) {
        for (int idle = 0; idle < 6000; ++idle) {
            MSG message;
            bool any = false;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                any = true;
                if (form_.translate(message)) continue;
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
            if (done ? done() : !any || form_.policy().Calculating()) return;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        ADD_FAILURE() << "the window never got there";
    }

    void click(int button) {
        ::SendMessageW(control(button), BM_CLICK, 0, 0);
        pump();
    }
    // Paths come in over frames, off the window's thread: waited for as the window runs.
    void added() {
        pump([&] { return !form_.policy().Adding(); });
        pump();
    }
    void add(const std::wstring& answer) {
        openAnswers.push_back(answer);
        click(IdAddButton);
        added();
    }
    void calculate() {
        click(IdCalculateButton);
        pump([&] { return !form_.policy().Calculating(); });
        pump();
    }
    // A key pressed where the focus is (the file list when nothing has it), Ctrl held with it
    // on request.
    void press(WPARAM key, bool withControl = false, HWND at = nullptr) {
        if (!at) at = ::GetFocus() ? ::GetFocus() : control(IdFilesList);
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = withControl ? 0x80 : 0;
        ::SetKeyboardState(keys);
        ::PostMessageW(at, WM_KEYDOWN, key, 1);
        ::PostMessageW(at, WM_KEYUP, key, 0xC0000001);
        pump();
        keys[VK_CONTROL] = 0;
        ::SetKeyboardState(keys);
    }
    void command(int id) {
        ::SendMessageW(form_.handle(), WM_COMMAND, WPARAM(id), 0);
        pump();
    }
    // A click on the row, as the mouse makes it.
    void select(int list, int row) {
        RECT item;
        ::SendMessageW(control(list), LB_GETITEMRECT, WPARAM(row), LPARAM(&item));
        const LPARAM at = MAKELPARAM(item.left + 4, item.top + 2);
        ::SendMessageW(control(list), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(control(list), WM_LBUTTONUP, 0, at);
        pump();
    }

    std::vector<std::wstring> rows(int list) {
        std::vector<std::wstring> texts;
        const LRESULT count = ::SendMessageW(control(list), LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) texts.push_back(form_.drawnRow(list, long(i)).text);
        return texts;
    }
    std::wstring text(int id) {
        wchar_t text[256] = L"";
        ::GetWindowTextW(control(id), text, 256);
        return text;
    }
    // What the tooltip of a control (or of the figures panel, for IdStatusBar) says.
    std::wstring toolTip(int id) {
        wchar_t text[1024] = L"";
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = id == IdStatusBar ? control(id) : form_.handle();
        tool.uId = id == IdStatusBar ? 1 : UINT_PTR(control(id));
        tool.lpszText = text;
        ::SendMessageW(form_.toolTips(), TTM_GETTEXTW, WPARAM(std::size(text)), LPARAM(&tool));
        return text;
    }
    std::wstring status(int panel) {
        wchar_t text[512] = L"";
        ::SendMessageW(control(IdStatusBar), SB_GETTEXTW, WPARAM(panel), LPARAM(text));
        return text;
    }
    int bar(int id) { return int(::SendMessageW(control(id), PBM_GETPOS, 0, 0)); }
    bool enabled(int id) { return ::IsWindowEnabled(control(id)) != FALSE; }

    std::deque<std::wstring> openAnswers;  // nothing left: the dialog is cancelled
    std::deque<std::pair<std::string, DWORD>> saveAnswers;
    std::deque<std::string> folderAnswers;
    // What each file dialog was asked: its filters (each description and pattern) and the
    // folder it starts in.
    struct TAsked {
        std::vector<std::wstring> filters;
        std::wstring startFolder;
    };
    std::vector<TAsked> asked;
    std::vector<std::string> openedFolders;
    std::vector<TBox> boxes;
    std::vector<std::string> pages;
    bool closed = false;

private:
    void ask(const OPENFILENAMEW& dialog) {
        TAsked question;
        for (const wchar_t* part = dialog.lpstrFilter; part && *part; part += std::wcslen(part) + 1)
            question.filters.push_back(part);
        if (dialog.lpstrInitialDir) question.startFolder = dialog.lpstrInitialDir;
        asked.push_back(question);
    }

    TFormSeams seams(const wchar_t* windowClass) {
        TFormSeams seams;
        seams.windowClass = windowClass;
        seams.showBox = [this](HWND, const TBox& box) { boxes.push_back(box); };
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
            asked.push_back({{}, start});
            if (folderAnswers.empty()) return false;
            chosen = Wide(folderAnswers.front());
            folderAnswers.pop_front();
            return true;
        };
        seams.openWebPage = [this](const std::string& address) { pages.push_back(address); };
        seams.openFolder = [this](const std::string& folder) { openedFolders.push_back(folder); };
        seams.closed = [this] { closed = true; };
        return seams;
    }

    TMD5Form form_;
};

std::wstring Result(const std::string& digest) { return Wide(digest); }

TEST(Win32Window, ControlsSitWhereTheLayoutPutsThem) {
    TWindow window;
    if (window.form().dpi() != 96) GTEST_SKIP() << "the layout is given at 96 DPI";
    RECT client;
    ::GetClientRect(window.form().handle(), &client);
    EXPECT_EQ(client.right, ClientWidth);
    EXPECT_EQ(client.bottom, ClientHeight);
    std::vector<TControlPlace> places(std::begin(ControlPlaces), std::end(ControlPlaces));
    places.push_back({IdStatusBar, 0, 521, 688, 19});
    for (const TControlPlace& place : places) {
        RECT at;
        ::GetWindowRect(window.control(place.id), &at);
        ::MapWindowPoints(nullptr, window.form().handle(), reinterpret_cast<POINT*>(&at), 2);
        EXPECT_EQ(at.left, place.left) << place.id;
        EXPECT_EQ(at.top, place.top) << place.id;
        EXPECT_EQ(at.right - at.left, place.width) << place.id;
        EXPECT_EQ(at.bottom - at.top, place.height) << place.id;
    }
    EXPECT_EQ(::SendMessageW(window.control(IdFilesList), LB_GETITEMHEIGHT, 0, 0), ListItemHeight);
    EXPECT_EQ(::SendMessageW(window.control(IdResultsList), LB_GETITEMHEIGHT, 0, 0),
              ListItemHeight);
}

TEST(Win32Window, ShowsTheFixedTextsAndStartsReady) {
    TWindow window;
    const TFixedTexts& texts = FixedTexts();
    const auto textOf = [](HWND control) {
        wchar_t text[256] = L"";
        ::GetWindowTextW(control, text, 256);
        return std::wstring(text);
    };
    EXPECT_EQ(textOf(window.form().handle()), Wide(texts.windowTitle));
    EXPECT_EQ(textOf(window.control(IdFilesLabel)), Wide(texts.filesLabel));
    EXPECT_EQ(textOf(window.control(IdResultsLabel)), Wide(texts.resultsLabel));
    EXPECT_EQ(textOf(window.control(IdCurrentLabel)), Wide(texts.currentProgressLabel));
    EXPECT_EQ(textOf(window.control(IdAllLabel)), Wide(texts.allProgressLabel));
    for (int id = IdAddButton; id <= IdQuitButton; ++id) {
        EXPECT_EQ(textOf(window.control(id)), Wide(texts.buttons[std::size_t(id - IdAddButton)]));
    }
    EXPECT_EQ(window.status(0), L"准备就绪");
    EXPECT_EQ(window.status(1), Wide(texts.makerPanel));
    EXPECT_EQ(window.status(2), L"欢迎使用云杼 MD5校验工具！");
    EXPECT_TRUE(window.enabled(IdAddButton));
    EXPECT_FALSE(window.enabled(IdCalculateButton));
    EXPECT_FALSE(window.enabled(IdSaveButton));
    EXPECT_TRUE(window.enabled(IdQuitButton));
    // Each button's tooltip names its key.
    for (int id = IdAddButton; id <= IdQuitButton; ++id) {
        EXPECT_EQ(window.toolTip(id), Wide(texts.buttonToolTips[std::size_t(id - IdAddButton)]));
    }

    // The logo opens the home page.
    ::SendMessageW(window.form().handle(), WM_COMMAND, MAKEWPARAM(IdLogo, STN_CLICKED),
                   LPARAM(window.control(IdLogo)));
    EXPECT_EQ(window.pages, std::vector<std::string>{texts.homePage});
}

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
    EXPECT_EQ(window.rows(IdFilesList), expected);
    EXPECT_EQ(window.status(0), L"待计算的文件总数:3");
    EXPECT_TRUE(window.enabled(IdCalculateButton));
    EXPECT_TRUE(window.enabled(IdDeleteButton));

    window.click(IdAddButton);  // no answer: the dialog is cancelled
    EXPECT_EQ(window.rows(IdFilesList).size(), 3u);

    window.calculate();
    EXPECT_EQ(
        window.rows(IdResultsList),
        (std::vector<std::wstring>{Result(EmptyDigest), Result(AbcDigest), Result(HelloDigest)}));
    EXPECT_EQ(window.status(0), L"计算完毕");
    EXPECT_EQ(window.bar(IdCurrentBar), 100);
    EXPECT_EQ(window.bar(IdAllBar), 3);
    EXPECT_EQ(::SendMessageW(window.control(IdAllBar), PBM_GETRANGE, FALSE, 0), 3);
    EXPECT_EQ(window.status(2).rfind(L"共 ", 0), 0u) << Utf8FromWide(window.status(2));
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_TRUE(window.enabled(IdSaveButton));
}

INSTANTIATE_TEST_SUITE_P(Answers, Win32Add,
                         testing::Values(TAddCase{"several", true}, TAddCase{"one", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Win32Window, CheckFileVerdictsAreColouredAndBoxed) {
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
    ASSERT_EQ(window.rows(IdFilesList).size(), 4u);
    window.calculate();
    ::CloseHandle(held);

    const std::vector<std::wstring> rows = window.rows(IdResultsList);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], L"✓ " + Result(AbcDigest));
    EXPECT_EQ(rows[1], L"✗ " + Result(HelloDigest));
    EXPECT_EQ(rows[2], L"文件不存在");
    EXPECT_EQ(rows[3], L"无法打开：另一个程序正在使用此文件");
    const COLORREF colours[] = {RGB(0x1A, 0x7F, 0x37), RGB(0xC6, 0x28, 0x28), RGB(0xC2, 0x5E, 0x00),
                                RGB(0xC2, 0x5E, 0x00)};
    for (long row = 0; row < 4; ++row) {
        EXPECT_EQ(window.form().drawnRow(IdResultsList, row).colour, colours[row]) << row;
    }
    EXPECT_EQ(window.form().drawnRow(IdResultsList, 1).toolTip,
              L"预期 " + Result(AbcDigest) + L"\n实际 " + Result(HelloDigest));
    // The narrow panel says it in short, its tooltip in full.
    EXPECT_EQ(window.status(2), L"一致 1 · 不一致 1 · 缺失或无法读取 2");
    EXPECT_EQ(window.toolTip(IdStatusBar), L"校验结果：1 个一致，1 个不一致，2 个缺失或无法读取");

    ASSERT_EQ(window.boxes.size(), 2u);
    EXPECT_EQ(window.boxes[0].kind, TBoxKind::Warning);
    EXPECT_EQ(window.boxes[0].caption, FixedTexts().windowTitle);
    EXPECT_EQ(window.boxes[0].text, "4 个文件中，1 个一致，1 个不一致，2 个缺失或无法读取。");
    EXPECT_EQ(window.boxes[1].kind, TBoxKind::Error);
    EXPECT_NE(window.boxes[1].text.find("locked.bin"), std::string::npos) << window.boxes[1].text;
    EXPECT_NE(window.boxes[1].text.find("无法读取."), std::string::npos) << window.boxes[1].text;
}

TEST(Win32Window, ClipboardDigestBecomesTheSelectedFilesExpectedOne) {
    TTempFolder folder;
    folder.write("a.txt", "abc");
    folder.write("b.txt", "hello");
    TWindow window;
    window.add(SeveralChosen(folder.path(), {"a.txt", "b.txt"}));
    window.calculate();
    window.select(IdFilesList, 1);
    ASSERT_TRUE(::OpenClipboard(window.form().handle()));
    ::EmptyClipboard();
    const std::wstring text = L"  " + Wide(HelloDigest) + L"\r\n";
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(::GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
    window.press('V', true, window.control(IdFilesList));
    EXPECT_EQ(window.rows(IdResultsList)[1], L"✓ " + Result(HelloDigest));
    EXPECT_EQ(window.status(2), L"一致 1 · 不一致 0 · 缺失或无法读取 0");
    EXPECT_TRUE(window.boxes.empty());
}

TEST(Win32Window, DeleteTakesTheSelectedFileAndItsResult) {
    TTempFolder folder;
    folder.write("a.txt", "abc");
    folder.write("b.txt", "hello");
    TWindow window;
    window.add(SeveralChosen(folder.path(), {"a.txt", "b.txt"}));
    window.select(IdFilesList, 0);
    window.click(IdDeleteButton);
    EXPECT_EQ(window.rows(IdFilesList), std::vector<std::wstring>{Wide(folder.path("b.txt"))});

    window.add(OneChosen(folder.path("a.txt")));
    window.calculate();
    // A click in the results list selects the file beside it too; the pair goes together.
    window.select(IdResultsList, 1);
    EXPECT_EQ(::SendMessageW(window.control(IdFilesList), LB_GETCURSEL, 0, 0), 1);
    window.click(IdDeleteButton);
    EXPECT_EQ(window.rows(IdFilesList), std::vector<std::wstring>{Wide(folder.path("b.txt"))});
    EXPECT_EQ(window.rows(IdResultsList), std::vector<std::wstring>{Result(HelloDigest)});

    window.click(IdClearButton);
    EXPECT_TRUE(window.rows(IdFilesList).empty());
    EXPECT_TRUE(window.rows(IdResultsList).empty());
    EXPECT_EQ(window.bar(IdAllBar), 0);
    EXPECT_EQ(window.bar(IdCurrentBar), 0);
    EXPECT_EQ(window.status(0), L"准备就绪");
    EXPECT_FALSE(window.enabled(IdCalculateButton));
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
    const auto top = [&](int list) {
        return ::SendMessageW(window.control(list), LB_GETTOPINDEX, 0, 0);
    };
    EXPECT_GT(top(IdFilesList), 0);  // the last file's row is in sight
    EXPECT_EQ(top(IdResultsList), top(IdFilesList));
    ::SendMessageW(window.control(IdFilesList), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(top(IdResultsList), 0);
    ::SendMessageW(window.control(IdResultsList), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(top(IdResultsList), 0);
    EXPECT_EQ(top(IdFilesList), top(IdResultsList));
}

// The three ways to stop a run; the files it did not come to say so, in grey.
struct TStopCase {
    const char* name;
    std::function<void(TWindow&)> stop;
};
class Win32Stop : public testing::TestWithParam<TStopCase> {};

TEST_P(Win32Stop, StoppedRunLeavesTheFilesItDidNotReachMarked) {
    TTempFolder folder;
    const std::string big = folder.big("big.iso", 8LL << 30);
    folder.write("a.txt", "abc");
    TWindow window;
    window.add(SeveralChosen(folder.path(), {"big.iso", "a.txt"}));
    window.click(IdCalculateButton);
    ASSERT_TRUE(window.form().policy().Calculating());
    // The one button left is the one that stops.
    EXPECT_EQ(window.text(IdCalculateButton), L"停止");
    EXPECT_EQ(window.toolTip(IdCalculateButton), L"停止 (F5 或 Esc)");
    EXPECT_TRUE(window.enabled(IdCalculateButton));
    EXPECT_FALSE(window.enabled(IdAddButton));
    EXPECT_FALSE(window.enabled(IdQuitButton));

    // Closing waits for the run.
    ::SendMessageW(window.form().handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(window.form().handle()));
    EXPECT_FALSE(window.closed);

    GetParam().stop(window);
    window.pump([&] { return !window.form().policy().Calculating(); });
    window.pump();
    EXPECT_EQ(window.status(0), L"已停止");
    EXPECT_EQ(window.text(IdCalculateButton), L"计算");
    EXPECT_EQ(window.toolTip(IdCalculateButton), L"计算 (F5)");
    const std::vector<std::wstring> rows = window.rows(IdResultsList);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], L"未计算");
    for (long row = 0; row < 2; ++row) {
        if (rows[std::size_t(row)] != L"未计算") continue;
        EXPECT_EQ(window.form().drawnRow(IdResultsList, row).colour, NotDoneGrey) << row;
    }
    EXPECT_TRUE(window.enabled(IdQuitButton));
    EXPECT_TRUE(window.boxes.empty());

    window.click(IdQuitButton);
    EXPECT_TRUE(window.closed);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Win32Stop,
    testing::Values(TStopCase{"Esc", [](TWindow& window) { window.press(VK_ESCAPE); }},
                    TStopCase{"Button", [](TWindow& window) { window.click(IdCalculateButton); }},
                    TStopCase{"F5", [](TWindow& window) { window.press(VK_F5); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A key does what its button does while the button is enabled, and nothing while it is not.
enum class TState { Empty, Listed, Running };
struct TKeyCase {
    const char* name;
    WPARAM key;
    bool withControl;
    int at;  // where the key is pressed: a button, or 0 for the file list
    TState state;
    bool acts;
    // What the user would see change.
    std::function<std::size_t(TWindow&)> seen;
};
class Win32Keys : public testing::TestWithParam<TKeyCase> {};

std::size_t DialogsAndBoxes(TWindow& window) { return window.asked.size() + window.boxes.size(); }
std::size_t Results(TWindow& window) { return window.rows(IdResultsList).size(); }
std::size_t Files(TWindow& window) { return window.rows(IdFilesList).size(); }
std::size_t Closed(TWindow& window) { return window.closed; }

TEST_P(Win32Keys, AKeyPressesItsButtonOnlyWhileEnabled) {
    const TKeyCase& key = GetParam();
    TTempFolder folder;
    folder.write("a.txt", "abc");
    folder.big("big.iso", 8LL << 30);
    TWindow window;
    if (key.state != TState::Empty) {
        window.add(OneChosen(folder.path(key.state == TState::Running ? "big.iso" : "a.txt")));
        window.select(IdFilesList, 0);
    }
    if (key.state == TState::Running) {
        window.click(IdCalculateButton);
        ASSERT_TRUE(window.form().policy().Calculating());
    }
    window.asked.clear();
    const std::size_t before = key.seen(window);
    window.press(key.key, key.withControl, key.at ? window.control(key.at) : nullptr);
    window.pump(
        [&] { return !window.form().policy().Calculating() || key.state == TState::Running; });
    EXPECT_EQ(key.seen(window) != before, key.acts);
    if (window.form().policy().Calculating()) {
        window.press(VK_ESCAPE);
        window.pump([&] { return !window.form().policy().Calculating(); });
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Win32Keys,
    testing::Values(
        TKeyCase{"CtrlO", 'O', true, 0, TState::Empty, true, DialogsAndBoxes},
        TKeyCase{"CtrlODuringARun", 'O', true, 0, TState::Running, false, DialogsAndBoxes},
        TKeyCase{"F5", VK_F5, false, 0, TState::Listed, true, Results},
        TKeyCase{"F5WithNothingListed", VK_F5, false, 0, TState::Empty, false, Results},
        TKeyCase{"CtrlS", 'S', true, 0, TState::Listed, true, DialogsAndBoxes},
        TKeyCase{"CtrlSWithNothingListed", 'S', true, 0, TState::Empty, false, DialogsAndBoxes},
        TKeyCase{"CtrlQ", 'Q', true, 0, TState::Empty, true, Closed},
        TKeyCase{"CtrlQDuringARun", 'Q', true, 0, TState::Running, false, Closed},
        TKeyCase{"Delete", VK_DELETE, false, 0, TState::Listed, true, Files},
        TKeyCase{"DeleteDuringARun", VK_DELETE, false, 0, TState::Running, false, Files},
        TKeyCase{"SWithoutCtrl", 'S', false, 0, TState::Listed, false, DialogsAndBoxes},
        TKeyCase{"EnterOnAButton", VK_RETURN, false, IdClearButton, TState::Listed, true, Files},
        TKeyCase{"EnterOnADisabledButton", VK_RETURN, false, IdCalculateButton, TState::Empty,
                 false, Results}),
    [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(Sorted(window.rows(IdFilesList)),
              Sorted({Wide(file), Wide(folder.path("照片\\一.jpg")),
                      Wide(folder.path("照片\\旧的\\二.jpg"))}));
    EXPECT_EQ(window.status(0), L"待计算的文件总数:3");

    ::SendMessageW(window.form().handle(), WM_DROPFILES, WPARAM(DropOf({file})), 0);
    window.added();
    EXPECT_EQ(window.rows(IdFilesList).size(), 3u);
    EXPECT_EQ(window.status(0), L"待计算的文件总数:3（1 个重复）");
    window.calculate();
    EXPECT_EQ(Sorted(window.rows(IdResultsList)),
              Sorted({Result(AbcDigest), Result(HelloDigest), Result(EmptyDigest)}));
}

TEST(Win32Window, TheFileDialogsOfferTheirFiltersAndStartWhereTheUserWas) {
    TTempFolder folder;
    folder.write("甲\\1.txt", "abc");
    folder.write("甲\\乙\\2.txt", "hello");
    TWindow window;
    window.add(OneChosen(folder.path("甲\\1.txt")));
    ASSERT_EQ(window.asked.size(), 1u);
    EXPECT_EQ(window.asked[0].filters,
              (std::vector<std::wstring>{L"所有文件 (*)", L"*",
                                         L"MD5 校验文件 (*.md5 MD5SUMS md5sum.txt)",
                                         L"*.md5;MD5SUMS;md5sum.txt"}));
    // The first time in Documents; then where the last chosen file was.
    EXPECT_FALSE(TMD5Form::DocumentsFolder().empty());
    EXPECT_EQ(window.asked[0].startFolder, TMD5Form::DocumentsFolder());
    window.click(IdAddButton);  // cancelled
    ASSERT_EQ(window.asked.size(), 2u);
    EXPECT_EQ(window.asked[1].startFolder, Wide(folder.path("甲")));

    // A folder from the list's menu: every file below it, the one listed already once.
    window.folderAnswers.push_back(folder.path("甲"));
    window.command(IdAddFolderCommand);
    window.added();
    ASSERT_EQ(window.asked.size(), 3u);
    EXPECT_EQ(window.asked[2].startFolder, Wide(folder.path("甲")));
    EXPECT_EQ(Sorted(window.rows(IdFilesList)),
              Sorted({Wide(folder.path("甲\\1.txt")), Wide(folder.path("甲\\乙\\2.txt"))}));
    window.command(IdAddFolderCommand);  // cancelled
    window.added();
    EXPECT_EQ(window.rows(IdFilesList).size(), 2u);
}

std::wstring Escaped(const std::wstring& path) {
    std::wstring escaped;
    for (const wchar_t c : path) escaped += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    return escaped;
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

void EmptyTheClipboard(HWND owner) {
    ASSERT_TRUE(::OpenClipboard(owner));
    ::EmptyClipboard();
    ::CloseClipboard();
}

// Each item of the menu: its text, and whether it can be chosen; a separator is an empty text.
std::vector<std::pair<std::wstring, bool>> MenuItems(HMENU menu) {
    std::vector<std::pair<std::wstring, bool>> items;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = L"";
        ::GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
        items.emplace_back(text, !(::GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED));
    }
    ::DestroyMenu(menu);
    return items;
}

TEST(Win32Window, TheListMenusCopyAndShowTheFolder) {
    TTempFolder folder;
    const std::string file = folder.write("文件 一.txt", "abc");
    TWindow window;
    window.add(OneChosen(file));
    EXPECT_EQ(MenuItems(window.form().listMenu(IdResultsList)),
              (std::vector<std::pair<std::wstring, bool>>{{L"复制 MD5\tCtrl+C", false},
                                                          {L"复制为 md5sum 行", false}}));
    window.calculate();
    window.select(IdResultsList, 0);
    EXPECT_EQ(MenuItems(window.form().listMenu(IdFilesList)),
              (std::vector<std::pair<std::wstring, bool>>{{L"添加文件夹…", true},
                                                          {L"导入校验文件…", true},
                                                          {L"与剪贴板中的 MD5 比较\tCtrl+V", true},
                                                          {L"", false},
                                                          {L"复制路径", true},
                                                          {L"打开所在文件夹", true}}));
    EXPECT_EQ(MenuItems(window.form().listMenu(IdResultsList)),
              (std::vector<std::pair<std::wstring, bool>>{{L"复制 MD5\tCtrl+C", true},
                                                          {L"复制为 md5sum 行", true}}));

    const HWND owner = window.form().handle();
    struct {
        int command;
        std::wstring copied;
    } const copies[] = {
        {IdCopyDigestCommand, Result(AbcDigest)},
        // As md5sum writes a name with backslashes: escaped, and the line marked.
        {IdCopyLineCommand, L"\\" + Result(AbcDigest) + L"  " + Escaped(Wide(file))},
        {IdCopyPathCommand, Wide(file)},
    };
    for (const auto& copy : copies) {
        EmptyTheClipboard(owner);
        window.command(copy.command);
        EXPECT_EQ(ClipboardText(owner), copy.copied) << copy.command;
    }
    // Ctrl+C copies the digest in the result list, and only there.
    EmptyTheClipboard(owner);
    window.press('C', true, window.control(IdFilesList));
    EXPECT_EQ(ClipboardText(owner), L"(nothing)");
    window.press('C', true, window.control(IdResultsList));
    EXPECT_EQ(ClipboardText(owner), Result(AbcDigest));

    window.command(IdOpenFolderCommand);
    EXPECT_EQ(window.openedFolders, std::vector<std::string>{folder.path()});
}

TEST(Win32Window, SaveWritesTheResultsFileOrSaysWhyNot) {
    TTempFolder folder;
    const std::string a = folder.write("文件.txt", "abc");
    TWindow window;
    window.add(OneChosen(a));
    window.click(IdSaveButton);  // nothing calculated yet
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].kind, TBoxKind::Warning);
    EXPECT_EQ(window.boxes[0].text, "还有 1 个文件没有校验结果，请先点击“计算”，再保存结果。");
    window.boxes.clear();

    window.calculate();
    const std::string target = folder.path("结果.txt");
    window.saveAnswers.push_back({target, 1});
    window.click(IdSaveButton);
    EXPECT_EQ(ContentsOf(target), Gbk(std::string(AbcDigest) + " --- " + a + "\r\n"));
    EXPECT_TRUE(window.boxes.empty());

    // The check-file filter writes md5sum's lines, named relative to the file's folder.
    const std::string sums = folder.path("SUMS.md5");
    window.saveAnswers.push_back({sums, 2});
    window.click(IdSaveButton);
    EXPECT_NE(ContentsOf(sums).find(std::string(AbcDigest) + "  "), std::string::npos);

    // A folder that is not there: the save fails, with the system's reason.
    const std::string nowhere = folder.path("没有\\结果.txt");
    window.saveAnswers.push_back({nowhere, 1});
    window.click(IdSaveButton);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].kind, TBoxKind::Error);
    EXPECT_EQ(window.boxes[0].text.rfind("无法保存文件", 0), 0u) << window.boxes[0].text;
}

TEST(Win32Window, ANameCodePage936CannotHoldIsNotWrittenToTheResultsFile) {
    TTempFolder folder;
    const std::string name = folder.write("नमस्ते.txt", "abc");
    TWindow window;
    window.add(OneChosen(name));
    window.calculate();
    EXPECT_EQ(window.rows(IdResultsList), std::vector<std::wstring>{Result(AbcDigest)});
    const std::string target = folder.path("结果.txt");
    window.saveAnswers.push_back({target, 1});
    window.click(IdSaveButton);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].kind, TBoxKind::Error);
    EXPECT_EQ(window.boxes[0].text, UnwritableNameText(name) + ".");
    EXPECT_EQ(ContentsOf(target), "(missing)");
}

TEST(Win32Window, APathLongerThan260CharactersIsRead) {
    TTempFolder folder;
    std::string deep;
    for (int i = 0; i < 6; ++i) deep += std::string(50, char('a' + i)) + "\\";
    const std::string path = folder.write(deep + "长路径.txt", "abc");
    ASSERT_GT(path.size(), 300u);
    TWindow window;
    window.add(OneChosen(path));
    EXPECT_EQ(window.rows(IdFilesList), std::vector<std::wstring>{Wide(path)});
    window.calculate();
    EXPECT_EQ(window.rows(IdResultsList), std::vector<std::wstring>{Result(AbcDigest)});
    EXPECT_TRUE(window.boxes.empty());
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

DWORD ExitStatusOf(HANDLE process) {
    if (::WaitForSingleObject(process, 60000) != WAIT_OBJECT_0) return DWORD(-1);
    DWORD status = 0;
    ::GetExitCodeProcess(process, &status);
    return status;
}

#ifdef CHECKMD5_WINDOW_PROGRAM
TEST(Win32Program, PathsOnTheCommandLineAreListedAndClosingTheWindowEndsTheProgram) {
    TTempFolder folder;
    folder.write("a.txt", "abc");
    folder.write("子目录\\b.txt", "hello");
    TProcess program;
    ASSERT_TRUE(Start(CHECKMD5_WINDOW_PROGRAM, "a.txt 子目录", program, nullptr, folder.path()));
    const HWND window = ProgramWindow();
    ASSERT_NE(window, nullptr);
    wchar_t title[128] = L"";
    ::GetWindowTextW(window, title, 128);
    EXPECT_EQ(std::wstring(title), Wide(FixedTexts().windowTitle));
    const HWND files = ::GetDlgItem(window, IdFilesList);
    for (int tries = 0; tries < 200 && ::SendMessageW(files, LB_GETCOUNT, 0, 0) < 2; ++tries) {
        ::Sleep(50);
    }
    EXPECT_EQ(::SendMessageW(files, LB_GETCOUNT, 0, 0), 2);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitStatusOf(program.info.hProcess), 0u);
}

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
    EXPECT_EQ(window.rows(IdFilesList), std::vector<std::wstring>{Wide(folder.path("相对.txt"))});
#ifdef CHECKMD5_CONSOLE_PROGRAM
    // Typed in a console, the companion starts the window program, which hands over in turn.
    handOver(CHECKMD5_CONSOLE_PROGRAM, "b.txt");
    window.pump([&] { return window.rows(IdFilesList).size() == 2; });
    window.added();
    EXPECT_EQ(window.rows(IdFilesList), (std::vector<std::wstring>{Wide(folder.path("相对.txt")),
                                                                   Wide(folder.path("b.txt"))}));
#endif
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
