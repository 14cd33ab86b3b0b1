// The window on Windows, through its policy: paths in one spelling for every way a path is
// written, names compared as Windows compares them, each file listed once however it is named (a
// short name, a hard link, another case), check files whose names use "/" listed as Windows
// paths, and a results file saved whole whatever names it holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CheckFile.h"
#include "PathForm.h"
#include "ResultsFile.h"
#include "WindowPolicy.h"
#include "WindowsTempFolder.h"

namespace {

TEST(WindowsPaths, EveryWayOfWritingAPathHasOneSpelling) {
    const struct {
        const char* written;
        const char* normal;
    } rows[] = {
        {"z:\\data\\check20/file01.bin", "Z:\\data\\check20\\file01.bin"},
        {"C:/a/./b/../c.txt", "C:\\a\\c.txt"},
        {"C:\\a\\\\b", "C:\\a\\b"},
        {"C:\\..\\a", "C:\\a"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"c:\\", "C:\\"},
        {"d:x\\..\\y", "D:y"},
        {"\\\\server\\share\\a\\..\\..\\b", "\\\\server\\share\\b"},
        {"//server/share/x", "\\\\server\\share\\x"},
        {"\\top\\.\\x", "\\top\\x"},
        {"sub/./x", "sub\\x"},
        {"../x", "..\\x"},
        {"a/../../x", "..\\x"},
        {"a/..", "."},
        {"", ""},
        {"same name. ", "same name. "},
        {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"},
        {"//./COM1", "\\\\.\\COM1"},
        {"数据/校验.md5", "数据\\校验.md5"},
    };
    for (const auto& row : rows) EXPECT_EQ(NormalPath(row.written), row.normal) << row.written;
}

TEST(WindowsPaths, NamesAreComparedAsWindowsComparesThem) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } rows[] = {
        {"C:\\Data\\File.BIN", "C:\\DATA\\file.bin", true},
        {"C:\\αβγ\\Ελληνικά.txt", "C:\\ΑΒΓ\\ελληνικά.TXT", true},
        {"C:\\Straße", "C:\\STRASSE", false},
        {"C:\\a", "C:\\b", false},
        {"C:\\a", "C:\\a ", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SamePath(row.a, row.b), row.same) << row.a << " " << row.b;
        // Names the system takes for one have one key, so that a hash finds them together.
        if (row.same) {
            EXPECT_EQ(PathKey(row.a), PathKey(row.b)) << row.a;
        }
    }
}

class TFakeFace : public IWindowFace {
public:
    void showView(const TWindowView& shown) override { view = shown; }
    void rowsChanged(TList, const TRowsChange&) override {}
    void showBox(const TBox& box) override { boxes.push_back(box); }
    void askForFiles(const TFileQuestion&) override {}
    void askForCheckFile(const TFileQuestion&) override {}
    void askForSaveTarget(const TFileQuestion&) override {}
    void setFrameTimer(bool) override {}
    void wake() override {}
    void openWebPage(const std::string&) override {}
    void showFolder(const std::string&) override {}
    std::string clipboardText() override { return {}; }
    void setClipboardText(const std::string&) override {}
    void endProgram() override {}

    TWindowView view;
    std::vector<TBox> boxes;
};

// Frames until the paths are in, as the face's timer gives them.
void AddAndWait(TWindowPolicy& policy, const std::vector<std::string>& paths) {
    policy.addPaths(paths);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (policy.Adding() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        policy.frame();
    }
    ASSERT_FALSE(policy.Adding());
}

std::vector<std::string> Listed(const TWindowPolicy& policy) {
    std::vector<std::string> paths;
    for (const TEntry& entry : policy.session().entries()) paths.push_back(entry.path);
    return paths;
}

std::string ShortPathOf(const std::string& path) {
    std::wstring wide;
    WideFromUtf8(path, wide);
    wchar_t shortPath[MAX_PATH + 1];
    const DWORD length = ::GetShortPathNameW(wide.c_str(), shortPath, MAX_PATH + 1);
    Check(length > 0 && length <= MAX_PATH, "GetShortPathNameW");
    return Utf8FromWide(shortPath, length);
}

TEST(WindowsPolicy, EachFileIsListedOnceHoweverItIsNamed) {
    TTempFolder folder;
    const std::string path = folder.write("数据\\File01.bin", "one");
    const std::string other = folder.write("数据\\other.bin", "two");
    Check(::CreateHardLinkW(Literal(folder.path("数据\\link.bin")).c_str(), Literal(path).c_str(),
                            nullptr),
          "CreateHardLinkW");
    std::string lowerDrive = path;
    lowerDrive[0] = static_cast<char>(std::tolower(lowerDrive[0]));
    std::string upperNames = path;
    std::transform(upperNames.begin(), upperNames.end(), upperNames.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    std::string forward = lowerDrive;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    const std::string dotted = folder.path("数据\\.\\..\\数据\\\\File01.bin");

    TFakeFace face;
    TWindowPolicy policy(face);
    // The first spelling is the one listed, in the normal form.
    AddAndWait(policy, {forward});
    EXPECT_EQ(Listed(policy), std::vector<std::string>{path});

    const struct {
        const char* label;
        std::string path;
    } rows[] = {
        {"as the dialog gives it", path},
        {"forward slashes, the drive in lower case", forward},
        {"the names in upper case", upperNames},
        {"dot and dot-dot", dotted},
        {"the short name", ShortPathOf(path)},
        {"a hard link", folder.path("数据\\link.bin")},
    };
    for (const auto& row : rows) {
        AddAndWait(policy, {row.path, other});
        EXPECT_EQ(Listed(policy), (std::vector<std::string>{path, other})) << row.label;
    }
    // All at once, each after the first taken for the same file.
    std::vector<std::string> all;
    for (const auto& row : rows) all.push_back(row.path);
    TWindowPolicy fresh(face);
    AddAndWait(fresh, all);
    EXPECT_EQ(Listed(fresh), std::vector<std::string>{path});
    EXPECT_EQ(face.view.statusText, "待计算的文件总数:1（5 个重复）");
    EXPECT_TRUE(face.boxes.empty());
}

TEST(WindowsPolicy, ACheckFilesNamesWithSlashesAreListedAsWindowsPaths) {
    TTempFolder folder;
    const std::string file = folder.write("check20\\file01.bin", "a");
    const std::string sums =
        folder.write("check20.md5",
                     "0cc175b9c0f1b6a831c399e269772661  check20/file01.bin\r\n"
                     "0cc175b9c0f1b6a831c399e269772661  ./check20/sub/../FILE01.BIN\r\n"
                     "0cc175b9c0f1b6a831c399e269772661  check20/missing.bin\r\n");
    TFakeFace face;
    TWindowPolicy policy(face);
    AddAndWait(policy, {sums});
    EXPECT_EQ(Listed(policy),
              (std::vector<std::string>{file, folder.path("check20\\missing.bin")}));
    EXPECT_EQ(face.view.statusText, "待计算的文件总数:2");
    // The digest of a file listed already is taken, under whichever name it comes.
    ASSERT_TRUE(policy.session().entries()[0].expected.has_value());
}

// A name beyond the system's code page (Greek under GBK's 936) does not cost the user the save:
// the whole file is written in UTF-8, the third panel says so, and the file reads back.
TEST(WindowsPolicy, ANameBeyondTheCodePageIsSavedInUtf8) {
    ASSERT_EQ(ResultsCodePage(), 936u) << "the tests run as Chinese Windows: LANG=zh_CN.UTF-8";
    TTempFolder folder;
    const struct {
        const char* label;
        std::vector<std::string> names;
        bool inUtf8;
    } rows[] = {
        {"every name in GBK", {"中文.txt", "résumé.txt"}, false},
        {"a Greek name", {"中文.txt", "Ελληνικά.txt"}, true},
        {"a Korean name", {"한국어.txt"}, true},
    };
    for (const auto& row : rows) {
        std::vector<std::string> paths;
        for (const std::string& name : row.names) paths.push_back(folder.write(name, "a"));
        TFakeFace face;
        TWindowPolicy policy(face);
        AddAndWait(policy, paths);
        policy.perform(TCommand::Calculate);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (policy.Calculating() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            policy.frame();
        }
        const std::string saved = folder.path("results.txt");
        policy.saveTargetChosen(saved, 0);
        EXPECT_TRUE(face.boxes.empty()) << row.label;
        // Where the save went, and in UTF-8 why, which the panel shows first.
        const std::string savedTo = "已保存到“" + saved + "”";
        const std::string why = "已保存为 UTF-8：有的文件名无法用 GBK 表示";
        EXPECT_EQ(face.view.figuresText, row.inUtf8 ? why : savedTo) << row.label;
        EXPECT_EQ(face.view.figuresToolTip, row.inUtf8 ? savedTo + "\n" + why : savedTo)
            << row.label;
        std::wstring wide;
        WideFromUtf8(saved, wide);
        const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        char start[3] = {};
        DWORD got = 0;
        ::ReadFile(file, start, sizeof start, &got, nullptr);
        ::CloseHandle(file);
        EXPECT_EQ(std::string(start, got) == "\xEF\xBB\xBF", row.inUtf8) << row.label;

        const TCheckFile read = ReadCheckFile(saved);
        ASSERT_EQ(read.items.size(), paths.size()) << row.label;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(read.items[i].path, paths[i]) << row.label;
            EXPECT_EQ(AnyDigestToText(read.items[i].expected), "0cc175b9c0f1b6a831c399e269772661");
        }
    }
}

}  // namespace
