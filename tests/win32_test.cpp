// The Windows window, driven as a user drives it: buttons clicked with BM_CLICK, files chosen
// through the open dialog's answer, keys through the window's own message loop. What is checked
// is what the user sees: the lists' rows, the bars, the status panels, the boxes, a process that
// ends. The system's dialogs and boxes are answered through the window's seams.
#include <gtest/gtest.h>

#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <commctrl.h>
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
#include "Wording.h"

namespace {

constexpr char EmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";
constexpr char AbcDigest[] = "900150983cd24fb0d6963f7d28e17f72";
constexpr char HelloDigest[] = "5d41402abc4b2a76b9719d911017c592";  // "hello"
constexpr wchar_t WindowClass[] = L"CheckMD5.Window";

std::wstring Wide(const std::string& utf8) {
    std::wstring wide;
    WideFromUtf8(utf8, wide);
    return wide;
}

void Check(bool done, const char* what) {
    if (!done) {
        throw std::runtime_error(std::string(what) + " failed, error " +
                                 std::to_string(::GetLastError()));
    }
}

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// A fresh folder under the system's temporary folder, removed with everything in it. Files are
// made with literal (\\?\) paths, so that long ones need nothing from the program.
class TTempFolder {
public:
    TTempFolder() {
        static int count = 0;
        wchar_t temp[MAX_PATH + 1];
        Check(::GetTempPathW(MAX_PATH + 1, temp) != 0, "GetTempPathW");
        path_ = Utf8FromWide(temp, std::wcslen(temp)) + "checkmd5-win32-" +
                std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(count++);
        Check(::CreateDirectoryW(Literal(path_).c_str(), nullptr), "CreateDirectoryW");
    }
    ~TTempFolder() { RemoveTree(Literal(path_)); }

    static std::wstring Literal(const std::string& path) { return L"\\\\?\\" + Wide(path); }
    const std::string& path() const { return path_; }
    std::string path(const std::string& name) const { return path_ + "\\" + name; }

    std::string write(const std::string& name, const std::string& bytes) const {
        for (std::size_t slash = name.find('\\'); slash != std::string::npos;
             slash = name.find('\\', slash + 1)) {
            ::CreateDirectoryW(Literal(path(name.substr(0, slash))).c_str(), nullptr);
        }
        const HANDLE file = ::CreateFileW(Literal(path(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        Check(file != INVALID_HANDLE_VALUE, "CreateFileW");
        DWORD written = 0;
        const bool done = bytes.empty() ||
                          ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
        Check(done, "WriteFile");
        return path(name);
    }

    // A file of the given size that reads as zeros, made without writing them.
    std::string big(const std::string& name, LONGLONG size) const {
        const HANDLE file = ::CreateFileW(Literal(path(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        Check(file != INVALID_HANDLE_VALUE, "CreateFileW");
        LARGE_INTEGER end;
        end.QuadPart = size;
        DWORD returned = 0;
        ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        const bool done =
            ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
        ::CloseHandle(file);
        Check(done, "SetEndOfFile");
        return path(name);
    }

private:
    std::string path_;
};

std::string ContentsOf(const std::string& path) {
    const HANDLE file = ::CreateFileW(TTempFolder::Literal(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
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

// The window with its dialogs and boxes answered from here.
class TWindow {
public:
    TWindow() : form_(seams()) {}

    TMD5Form& form() { return form_; }
    HWND control(int id) { return form_.control(id); }

    // Messages the window has been sent or posted are handled, as its message loop would, until
    // done() holds (or no message is left, without done).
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
            if (done ? done() : !any) return;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        ADD_FAILURE() << "the window never got there";
    }

    void click(int button) {
        ::SendMessageW(control(button), BM_CLICK, 0, 0);
        pump();
    }
    void add(const std::wstring& answer) {
        openAnswers.push_back(answer);
        click(IdAddButton);
    }
    void calculate() {
        click(IdCalculateButton);
        pump([&] { return !form_.policy().Calculating(); });
        pump();
    }
    void press(WPARAM key) {
        ::PostMessageW(control(IdFilesList), WM_KEYDOWN, key, 1);
        ::PostMessageW(control(IdFilesList), WM_KEYUP, key, 0xC0000001);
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
    std::wstring status(int panel) {
        wchar_t text[512] = L"";
        ::SendMessageW(control(IdStatusBar), SB_GETTEXTW, WPARAM(panel), LPARAM(text));
        return text;
    }
    int bar(int id) { return int(::SendMessageW(control(id), PBM_GETPOS, 0, 0)); }
    bool enabled(int id) { return ::IsWindowEnabled(control(id)) != FALSE; }

    std::deque<std::wstring> openAnswers;  // nothing left: the dialog is cancelled
    std::deque<std::pair<std::string, DWORD>> saveAnswers;
    std::vector<TBox> boxes;
    std::vector<std::string> pages;
    bool closed = false;

private:
    TFormSeams seams() {
        TFormSeams seams;
        seams.showBox = [this](HWND, const TBox& box) { boxes.push_back(box); };
        seams.openDialog = [this](OPENFILENAMEW& dialog) {
            if (openAnswers.empty()) return false;
            const std::wstring answer = openAnswers.front();
            openAnswers.pop_front();
            answer.copy(dialog.lpstrFile, answer.size());
            return true;
        };
        seams.saveDialog = [this](OPENFILENAMEW& dialog) {
            if (saveAnswers.empty()) return false;
            const std::wstring path = Wide(saveAnswers.front().first);
            path.copy(dialog.lpstrFile, path.size());
            dialog.lpstrFile[path.size()] = L'\0';
            dialog.nFilterIndex = saveAnswers.front().second;
            saveAnswers.pop_front();
            return true;
        };
        seams.openWebPage = [this](const std::string& address) { pages.push_back(address); };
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
    const HANDLE held = ::CreateFileW(TTempFolder::Literal(folder.path("下载\\locked.bin")).c_str(),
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
              L"预期：" + Result(AbcDigest) + L"\n实际：" + Result(HelloDigest));
    EXPECT_EQ(window.status(2), L"校验结果：1 个一致，1 个不一致，2 个缺失或无法读取");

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
    ::SendMessageW(window.form().handle(), WM_COMMAND, IdCompareCommand, 0);
    window.pump();
    EXPECT_EQ(window.rows(IdResultsList)[1], L"✓ " + Result(HelloDigest));
    EXPECT_EQ(window.status(2), L"校验结果：1 个一致，0 个不一致，0 个缺失或无法读取");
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

TEST(Win32Window, EscStopsARunAndCloseWaitsForIt) {
    TTempFolder folder;
    const std::string big = folder.big("big.iso", 4LL << 30);
    TWindow window;
    window.add(OneChosen(big));
    window.click(IdCalculateButton);
    ASSERT_TRUE(window.form().policy().Calculating());
    EXPECT_FALSE(window.enabled(IdAddButton));
    EXPECT_FALSE(window.enabled(IdQuitButton));

    ::SendMessageW(window.form().handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(window.form().handle()));
    EXPECT_FALSE(window.closed);

    window.press(VK_ESCAPE);
    window.pump([&] { return !window.form().policy().Calculating(); });
    EXPECT_EQ(window.status(0), L"已停止");
    EXPECT_TRUE(window.rows(IdResultsList).empty());
    EXPECT_TRUE(window.enabled(IdQuitButton));
    EXPECT_TRUE(window.boxes.empty());

    window.click(IdQuitButton);
    EXPECT_TRUE(window.closed);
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
    EXPECT_EQ(window.boxes[0].text.rfind("Cannot save file", 0), 0u) << window.boxes[0].text;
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
           HANDLE output = nullptr) {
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
                            output != nullptr, 0, nullptr, nullptr, &start, &process.info);
}

// The program's window, once some process other than this one shows it.
HWND ProgramWindow() {
    for (int tries = 0; tries < 600; ++tries) {
        HWND found = nullptr;
        while ((found = ::FindWindowExW(nullptr, found, WindowClass, nullptr))) {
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
TEST(Win32Program, ClosingTheWindowEndsTheProgram) {
    TProcess program;
    ASSERT_TRUE(Start(CHECKMD5_WINDOW_PROGRAM, "", program));
    const HWND window = ProgramWindow();
    ASSERT_NE(window, nullptr);
    wchar_t title[128] = L"";
    ::GetWindowTextW(window, title, 128);
    EXPECT_EQ(std::wstring(title), Wide(FixedTexts().windowTitle));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitStatusOf(program.info.hProcess), 0u);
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
    ASSERT_TRUE(Start(CHECKMD5_CONSOLE_PROGRAM, "--check \"" + sums + "\"", check, output));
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
