// The window's behaviour without any toolkit: the policy driven as a face drives it, against a
// fake face that keeps what it is told (the view, its own idea of each list's rows, the boxes
// and the questions), over real files and real runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "CheckFileReader.h"
#include "HandOver.h"
#include "HowToPage.h"
#include "ScratchDir.h"
#include "WindowPolicy.h"

namespace {

constexpr char E[] = "d41d8cd98f00b204e9800998ecf8427e";    // MD5 of no bytes
constexpr char OfA[] = "0cc175b9c0f1b6a831c399e269772661";  // MD5 of "a"
constexpr char OfB[] = "92eb5ffee6ae2fec3ad71c777531578f";  // MD5 of "b"

class TFakeFace : public IWindowFace {
public:
    void showView(const TWindowView& shown) override { view = shown; }
    void rowsChanged(TList list, const TRowsChange& change) override {
        std::size_t& rows = list == TList::Files ? fileRows : resultRows;
        switch (change.kind) {
            case TRowsChange::Appended:
                EXPECT_GT(change.count, rows) << "rows appended to a list that did not grow";
                rows = change.count;
                break;
            case TRowsChange::Removed:
                EXPECT_LE(change.first, change.last);
                EXPECT_LT(change.last, rows) << "rows removed that the face does not have";
                rows -= change.last - change.first + 1;
                break;
            case TRowsChange::Changed:
                ++changedRows;
                if (list == TList::Files) changedFiles.push_back({change.first, change.last});
                break;
            case TRowsChange::Reset: rows = change.count; break;
        }
    }
    void showBox(const TBox& box) override { boxes.push_back(box); }
    void askForFiles(const TFileQuestion& question) override { asked.push_back(question); }
    void askForCheckFile(const TFileQuestion& question) override { asked.push_back(question); }
    void askForSaveTarget(const TFileQuestion& question) override { asked.push_back(question); }
    void setFrameTimer(bool on) override { frameTimer = on; }
    void wake() override { ++wakes; }
    void openWebPage(const std::string& address) override { opened = address; }
    void showFolder(const std::string& folder) override { shownFolder = folder; }
    std::string clipboardText() override { return clipboard; }
    void setClipboardText(const std::string& text) override { clipboard = text; }
    void endProgram() override { ++ended; }

    TWindowView view;
    std::size_t fileRows = 0, resultRows = 0, changedRows = 0;
    std::vector<TRowRange> changedFiles;  // file rows the face was told look different
    std::vector<TBox> boxes;
    std::vector<TFileQuestion> asked;
    bool frameTimer = false;
    std::atomic<int> wakes{0};
    std::string opened;
    std::string shownFolder;
    std::string clipboard;
    int ended = 0;
};

// Settings kept in memory as a real store keeps them: a value asked for as the other kind is not
// there.
using TStoredValues = std::map<std::string, std::variant<std::string, int>, std::less<>>;
class TFakeStore : public ISettingsStore {
public:
    explicit TFakeStore(TStoredValues stored) : values(std::move(stored)) {}
    std::optional<std::string> text(std::string_view name) const override {
        return get<std::string>(name);
    }
    std::optional<int> number(std::string_view name) const override { return get<int>(name); }
    void setText(std::string_view name, const std::string& value) override {
        values[std::string(name)] = value;
    }
    void setNumber(std::string_view name, int value) override { values[std::string(name)] = value; }

    TStoredValues values;

private:
    template <class Kind>
    std::optional<Kind> get(std::string_view name) const {
        const auto found = values.find(name);
        if (found == values.end() || !std::holds_alternative<Kind>(found->second)) return {};
        return std::get<Kind>(found->second);
    }
};

class PolicyTest : public testing::Test {
protected:
    // The face's timer, until the run is over.
    void runToEnd() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (policy.Calculating() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            policy.frame();
        }
        ASSERT_FALSE(policy.Calculating()) << "the run did not end";
    }

    // Frames until the paths are in, as the face's timer gives them.
    void waitForAdding() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (policy.Adding() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            policy.frame();
        }
        ASSERT_FALSE(policy.Adding()) << "the paths did not come in";
        EXPECT_FALSE(face.frameTimer);
    }

    void add(const std::vector<std::string>& paths) {
        policy.perform(TCommand::Add);
        policy.filesChosen(paths);
        waitForAdding();
    }

    // The text put on the clipboard and compared with the selected file, from the list's menu.
    void paste(const std::string& text) {
        face.clipboard = text;
        policy.perform(TCommand::CompareWithClipboard);
    }

    void calculate() {
        policy.perform(TCommand::Calculate);
        runToEnd();
    }

    // The rows as the face would draw them, read through the face's own count of them.
    std::vector<std::string> texts(TList list) const {
        std::vector<std::string> shown;
        const std::size_t rows = list == TList::Files ? face.fileRows : face.resultRows;
        EXPECT_EQ(rows, policy.rowCount(list)) << "the face was not told of every change";
        for (std::size_t i = 0; i < rows; ++i) shown.push_back(policy.row(list, i).text);
        return shown;
    }

    // The six buttons, in the order Add, Delete, Clear, Calculate, Save, Quit.
    std::string buttons() const {
        std::string states;
        for (std::size_t i = 0; i < ButtonCount; ++i) states += face.view.enabled[i] ? '1' : '0';
        return states;
    }

    // A click on one row of a list, as the user makes it (-1: on no row).
    void click(TList list, long row) {
        if (list == TList::Files) {
            policy.NeedCheckFileListClick(TSelection::One(row));
        } else {
            policy.FileResultListClick(TSelection::One(row));
        }
    }

    std::string lastBoxText() const { return face.boxes.empty() ? "" : face.boxes.back().text; }

    TScratchDir dir{"policy_test"};
    TFakeFace face;
    TWindowPolicy policy{face};
};

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// ---- buttons and the first panel through a user's day

TEST_F(PolicyTest, ButtonsAndStatusFollowEachCommand) {
    EXPECT_EQ(policy.view().statusText, "准备就绪");
    EXPECT_EQ(policy.view().figuresText, "欢迎使用云杼 MD5校验工具！");
    const std::string a = dir.file("a", "a"), b = dir.file("b", "b");
    // Buttons in the order Add, Delete, Clear, Calculate, Save, Quit.
    const struct {
        const char* step;
        std::function<void()> act;
        const char* buttons;
        const char* status;
    } steps[] = {
        {"a cancelled dialog on an empty list changes nothing",
         [&] {
             add({});
             face.view = policy.view();
         },
         "100001", "准备就绪"},
        {"add two",
         [&] {
             add({a, b});
         },
         "111111", "待计算的文件总数:2"},
        {"a cancelled dialog still brings the count up to date", [&] { add({}); }, "111111",
         "待计算的文件总数:2"},
        {"the run", [&] { calculate(); }, "111111", "计算完毕"},
        {"clear", [&] { policy.perform(TCommand::Clear); }, "101001", "准备就绪"},
        {"clear again", [&] { policy.perform(TCommand::Clear); }, "101001", "准备就绪"},
        {"add one after clearing", [&] { add({a}); }, "111111", "待计算的文件总数:1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        EXPECT_EQ(buttons(), step.buttons);
        EXPECT_EQ(face.view.statusText, step.status);
    }
    EXPECT_EQ(face.view.currentBar, 0);
    EXPECT_EQ(face.view.allBar, 0);
    EXPECT_TRUE(face.boxes.empty()) << lastBoxText();
}

TEST_F(PolicyTest, ARunShowsEveryResultBesideItsFile) {
    const std::string a = dir.file("a", "a"), empty = dir.file("empty", ""),
                      gone = dir.path("gone"), fifo = dir.path("fifo"), b = dir.file("b", "a");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    add({a, gone, empty, fifo, b});
    policy.perform(TCommand::Calculate);
    EXPECT_EQ(buttons(), "000100") << "only the button that now stops the run";
    EXPECT_EQ(face.view.calculateText, "停止");
    EXPECT_TRUE(face.view.busyCursor);
    EXPECT_TRUE(face.frameTimer);
    EXPECT_EQ(face.view.statusText, "正在计算，请稍候。");
    runToEnd();

    EXPECT_EQ(texts(TList::Results),
              (std::vector<std::string>{OfA, "文件不存在", E, "不是普通文件", OfA}));
    EXPECT_EQ(texts(TList::Files)[1], gone);
    EXPECT_EQ(face.view.currentBar, 100);
    EXPECT_EQ(face.view.allBar, face.view.allBarMaximum);
    EXPECT_EQ(face.view.selectedFiles, TSelection::One(4));
    EXPECT_EQ(face.view.selectedResults, TSelection::One(4));
    EXPECT_FALSE(face.view.busyCursor);
    EXPECT_FALSE(face.frameTimer);
    EXPECT_GE(face.wakes, 1) << "the last worker wakes the face";
    EXPECT_TRUE(face.view.figuresText.starts_with("共 ")) << face.view.figuresText;
    EXPECT_TRUE(face.boxes.empty()) << "missing files and folders are no failures";

    // A second run replaces the results instead of adding to them.
    calculate();
    EXPECT_EQ(texts(TList::Results).size(), 5u);
}

TEST_F(PolicyTest, AnEmptyListRunsToFullBars) {
    // Delete changes no button, so Calculate stays enabled over the emptied list.
    add({dir.file("a", "a")});
    click(TList::Files, 0);
    policy.perform(TCommand::Delete);
    policy.perform(TCommand::Calculate);
    runToEnd();
    EXPECT_EQ(face.view.statusText, "计算完毕");
    EXPECT_EQ(face.view.currentBar, 100);
    EXPECT_EQ(face.view.allBar, 0);
    EXPECT_EQ(face.view.allBarMaximum, 1) << "never a bar with minimum equal to maximum";
    EXPECT_EQ(buttons(), "111111");
}

TEST_F(PolicyTest, AFileThatCannotBeReadIsListedAfterTheRun) {
    const std::string locked = dir.file("locked", "x"), a = dir.file("a", "a");
    const int holder = ::open(locked.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    add({locked, a});
    calculate();
    ::close(holder);
    EXPECT_EQ(texts(TList::Results),
              (std::vector<std::string>{"无法打开：另一个程序正在使用此文件", OfA}));
    ASSERT_EQ(face.boxes.size(), 1u);
    EXPECT_EQ(face.boxes[0].kind, TBoxKind::Error);
    EXPECT_EQ(face.boxes[0].caption, "云杼 MD5校验工具");
    EXPECT_EQ(face.boxes[0].text, "Cannot open file \"" + locked +
                                      "\". 另一个程序正在使用此文件\n共 1 个文件无法读取.");
}

// ---- stopping

// Mostly a hole: read at memory speed, yet far more than one frame's worth.
std::string BigFile(const TScratchDir& dir) {
    const std::string big = dir.file("big", "");
    std::filesystem::resize_file(big, std::uintmax_t{8} << 30);
    return big;
}

TEST_F(PolicyTest, ARunStopsByEscOrByItsButtonAtTheNextFrame) {
    const std::string a = dir.file("a", "a"), big = BigFile(dir), b = dir.file("b", "b");
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "the Stop button" : "Esc");
        face.boxes.clear();
        if (policy.rowCount(TList::Files) == 0) add({a, big, b});
        policy.perform(TCommand::Calculate);
        while (face.view.selectedFiles.current < 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            policy.frame();
        }
        EXPECT_EQ(face.view.calculateText, "停止");
        if (byButton) {
            policy.perform(TCommand::Calculate);
        } else {
            policy.perform(TCommand::Stop);
        }
        policy.frame();
        EXPECT_FALSE(policy.Calculating());
        EXPECT_EQ(face.view.statusText, "已停止");
        EXPECT_EQ(face.view.calculateText, "计算");
        EXPECT_EQ(buttons(), "111111");
        EXPECT_FALSE(face.view.busyCursor);
        EXPECT_FALSE(face.frameTimer);
        // Every file keeps a row beside it; those the run did not come to say so, in grey.
        EXPECT_EQ(texts(TList::Results), (std::vector<std::string>{OfA, "未计算", "未计算"}));
        EXPECT_EQ(policy.row(TList::Results, 2).tone, TRowTone::NotDone);
        EXPECT_LT(face.view.allBar, face.view.allBarMaximum) << "the bar is not full";

        // Save says why it cannot, before any dialog opens.
        const std::size_t asked = face.asked.size();
        policy.perform(TCommand::Save);
        EXPECT_EQ(lastBoxText(), "还有 2 个文件没有校验结果，请先点击“计算”，再保存结果。");
        EXPECT_EQ(face.asked.size(), asked);
    }
}

// ---- the one way in

// A folder as the user points at it: names in byte order in each folder, files and subfolders
// taken together; links to folders not followed (one of them a loop); only regular files.
TEST_F(PolicyTest, AFolderBringsEveryRegularFileBelowIt) {
    const std::string root = dir.path("root");
    for (const char* name :
         {"b.txt", "B.txt", "a/2", "a/1", "a/sub/deep", "c", "\xFF\xFE.bin", "空 格/文件.dat"}) {
        dir.file(std::string("root/") + name, name);
    }
    const std::string outside = dir.file("outside/x", "x");
    std::filesystem::create_symlink(root, root + "/loop");  // the files are made by now
    std::filesystem::create_symlink(dir.path("outside"), root + "/linked folder");
    std::filesystem::create_symlink(outside, root + "/linked file");
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);

    const std::string single = dir.file("single", "s");
    add({single, root, single});
    const std::vector<std::string> expected = {
        single,
        root + "/B.txt",
        root + "/a/1",
        root + "/a/2",
        root + "/a/sub/deep",
        root + "/b.txt",
        root + "/c",
        root + "/linked file",
        root + "/空 格/文件.dat",
        root + "/\\xFF\\xFE.bin",  // shown byte for byte, listed as the file system has it
    };
    EXPECT_EQ(texts(TList::Files), expected);
    EXPECT_EQ(policy.session().entries().back().path, root + "/\xFF\xFE.bin");
    EXPECT_EQ(face.view.statusText, "待计算的文件总数:10（1 个重复）");
    EXPECT_TRUE(face.boxes.empty()) << lastBoxText();

    // Each path is listed once, however often it comes.
    add({root});
    EXPECT_EQ(policy.rowCount(TList::Files), expected.size());
    EXPECT_EQ(face.view.statusText, "待计算的文件总数:10（9 个重复）");
}

// A file named twice is listed once, where the file system says it is one file: a hard link, a
// path through "." and "..". A symbolic link is a name of the user's own making, and listed.
TEST_F(PolicyTest, AFileNamedTwiceIsListedOnce) {
    const std::string a = dir.file("sub/a", "a");
    ASSERT_EQ(::link(a.c_str(), dir.path("hard").c_str()), 0);
    std::filesystem::create_symlink(a, dir.path("soft"));
    const struct {
        const char* label;
        std::string path;
        bool listed;
    } rows[] = {
        {"the same path", a, false},
        {"through dot and dot-dot", dir.path("sub/./../sub/a"), false},
        {"a hard link", dir.path("hard"), false},
        {"a symbolic link", dir.path("soft"), true},
    };
    add({a});
    std::size_t count = 1;
    for (const auto& row : rows) {
        add({row.path});
        if (row.listed) ++count;
        EXPECT_EQ(policy.rowCount(TList::Files), count) << row.label;
    }
    EXPECT_EQ(policy.session().entries()[0].path, a);
}

// Root reads every folder whatever its mode says; the test gives that power up for a while, so
// that a folder can be unreadable for it too.
class TWithoutFileCapabilities {
public:
    TWithoutFileCapabilities() {
        if (::geteuid() != 0) return;
        header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~TWithoutFileCapabilities() {
        if (lowered_) ::syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

TEST_F(PolicyTest, AFolderThatCannotBeReadIsReportedOnce) {
    dir.file("tree/open/a", "a");
    dir.file("tree/shut/b", "b");
    dir.file("tree/z", "z");
    const std::string shut = dir.path("tree/shut");
    ::chmod(shut.c_str(), 0);
    {
        const TWithoutFileCapabilities unprivileged;
        add({dir.path("tree")});
    }
    ::chmod(shut.c_str(), 0700);
    EXPECT_EQ(texts(TList::Files),
              (std::vector<std::string>{dir.path("tree/open/a"), dir.path("tree/z")}));
    ASSERT_EQ(face.boxes.size(), 1u);
    EXPECT_EQ(face.boxes[0].kind, TBoxKind::Warning);
    EXPECT_EQ(face.boxes[0].text,
              "以下文件夹无法读取，其中的文件没有添加：\n“" + shut + "”：拒绝访问\n共 1 个文件夹");
}

// What a file manager hands over: URLs, percent-encoded, CR LF; a name that is not UTF-8 must
// arrive byte for byte, and what is no local file is named instead of added.
TEST_F(PolicyTest, DroppedFilesComeInByTheirBytes) {
    const std::string gbk = dir.file("\xD6\xD0\xCE\xC4 name.txt", "gbk");
    const std::string folder = dir.file("dropped folder/inner", "x");
    const std::string uriList = "# a comment\r\nfile://" + dir.path() +
                                "/%D6%D0%CE%C4%20name.txt\r\nfile://localhost" + dir.path() +
                                "/dropped%20folder\r\nhttp://example.com/a.iso\r\n";
    policy.Dropped(uriList);
    waitForAdding();
    ASSERT_EQ(policy.rowCount(TList::Files), 2u);
    EXPECT_EQ(policy.session().entries()[0].path, gbk);
    EXPECT_EQ(policy.session().entries()[1].path, folder);
    ASSERT_EQ(face.boxes.size(), 1u);
    EXPECT_EQ(face.boxes[0].text, "只能添加本机上的文件，这些没有添加：\nhttp://example.com/a.iso");
}

// Names at the file system's limits: one of 255 bytes and a path of 4,000 are read, and a path
// past the system's limit gets a line that says why it cannot be.
TEST_F(PolicyTest, NamesAtTheLimitsGetAClearResult) {
    const std::string longest = dir.file(std::string(255, 'n'), "a");
    std::string folder = dir.path();
    while (folder.size() < 3800) folder += "/" + std::string(200, 'd');
    std::filesystem::create_directories(folder);
    const std::string deep = folder + "/" + std::string(3999 - folder.size(), 'f');
    ASSERT_EQ(deep.size(), 4000u);
    std::ofstream(deep) << "b";
    const std::string tooDeep = deep + "/" + std::string(200, 'x');
    add({longest, deep, tooDeep});
    calculate();
    EXPECT_EQ(texts(TList::Results), (std::vector<std::string>{OfA, OfB, "无法打开：文件名太长"}));
}

TEST_F(PolicyTest, ACheckFileGivesItsDigestToAFileListedAlready) {
    const std::string a = dir.file("a", "a");
    add({a});
    add({dir.file("sums.md5", std::string(OfA) + "  a\n")});
    EXPECT_EQ(policy.rowCount(TList::Files), 1u);
    calculate();
    EXPECT_EQ(policy.row(TList::Results, 0).tone, TRowTone::Matched);
}

TEST(HandOverTest, PathsGoThroughWholeAndAnythingElseIsRefused) {
    const std::vector<std::string> paths = {"/a", "", "/with\nnewline", "/\xFF\xFE", "相对/路径"};
    const std::string message = HandOverMessage(paths);
    bool malformed = true;
    EXPECT_EQ(PathsFromHandOver(message, malformed), paths);
    EXPECT_FALSE(malformed);
    for (std::size_t cut = 0; cut < message.size(); ++cut) {
        EXPECT_FALSE(PathsFromHandOver(message.substr(0, cut), malformed)) << cut;
        EXPECT_FALSE(malformed) << "a message still arriving is no bad one, cut at " << cut;
    }
    for (const std::string& bad : {std::string("GET / HTTP/1.1\r\n"), message + "x",
                                   std::string("CheckMD5 paths 1\n-1\n")}) {
        EXPECT_FALSE(PathsFromHandOver(bad, malformed));
        EXPECT_TRUE(malformed) << bad;
    }
}

// ---- the two lists

TEST_F(PolicyTest, ASelectionInOneListFollowsInTheOther) {
    std::vector<std::string> paths;
    for (const char* name : {"0", "1", "2"}) paths.push_back(dir.file(name, name));
    add(paths);
    calculate();
    add({dir.file("3", "3"), dir.file("4", "4"), dir.file("5", "5")});
    const struct {
        long clicked;
        long resultSelected;
    } rows[] = {{2, 2}, {3, -1}, {5, -1}, {0, 0}, {-1, -1}};
    for (const auto& row : rows) {
        click(TList::Files, row.clicked);
        EXPECT_EQ(face.view.selectedFiles, TSelection::One(row.clicked));
        EXPECT_EQ(face.view.selectedResults, TSelection::One(row.resultSelected))
            << "file row " << row.clicked;
    }
    click(TList::Results, 1);
    EXPECT_EQ(face.view.selectedFiles, TSelection::One(1));

    // Several rows at once, selected alike in both lists as far as each reaches.
    policy.NeedCheckFileListClick(TSelection::Normalised({{4, 5}, {1, 2}}, 5, 6));
    EXPECT_EQ(face.view.selectedFiles.rows(), (std::vector<std::size_t>{1, 2, 4, 5}));
    EXPECT_EQ(face.view.selectedResults.rows(), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(face.view.selectedResults.current, -1) << "the focused row has no result";
}

TEST_F(PolicyTest, DeleteKeepsTheListsPaired) {
    const std::string a = dir.file("a", "a"), b = dir.file("b", "b"), c = dir.file("c", "c");
    add({a, b, c});
    // Before any run there are no results to keep paired with.
    click(TList::Files, 0);
    policy.perform(TCommand::Delete);
    EXPECT_EQ(texts(TList::Files), (std::vector<std::string>{b, c}));

    calculate();
    click(TList::Files, 0);
    policy.perform(TCommand::Delete);
    EXPECT_EQ(texts(TList::Files), std::vector<std::string>{c});
    EXPECT_EQ(texts(TList::Results), std::vector<std::string>{"4a8a08f09d37b73795649038408b5f33"});
    EXPECT_TRUE(face.view.selectedFiles.empty());
    EXPECT_EQ(buttons(), "111111") << "Delete never changes a button";

    // Files added after the run have no result: nothing is deleted until the next run.
    add({a});
    click(TList::Files, 0);
    policy.perform(TCommand::Delete);
    EXPECT_EQ(texts(TList::Files).size(), 2u);
}

// ---- checking

TEST_F(PolicyTest, ACheckFileGivesEveryFileItsVerdict) {
    dir.file("a", "a");
    dir.file("b", "changed");
    const std::string sums = dir.file("SUMS.md5", "");  // beside the files
    std::ofstream(sums) << OfA << "  a\n" << OfB << "  b\n" << E << "  gone\nnot a line\n";
    add({sums});
    ASSERT_EQ(face.boxes.size(), 1u);
    EXPECT_EQ(face.boxes[0].kind, TBoxKind::Warning);
    EXPECT_EQ(face.boxes[0].text, "SUMS.md5 中有 1 行没有用上：\n第 4 行：无法识别的行");
    EXPECT_EQ(texts(TList::Files),
              (std::vector<std::string>{dir.path("a"), dir.path("b"), dir.path("gone")}));
    EXPECT_EQ(policy.row(TList::Files, 0).toolTip, dir.path("a") + "\n预期 MD5：" + OfA);

    calculate();
    const TRow matched = policy.row(TList::Results, 0), mismatched = policy.row(TList::Results, 1),
               missing = policy.row(TList::Results, 2);
    EXPECT_EQ(matched.text, std::string("✓ ") + OfA);
    EXPECT_EQ(matched.tone, TRowTone::Matched);
    EXPECT_EQ(mismatched.text.substr(0, 4), "✗ ");
    EXPECT_EQ(mismatched.tone, TRowTone::Mismatched);
    EXPECT_EQ(mismatched.toolTip,
              std::string("预期 ") + OfB + "\n实际 " + mismatched.text.substr(4));
    EXPECT_EQ(missing.text, "文件不存在");
    EXPECT_EQ(missing.tone, TRowTone::Unreadable);
    EXPECT_EQ(face.view.figuresText, "一致 1 · 不一致 1 · 缺失或无法读取 1");
    EXPECT_EQ(face.view.figuresToolTip, "校验结果：1 个一致，1 个不一致，1 个缺失或无法读取");
    EXPECT_EQ(lastBoxText(), "3 个文件中，1 个一致，1 个不一致，1 个缺失或无法读取。");
    EXPECT_EQ(face.boxes.back().kind, TBoxKind::Warning);
}

// A folder kept with its check file, a while later: one file changed, two gone (one of them
// empty), one renamed into a subfolder and copied, an empty and a new file added. However the
// folder is checked, its rows, marks and counts are the same, and the check file saved over the
// old one is the list brought up to date, in which the command line's audit finds nothing new.
TEST_F(PolicyTest, AFolderCheckedAgainstItsCheckFileShowsWhatChanged) {
    constexpr char OfC[] = "4a8a08f09d37b73795649038408b5f33";      // MD5 of "c"
    constexpr char OfMoved[] = "11dfd868d93bc2b0e4ce0bee5756f8b1";  // MD5 of "moved"
    constexpr char OfNew[] = "22af645d1859cb5ca6da0c484f1f37ea";    // MD5 of "new"
    const std::string tree = dir.path("tree"), sums = tree + "/SUMS.md5";
    const std::string listed = std::string(OfA) + "  a\n" + OfB + "  b\n" + OfC + "  gone\n" +
                               OfMoved + "  old\n" + E + "  e0\n" + OfA + "  a\n";
    const struct {
        const char* name;
        bool chosen;  // the choice to list a check file's new files is on from the start
        std::function<void()> open;
    } cases[] = {
        {"a check file opened with the choice on", true,
         [&] {
             policy.perform(TCommand::ImportCheckFile);
             policy.checkFileChosen(sums);
             waitForAdding();
         }},
        {"a check file opened, then the choice made", false,
         [&] {
             add({sums});
             EXPECT_EQ(policy.rowCount(TList::Files), 5u);
             policy.perform(TCommand::ListNewFiles);
             EXPECT_TRUE(face.view.checked[std::size_t(TCommand::ListNewFiles)]);
             waitForAdding();
         }},
        {"its folder added", false, [&] { add({tree}); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::filesystem::remove_all(tree);
        for (const auto& [name, bytes] :
             std::vector<std::pair<std::string, std::string>>{{"a", "a"},
                                                              {"b", "changed"},
                                                              {"added", "new"},
                                                              {"e1", ""},
                                                              {"sub/renamed", "moved"},
                                                              {"z-copy", "moved"},
                                                              {"SUMS.md5", listed}}) {
            dir.file("tree/" + name, bytes);
        }
        policy.perform(TCommand::Clear);
        if (face.view.checked[std::size_t(TCommand::ListNewFiles)] != each.chosen) {
            policy.perform(TCommand::ListNewFiles);
        }
        face.boxes.clear();
        each.open();
        const auto at = [&](const std::string& name) { return tree + "/" + name; };
        EXPECT_EQ(texts(TList::Files),
                  (std::vector<std::string>{at("a"), at("b"), at("gone"), at("old"), at("e0"),
                                            "✚ " + at("added"), "✚ " + at("e1"),
                                            "✚ " + at("sub/renamed"), "✚ " + at("z-copy")}));
        const TRow added = policy.row(TList::Files, 5);
        EXPECT_EQ(added.tone, TRowTone::New);
        EXPECT_EQ(added.toolTip, at("added") + "\n校验文件中没有此文件");
        EXPECT_EQ(face.view.figuresText, "已按 SUMS.md5 检查：新文件 4 个");
        EXPECT_TRUE(face.boxes.empty()) << lastBoxText();

        calculate();
        EXPECT_EQ(
            texts(TList::Results),
            (std::vector<std::string>{std::string("✓ ") + OfA,
                                      std::string("✗ ") + "8977dfac2f8e04cb96e66882235f5aba",
                                      "文件不存在", "➜ 已移至 " + at("sub/renamed"), "文件不存在",
                                      std::string("✚ ") + OfNew, std::string("✚ ") + E,
                                      std::string("➜ ") + OfMoved, std::string("✚ ") + OfMoved}));
        const std::vector<TRowTone> tones = {
            TRowTone::Matched, TRowTone::Mismatched, TRowTone::Unreadable,
            TRowTone::Moved,   TRowTone::Unreadable, TRowTone::New,
            TRowTone::New,     TRowTone::Moved,      TRowTone::New};
        for (std::size_t i = 0; i < tones.size(); ++i) {
            EXPECT_EQ(policy.row(TList::Results, i).tone, tones[i]) << i;
        }
        EXPECT_EQ(policy.row(TList::Files, 3).tone, TRowTone::Moved);
        EXPECT_EQ(policy.row(TList::Files, 7).text, "➜ " + at("sub/renamed"));
        EXPECT_EQ(policy.row(TList::Files, 7).toolTip,
                  at("sub/renamed") + "\n由 " + at("old") + " 移来");
        EXPECT_EQ(face.view.figuresText, "一致 1 · 不一致 1 · 缺失 2 · 新 3 · 移动 1");
        EXPECT_EQ(face.view.figuresToolTip,
                  "校验结果：1 个一致，1 个不一致，2 个缺失或无法读取，3 个新文件，1 个已移动");
        EXPECT_EQ(
            lastBoxText(),
            "所列 5 个文件中，1 个一致，1 个不一致，2 个缺失或无法读取，1 个已移动。新文件 3 个。");

        // Saved over the old list: the files that are there, the moved one under its new name,
        // the missing ones kept as the command line's update keeps them.
        policy.saveTargetChosen(sums, 1);
        EXPECT_EQ(ReadWhole(sums), std::string(OfA) + "  a\n" + OfB + "  b\n" + OfC + "  gone\n" +
                                       E + "  e0\n" + OfNew + "  added\n" + E + "  e1\n" + OfMoved +
                                       "  sub/renamed\n" + OfMoved + "  z-copy\n");
        const int status = std::system(("cd '" + tree + "' && " + CHECKMD5_PROGRAM +
                                        " --audit -r SUMS.md5 >../audit.out 2>/dev/null")
                                           .c_str());
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ReadWhole(dir.path("audit.out")),
                  "a: OK\nb: FAILED\nadded: OK\ne1: OK\nsub/renamed: OK\nz-copy: OK\n"
                  "gone: FAILED open or read\ne0: FAILED open or read\n");
    }
}

// The choice to list a check file's new files is kept for the next start.
TEST_F(PolicyTest, TheChoiceToListNewFilesIsKept) {
    auto store = std::make_shared<TFakeStore>(TStoredValues{});
    {
        TFakeFace first;
        TWindowPolicy started(first, {"", "", store});
        EXPECT_FALSE(first.view.checked[std::size_t(TCommand::ListNewFiles)]);
        started.perform(TCommand::ListNewFiles);
        EXPECT_TRUE(first.view.checked[std::size_t(TCommand::ListNewFiles)]);
    }
    EXPECT_EQ(std::get<int>(store->values.at("ListNewFiles")), 1);
    TFakeFace next;
    TWindowPolicy again(next, {"", "", store});
    EXPECT_TRUE(again.view().checked[std::size_t(TCommand::ListNewFiles)]);
    // A damaged value is as good as none.
    store->values["ListNewFiles"] = "yes";
    TWindowPolicy damaged(next, {"", "", store});
    EXPECT_FALSE(damaged.view().checked[std::size_t(TCommand::ListNewFiles)]);
}

TEST_F(PolicyTest, AnUnusableCheckFileIsRefusedWithItsReason) {
    const std::string junk = dir.file("junk.md5", "nothing to see\n");
    add({junk});
    EXPECT_EQ(lastBoxText(), "校验文件“" + junk + "”中没有可用的校验行.");
    EXPECT_EQ(face.boxes.back().kind, TBoxKind::Error);
    EXPECT_EQ(policy.rowCount(TList::Files), 0u);
    EXPECT_EQ(buttons(), "100001");
}

// b2sum's lists, by their name or their tags, are refused as BLAKE2's: their digests are as long
// as SHA-512's, and read so they would call intact files damaged.
TEST_F(PolicyTest, AListOfAnAlgorithmNotCheckedYetIsRefusedWithItsName) {
    if (std::system("xxhsum --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xxhsum";
    dir.file("data 1.bin", "a");
    dir.file("data 3.bin", "c");
    for (const char* list : {"sums.xxh32", "CHECKSUM"}) {
        SCOPED_TRACE(list);
        const std::string path = dir.path(list);
        ASSERT_EQ(std::system(("cd '" + dir.path() + "' && xxhsum -H0 " +
                               (list == std::string("CHECKSUM") ? "--tag " : "") +
                               "'data 1.bin' 'data 3.bin' >" + list + " 2>/dev/null")
                                  .c_str()),
                  0);
        add({path});
        EXPECT_EQ(lastBoxText(), "“" + path + "”：本程序还不支持 XXH32 校验文件.");
        EXPECT_EQ(face.boxes.back().kind, TBoxKind::Error);
        EXPECT_EQ(policy.rowCount(TList::Files), 0u);
    }
}

// The "calculate with" rows are the table's: the common algorithms in the menu, the others in
// its submenu, each in the one word with the algorithm's name; each chooses its algorithm.
TEST_F(PolicyTest, TheMenuRowsComeFromTheTableOfAlgorithms) {
    std::vector<std::string> common, more;
    std::vector<TCommand> commands;
    for (const TMenuRow& row : MenuOf(TControl::NeedCheckFileList)) {
        if (AlgorithmOfCommand(row.command)) {
            common.push_back(MenuTextOf(row));
            commands.push_back(row.command);
        }
        if (row.submenu.empty()) continue;
        EXPECT_EQ(MenuTextOf(row), "更多算法");
        for (const TMenuRow& inner : row.submenu) {
            more.push_back(MenuTextOf(inner));
            commands.push_back(inner.command);
            EXPECT_TRUE(inner.checkable);
        }
    }
    EXPECT_EQ(common,
              (std::vector<std::string>{"用 MD5 计算", "用 SHA-1 计算", "用 SHA-256 计算",
                                        "用 SHA-512 计算", "用 BLAKE3 计算", "用 CRC32 计算"}));
    EXPECT_EQ(more,
              (std::vector<std::string>{"用 SHA-224 计算", "用 SHA-384 计算", "用 SHA3-256 计算",
                                        "用 SHA3-512 计算", "用 SM3 计算", "用 BLAKE2b 计算",
                                        "用 XXH64 计算", "用 XXH3 计算", "用 XXH128 计算"}));
    // Every algorithm the command line's -a takes is offered once.
    for (const TAlgorithmFacts& facts : Algorithms()) {
        SCOPED_TRACE(facts.name);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), CommandFor(facts.algorithm)),
                  facts.cksumName.empty() ? 0 : 1);
    }

    add({dir.file("a", "abc")});
    const struct {
        TAlgorithm algorithm;
        std::string row;
    } cases[] = {
        {TAlgorithm::Blake3,
         "BLAKE3 6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85"},
        {TAlgorithm::Crc32, "CRC32 352441c2"},
        {TAlgorithm::Sm3, "SM3 66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0"},
        {TAlgorithm::Xxh3, "XXH3 78af5f94892f3950"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.row);
        policy.perform(CommandFor(test.algorithm));
        for (const TCommand command : commands) {
            EXPECT_EQ(face.view.checked[std::size_t(command)],
                      command == CommandFor(test.algorithm));
        }
        calculate();
        EXPECT_EQ(texts(TList::Results), std::vector<std::string>{test.row});
    }
}

// A list whose name says only that it is one, and whose lines carry no tag: its 64-digit digests are
// SHA-256's as sha256sum takes them, and a file that does not match is tried with the other
// algorithms of that length; a match shows the algorithm that matched.
TEST_F(PolicyTest, ADigestTakenByItsLengthIsTriedWithTheOthersOfThatLength) {
    dir.file("a", "abc");
    dir.file("b", "changed");
    const std::string blake3OfAbc =
        "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85";
    add({dir.file("list.checksum", blake3OfAbc + "  a\n" + blake3OfAbc + "  b\n")});
    calculate();
    const std::vector<std::string> results = texts(TList::Results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], "✓ BLAKE3 " + blake3OfAbc);
    EXPECT_TRUE(results[1].starts_with("✗ SHA256 ")) << results[1];
    EXPECT_EQ(policy.row(TList::Results, 0).tone, TRowTone::Matched);
    EXPECT_EQ(policy.row(TList::Results, 1).tone, TRowTone::Mismatched);
}

TEST_F(PolicyTest, APastedDigestIsComparedWithTheSelectedFile) {
    const std::string a = dir.file("a", "a");
    add({a});
    calculate();
    const struct {
        std::string clipboard;
        std::string box;      // empty: taken as the expected digest
        std::string verdict;  // the result row's text after it
    } cases[] = {
        {"  " + std::string(OfA) + "\n", "", std::string("✓ ") + OfA},
        {std::string(OfB) + "  a\n", "", std::string("✗ ") + OfA},
        {"", "剪贴板中没有文字", ""},
        {std::string(56, 'a'), "", OfA},
        {std::string(33, 'a'), "剪贴板中是 33 位十六进制数，校验值是 8、16、32、40、56、64、96 或 128 位", ""},
        {"hello", "剪贴板中没有校验值：hello", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.clipboard);
        face.boxes.clear();
        click(TList::Files, 0);
        paste(test.clipboard);
        if (test.box.empty()) {
            EXPECT_TRUE(face.boxes.empty()) << lastBoxText();
            EXPECT_EQ(policy.row(TList::Results, 0).text, test.verdict);
        } else {
            EXPECT_EQ(lastBoxText(), test.box);
            EXPECT_EQ(face.boxes.back().kind, TBoxKind::Information);
        }
    }
    click(TList::Files, -1);
    face.boxes.clear();
    paste(OfA);
    EXPECT_TRUE(face.boxes.empty()) << "nothing selected, nothing compared";
}

// ---- saving

TEST_F(PolicyTest, SaveWritesTheResultsOrSaysWhyNot) {
    const std::string a = dir.file("a b", "a"), gone = dir.path("gone");
    add({a, gone});
    policy.perform(TCommand::Save);
    EXPECT_EQ(lastBoxText(), "还有 2 个文件没有校验结果，请先点击“计算”，再保存结果。");

    calculate();
    face.asked.clear();
    policy.perform(TCommand::Save);
    ASSERT_EQ(face.asked.size(), 1u);
    const TFileQuestion& question = face.asked[0];
    EXPECT_EQ(question.title, "结果另存为");
    EXPECT_TRUE(question.save);
    EXPECT_EQ(question.proposedPath, dir.path("OrlixMD5.txt")) << "beside the first listed file";
    ASSERT_EQ(question.filters.size(), 2u);
    EXPECT_EQ(question.filters[0].description, "文本文件 (*.txt)");
    EXPECT_EQ(question.filters[1].description, "MD5 校验文件 (*.md5)");

    const std::string results = dir.path("results");
    policy.saveTargetChosen(results, 0);
    EXPECT_EQ(ReadWhole(results),
              std::string(OfA) + " --- " + a + "\r\n文件不存在 --- " + gone + "\r\n");
    EXPECT_EQ(face.view.figuresText, "已保存到“" + results + "”");
    const std::string sums = dir.path("sums.md5");
    policy.saveTargetChosen(sums, 1);
    EXPECT_EQ(ReadWhole(sums), std::string(OfA) + "  a b\n");
    EXPECT_EQ(lastBoxText(), "1 个文件没有校验值，没有写入校验文件。");

    policy.perform(TCommand::Save);
    EXPECT_EQ(face.asked.back().proposedPath, sums) << "the dialog offers the last name chosen";

    const std::string nowhere = dir.path("no folder/x.txt");
    policy.saveTargetChosen(nowhere, 0);
    EXPECT_EQ(lastBoxText(), "无法保存文件“" + nowhere + "”：找不到文件.");
    EXPECT_EQ(face.boxes.back().kind, TBoxKind::Error);
}

TEST_F(PolicyTest, ACheckFileSavedAfterACheckKeepsTheExpectedDigests) {
    dir.file("good", "a");
    dir.file("bad", "damaged");
    add({dir.file("list.md5", std::string(OfA) + "  good\n" + OfB + "  bad\n" + E + "  gone\n")});
    calculate();
    const std::string saved = dir.path("again.md5");
    policy.saveTargetChosen(saved, 1);
    EXPECT_EQ(ReadWhole(saved), std::string(OfA) + "  good\n" + OfB + "  bad\n" + E + "  gone\n");
    EXPECT_EQ(face.boxes.back().kind, TBoxKind::Warning);
    EXPECT_EQ(lastBoxText(),
              "1 个文件与预期的校验值不一致：校验文件中写入的是预期的值，不是这些文件现在的值。");
}

struct TPrinted {
    int status = -1;
    std::string out, err;
};

// The program's command line, run as a script runs it.
TPrinted RunProgram(const TScratchDir& dir, const std::string& arguments) {
    const std::string out = dir.path("program.out"), err = dir.path("program.err");
    const int raw = std::system(
        (std::string(CHECKMD5_PROGRAM) + " " + arguments + " >'" + out + "' 2>'" + err + "'")
            .c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWhole(out), ReadWhole(err)};
}

// A results file saved after a check never passes a file that failed it: the command line,
// checking it later, fails the altered file and misses the missing one, as the window did.
TEST_F(PolicyTest, AResultsFileSavedAfterACheckFailsWhatFailed) {
    const std::string good = dir.file("data 1.bin", "a"), altered = dir.file("data 2.bin", "b"),
                      gone = dir.path("data 3.bin");
    add({dir.file("SUMS.md5", std::string(OfA) + "  data 1.bin\n" + OfA + "  data 2.bin\n" + OfA +
                                  "  data 3.bin\n")});
    calculate();
    const std::string results = dir.path("results.txt");
    policy.saveTargetChosen(results, 0);
    EXPECT_EQ(ReadWhole(results), std::string(OfA) + " --- " + good + "\r\n" + OfA + " --- " +
                                      altered + "\r\n" + OfA + " --- " + gone + "\r\n");
    EXPECT_EQ(face.boxes.back().kind, TBoxKind::Warning);
    EXPECT_EQ(lastBoxText(),
              "2 个文件没有通过校验：结果文件中为它们写入的是预期的校验值，不是这些文件现在的值。");

    const TPrinted checked = RunProgram(dir, "-c '" + results + "'");
    EXPECT_EQ(checked.out,
              good + ": OK\n" + altered + ": FAILED\n" + gone + ": FAILED open or read\n");
    EXPECT_EQ(checked.err, "CheckMD5: '" + gone +
                               "': No such file or directory\n"
                               "CheckMD5: WARNING: 1 listed file could not be read\n"
                               "CheckMD5: WARNING: 1 computed checksum did NOT match\n");
    EXPECT_EQ(checked.status, 1);
}

// ---- algorithms other than MD5

constexpr char Sha256OfA[] = "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb";
constexpr char Sha1OfA[] = "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8";
constexpr char Sha512OfA[] =
    "1f40fc92da241694750979ee6cf582f2d5d7d28e18335de05abc54d0560e0f53"
    "02860c652bf08d560252aa5e74210546f369fbbbce8c12cfc7957b2652fe9a75";

// The check files download pages publish: each line checked with its own algorithm, the rows
// tagged with it, MD5's rows as they always were.
TEST_F(PolicyTest, ACheckFileOfAnyAlgorithmIsCheckedWithIt) {
    dir.file("a", "a");
    dir.file("b", "b");
    const struct {
        const char* name;
        std::string lines;
        std::vector<std::string> results;
    } cases[] = {
        {"SHA256SUMS",
         std::string(Sha256OfA) + "  a\n" + Sha256OfA + " *b\n",
         {std::string("✓ SHA256 ") + Sha256OfA,
          "✗ SHA256 3e23e8160039594a33894f6564e1b1348bbd7a0088d42c4acb73eeaed59c009d"}},
        {"Fedora-Workstation-41-x86_64-CHECKSUM",
         "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n# a: 1 bytes\nSHA512 (a) = " +
             std::string(Sha512OfA) + "\nSHA1 (b) = " + Sha1OfA +
             "\n-----BEGIN PGP SIGNATURE-----\n\niQIzBAEBCAAdFiEE\n=kX3q\n"
             "-----END PGP SIGNATURE-----\n",
         {std::string("✓ SHA512 ") + Sha512OfA, "✗ SHA1 e9d71f5ee7c92d6dc9e92ffdad17b8bd49418f98"}},
        {"list.md5", std::string(OfA) + "  a\n", {std::string("✓ ") + OfA}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        policy.perform(TCommand::Clear);
        face.boxes.clear();
        add({dir.file(test.name, test.lines)});
        EXPECT_TRUE(face.boxes.empty()) << "a signature around the list is no bad line";
        calculate();
        EXPECT_EQ(texts(TList::Results), test.results);
    }
    EXPECT_EQ(policy.row(TList::Files, 0).toolTip, dir.path("a") + "\n预期 MD5：" + OfA);
    EXPECT_EQ(policy.row(TList::Results, 0).toolTip, std::string("预期 ") + OfA + "\n实际 " + OfA);
}

// The menu's algorithm for files without an expected digest, remembered until the window
// closes; files with one keep theirs.
TEST_F(PolicyTest, TheMenuChoosesTheAlgorithmOfFilesWithoutAnExpectedDigest) {
    const auto checked = [&] {
        std::string marks;
        for (const TCommand command :
             {CommandFor(TAlgorithm::Md5), CommandFor(TAlgorithm::Sha1),
              CommandFor(TAlgorithm::Sha256), CommandFor(TAlgorithm::Sha512)}) {
            marks += face.view.checked[std::size_t(command)] ? '1' : '0';
            EXPECT_TRUE(face.view.enabled[std::size_t(command)]);
        }
        return marks;
    };
    const std::string a = dir.file("a", "a");
    add({dir.file("SHA256SUMS", std::string(Sha256OfA) + "  b\n"), a});
    dir.file("b", "a");
    EXPECT_EQ(checked(), "1000");
    const struct {
        TCommand command;
        std::string marks, digestOfA;
    } cases[] = {
        {CommandFor(TAlgorithm::Sha1), "0100", std::string("SHA1 ") + Sha1OfA},
        {CommandFor(TAlgorithm::Sha512), "0001", std::string("SHA512 ") + Sha512OfA},
        {CommandFor(TAlgorithm::Md5), "1000", OfA},
    };
    for (const auto& test : cases) {
        policy.perform(test.command);
        EXPECT_EQ(checked(), test.marks);
        calculate();
        EXPECT_EQ(texts(TList::Results),
                  (std::vector<std::string>{std::string("✓ SHA256 ") + Sha256OfA, test.digestOfA}));
    }
    policy.perform(CommandFor(TAlgorithm::Sha256));
    policy.perform(TCommand::Calculate);
    EXPECT_FALSE(policy.enabled(CommandFor(TAlgorithm::Md5))) << "a run keeps the algorithm it has";
    runToEnd();
    EXPECT_EQ(policy.row(TList::Results, 1).text, std::string("SHA256 ") + Sha256OfA);

    // Copied as each digest's tool writes it; the bare digest without its tag.
    policy.FileResultListClick(TSelection::Normalised({{0, 1}}, 0, 2));
    EXPECT_EQ(policy.copyText(TCopy::Digest), std::string(Sha256OfA) + "\n" + Sha256OfA);
    EXPECT_EQ(policy.copyText(TCopy::ChecksumLine),
              std::string(Sha256OfA) + "  " + dir.path("b") + "\n" + Sha256OfA + "  " + a);
}

// A pasted digest brings its algorithm: one of another algorithm than the file's result waits
// for the next run, which digests the file with it.
TEST_F(PolicyTest, APastedDigestOfAnyAlgorithmIsComparedOnceDigestedWithIt) {
    const std::string a = dir.file("a", "a");
    add({a});
    calculate();
    click(TList::Files, 0);
    paste(std::string("  ") + Sha256OfA + "\n");
    EXPECT_TRUE(face.boxes.empty()) << lastBoxText();
    EXPECT_EQ(face.view.figuresText, "已设定“a”的预期 SHA-256，计算后即可比较");
    EXPECT_EQ(policy.row(TList::Files, 0).tone, TRowTone::Awaiting);
    EXPECT_EQ(policy.row(TList::Results, 0).text, OfA);
    calculate();
    EXPECT_EQ(policy.row(TList::Results, 0).text, std::string("✓ SHA256 ") + Sha256OfA);
    click(TList::Files, 0);
    paste(std::string("SHA512 (a) = ") + Sha512OfA);
    EXPECT_EQ(face.view.figuresText, "已用剪贴板中的值替换“a”原有的预期 SHA-256");
    calculate();
    EXPECT_EQ(policy.row(TList::Results, 0).text, std::string("✓ SHA512 ") + Sha512OfA);
}

// Save: the results file holds each digest as it is; the check file is its algorithm's tool's
// file, or tagged lines when the digests are of several.
TEST_F(PolicyTest, SaveWritesEachAlgorithmsCheckFile) {
    const std::string a = dir.file("a", "a");
    const struct {
        std::vector<TCommand> runs;  // the algorithms chosen, a run each, the last one kept
        bool withMd5List;            // a check file of MD5 added too
        const char* digestOfA;
        std::string proposed;  // the save dialog's first name
        std::string filter, checkFile;
    } cases[] = {
        {{CommandFor(TAlgorithm::Sha256)},
         false,
         Sha256OfA,
         "OrlixSHA256.txt",
         "SHA-256 校验文件 (*.sha256)",
         std::string(Sha256OfA) + "  a\n"},
        // The name the dialog gave last time follows what the digests are of now.
        {{CommandFor(TAlgorithm::Sha1)},
         true,
         Sha1OfA,
         "OrlixChecksums.txt",
         "多种算法的校验文件 (*.checksum)",
         std::string("SHA1 (a) = ") + Sha1OfA + "\nMD5 (b) = " + OfA + "\n"},
        {{CommandFor(TAlgorithm::Sha512)},
         false,
         Sha512OfA,
         "OrlixSHA512.txt",
         "SHA-512 校验文件 (*.sha512)",
         std::string(Sha512OfA) + "  a\n"},
    };
    dir.file("b", "a");
    for (const auto& test : cases) {
        policy.perform(TCommand::Clear);
        add({a});
        if (test.withMd5List) add({dir.file("list.md5", std::string(OfA) + "  b\n")});
        for (const TCommand command : test.runs) policy.perform(command);
        calculate();
        face.asked.clear();
        policy.perform(TCommand::Save);
        ASSERT_EQ(face.asked.size(), 1u);
        EXPECT_EQ(face.asked[0].proposedPath, dir.path(test.proposed));
        EXPECT_EQ(face.asked[0].filters.at(1).description, test.filter);
        const std::string extension = face.asked[0].filters.at(1).extension;
        EXPECT_EQ(policy.saveNameForFilter(dir.path("x.txt"), 1), dir.path("x." + extension));
        EXPECT_EQ(policy.saveNameForFilter(dir.path(test.proposed), 1),
                  dir.path(test.proposed.substr(0, test.proposed.find('.') + 1) + extension));

        const std::string saved = dir.path("saved." + extension);
        policy.saveTargetChosen(saved, 1);
        EXPECT_EQ(ReadWhole(saved), test.checkFile);
        add({saved});  // read back as a check file, by its name
        EXPECT_EQ(policy.session().entries().size(), test.withMd5List ? 2u : 1u);

        const std::string results = face.asked[0].proposedPath;
        policy.saveTargetChosen(results, 0);
        EXPECT_NE(ReadWhole(results).find(test.digestOfA), std::string::npos);
        EXPECT_EQ(ReadWhole(results).find("SHA"), std::string::npos) << "no tag in the results";
    }
}

TEST_F(PolicyTest, TheMenusCopyWhatIsSelected) {
    const std::string plain = dir.file("plain", "a"), odd = dir.file("back\\slash", "a");
    add({plain, odd, dir.path("gone")});
    EXPECT_EQ(policy.copyText(TCopy::Path), "") << "nothing selected";
    calculate();
    const struct {
        long row;
        TCopy what;
        std::string text;
    } cases[] = {
        {0, TCopy::Digest, OfA},
        {0, TCopy::ChecksumLine, std::string(OfA) + "  " + plain},
        {0, TCopy::Path, plain},
        {1, TCopy::ChecksumLine, std::string(1, '\\') + OfA + "  " + dir.path("back\\\\slash")},
        {2, TCopy::Digest, ""},  // a missing file has no digest to copy
    };
    for (const auto& test : cases) {
        click(TList::Results, test.row);
        EXPECT_EQ(policy.copyText(test.what), test.text) << test.row;
    }
    // Several rows: a line each, in list order; rows without a digest have none to copy.
    policy.FileResultListClick(TSelection::Normalised({{0, 2}}, 0, 3));
    EXPECT_EQ(policy.copyText(TCopy::Digest), std::string(OfA) + "\n" + OfA);
    EXPECT_EQ(policy.copyText(TCopy::Path), plain + "\n" + odd + "\n" + dir.path("gone"));
    // The menus give the same through the face's clipboard, and show the folder.
    policy.perform(TCommand::CopyDigest);
    EXPECT_EQ(face.clipboard, std::string(OfA) + "\n" + OfA);
    policy.perform(TCommand::OpenFolder);
    EXPECT_EQ(face.shownFolder, dir.path());
}

// ---- the window itself

// Where the package puts the page (share/ beside bin/) and where Windows and the build put it
// (guide/ beside the program); the desktop's language first, its nearest kin if that is missing.
TEST_F(PolicyTest, TheLogoOpensTheHowToPageOrAHomePage) {
    const std::string program = dir.path("prefix/bin");
    std::filesystem::create_directories(program);
    const std::string shared = dir.path("prefix/share/checkmd5/guide");
    const struct {
        const char* step;
        std::vector<std::string> pages;
        TLanguage language;
        std::string homePage;
        std::string opened;
    } cases[] = {
        {"nothing installed", {}, TLanguage::zh_CN, "", ""},
        {"installed",
         {"prefix/share/checkmd5/guide/index.zh_CN.html"},
         TLanguage::zh_CN,
         "",
         "file://" + program + "/../share/checkmd5/guide/index.zh_CN.html"},
        {"beside the program, English only",
         {"prefix/bin/guide/index.en.html"},
         TLanguage::zh_CN,
         "",
         "file://" + program + "/guide/index.en.html"},
        {"Traditional Chinese wanted, Simplified nearer than English",
         {"prefix/bin/guide/index.en.html", "prefix/bin/guide/index.zh_CN.html"},
         TLanguage::zh_TW,
         "",
         "file://" + program + "/guide/index.zh_CN.html"},
        {"a home page set",
         {"prefix/bin/guide/index.en.html"},
         TLanguage::en,
         "https://www.orlix.example/",
         "https://www.orlix.example/"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.step);
        std::filesystem::remove_all(dir.path("prefix/share"));
        std::filesystem::remove_all(program + "/guide");
        for (const std::string& page : test.pages) dir.file(page, "<html></html>");
        SetLanguage(test.language);
        TFakeFace logoFace;
        TWindowPolicy withProgram(logoFace, {program, test.homePage, nullptr});
        withProgram.perform(TCommand::OpenHowTo);
        EXPECT_EQ(logoFace.opened, test.opened);
        SetLanguage(TLanguage::zh_CN);
    }
    // The Linux window, installed in its own folder below libexec.
    const std::string window = dir.path("prefix/libexec/checkmd5");
    std::filesystem::create_directories(window);
    dir.file("prefix/share/checkmd5/guide/index.en.html", "<html></html>");
    SetLanguage(TLanguage::en);
    TFakeFace windowFace;
    TWindowPolicy installedWindow(windowFace, {window, "", nullptr});
    installedWindow.perform(TCommand::OpenHowTo);
    EXPECT_EQ(windowFace.opened, "file://" + window + "/../../share/checkmd5/guide/index.en.html");
    SetLanguage(TLanguage::zh_CN);
    EXPECT_EQ(FileUrlOf("/a b/中/c#d"), "file:///a%20b/%E4%B8%AD/c%23d");
    EXPECT_EQ(FileUrlOf("C:\\Program Files\\x.html"), "file:///C:/Program%20Files/x.html");
}

// Closing in the middle of a run asks; once the user says yes, the run stops and the program
// ends as soon as it is over, with none of the run's boxes.
TEST_F(PolicyTest, ClosingDuringARunAsksAndEndsOnceTheRunIsOver) {
    add({BigFile(dir)});
    policy.perform(TCommand::Calculate);
    policy.FormClose();
    ASSERT_EQ(face.boxes.size(), 1u);
    EXPECT_EQ(face.boxes[0].kind, TBoxKind::Question);
    EXPECT_EQ(face.boxes[0].text, "正在计算，要停止并退出吗？");
    policy.FormClose();
    EXPECT_EQ(face.boxes.size(), 1u) << "one question at a time";
    policy.questionAnswered(false);
    policy.frame();
    EXPECT_TRUE(policy.Calculating()) << "no: the run goes on";
    EXPECT_EQ(face.ended, 0);

    policy.perform(TCommand::Close);  // Ctrl+Q, which the disabled Quit button does not hold back
    ASSERT_EQ(face.boxes.size(), 2u);
    policy.questionAnswered(true);
    EXPECT_EQ(face.ended, 0) << "not before the run is over";
    policy.frame();
    EXPECT_FALSE(policy.Calculating());
    EXPECT_EQ(face.ended, 1);
    EXPECT_EQ(face.boxes.size(), 2u) << lastBoxText();
    EXPECT_FALSE(face.frameTimer);
}

// The run ends while the close question is up: the program ends, as the user asked by closing,
// without waiting for an answer that no longer matters, and with none of the run's boxes.
TEST_F(PolicyTest, ARunEndingUnderTheCloseQuestionEndsTheProgram) {
    add({dir.file("a", "a")});
    policy.perform(TCommand::Calculate);
    policy.FormClose();
    ASSERT_EQ(face.boxes.size(), 1u);
    EXPECT_EQ(face.boxes[0].text, "正在计算，要停止并退出吗？");
    runToEnd();
    EXPECT_EQ(face.ended, 1);
    EXPECT_EQ(face.boxes.size(), 1u) << lastBoxText();
    policy.questionAnswered(false);  // the box's answer, should it come all the same
    EXPECT_EQ(face.ended, 1);
}

TEST_F(PolicyTest, EachWayOfClosingEndsAnIdleWindowAndTheSessionsEndStopsARun) {
    const struct {
        const char* way;
        std::function<void(TWindowPolicy&)> close;
    } ways[] = {
        {"the Quit button", [](TWindowPolicy& closing) { closing.perform(TCommand::Quit); }},
        {"the title bar", [](TWindowPolicy& closing) { closing.FormClose(); }},
        {"Ctrl+Q", [](TWindowPolicy& closing) { closing.perform(TCommand::Close); }},
        {"the session's end", [](TWindowPolicy& closing) { closing.SessionEnding(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        TFakeFace closingFace;
        TWindowPolicy closing(closingFace);
        way.close(closing);
        EXPECT_EQ(closingFace.ended, 1);
        closing.FormClose();
        EXPECT_EQ(closingFace.ended, 1) << "the face is asked once";
    }

    add({BigFile(dir)});
    policy.perform(TCommand::Calculate);
    policy.SessionEnding();
    EXPECT_TRUE(face.boxes.empty()) << "nobody is left to answer: " << lastBoxText();
    policy.frame();
    EXPECT_FALSE(policy.Calculating());
    EXPECT_EQ(face.ended, 1);
}

// ---- what a new user ran into

TEST_F(PolicyTest, TheVerdictCountsFollowDeletes) {
    dir.file("a", "a");
    dir.file("b", "b");
    add({dir.file("sums.md5", std::string(OfA) + "  a\n" + OfA + "  b\n")});
    calculate();
    EXPECT_EQ(face.view.figuresText, "一致 1 · 不一致 1 · 缺失或无法读取 0");
    click(TList::Results, 1);
    policy.perform(TCommand::Delete);
    EXPECT_EQ(face.view.figuresText, "一致 1 · 不一致 0 · 缺失或无法读取 0");
    EXPECT_EQ(face.view.figuresToolTip, "校验结果：1 个一致，0 个不一致，0 个缺失或无法读取");
    click(TList::Results, 0);
    policy.perform(TCommand::Delete);
    EXPECT_EQ(face.view.figuresText, "欢迎使用云杼 MD5校验工具！") << "nothing left to count";
}

TEST_F(PolicyTest, APasteSaysWhatItDidAndMarksTheRowAtOnce) {
    dir.file("a", "a");
    const std::string c = dir.file("c", "a");
    add({dir.file("sums.md5", std::string(OfA) + "  a\n")});
    add({c});
    EXPECT_EQ(policy.row(TList::Files, 0).tone, TRowTone::Awaiting) << "a digest to compare with";
    EXPECT_EQ(policy.row(TList::Files, 1).tone, TRowTone::Plain);

    click(TList::Files, 1);
    face.clipboard = OfB;
    policy.perform(TCommand::CompareWithClipboard);  // Ctrl+V
    EXPECT_EQ(face.view.figuresText, "已设定“c”的预期 MD5，计算后即可比较");
    EXPECT_EQ(policy.row(TList::Files, 1).tone, TRowTone::Awaiting);
    EXPECT_TRUE(face.boxes.empty()) << lastBoxText();
    paste(OfA);  // the user's own digest, corrected
    EXPECT_EQ(face.view.figuresText, "已用剪贴板中的值替换“c”原有的预期 MD5");
    EXPECT_NE(policy.row(TList::Files, 1).toolTip.find(OfA), std::string::npos);

    face.changedFiles.clear();
    calculate();
    EXPECT_EQ(policy.row(TList::Files, 0).tone, TRowTone::Plain);
    // The face heard so, to draw the two rows again.
    for (const std::size_t row : {0u, 1u}) {
        EXPECT_TRUE(std::any_of(
            face.changedFiles.begin(), face.changedFiles.end(),
            [&](const TRowRange& range) { return range.first <= row && row <= range.last; }))
            << row;
    }
    EXPECT_EQ(policy.row(TList::Results, 0).tone, TRowTone::Matched);
    EXPECT_EQ(policy.row(TList::Results, 1).tone, TRowTone::Matched);
}

// A digest from a check file is the published one: a paste on its row is compared with the file
// (once digested with the pasted algorithm) or with it, and never takes its place.
TEST_F(PolicyTest, APasteOnAPublishedDigestIsOnlyComparedWithIt) {
    const std::string a = dir.file("a", "a");
    add({dir.file("sums.md5", std::string(OfA) + "  a\n")});
    const struct {
        bool calculated;
        std::string clipboard;
        std::string answer;
        std::string pasted;  // as the tooltip shows it
    } cases[] = {
        {false, OfA, "剪贴板中的值与校验文件中的相同", OfA},
        {false, OfB, "剪贴板中的值与校验文件中的不同", OfB},
        {false, Sha256OfA, "剪贴板中是 SHA-256 值，预期是 MD5", std::string("SHA256 ") + Sha256OfA},
        {true, std::string(OfA) + "\n", "✓ 与剪贴板中的值一致", OfA},
        {true, OfB, "✗ 与剪贴板中的值不一致", OfB},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.clipboard);
        if (test.calculated && policy.session().resultCount() == 0) calculate();
        face.boxes.clear();
        click(TList::Files, 0);
        face.clipboard = test.clipboard;
        policy.perform(TCommand::CompareWithClipboard);
        EXPECT_EQ(face.view.figuresText, test.answer);
        EXPECT_EQ(face.view.figuresToolTip, "“a”：" + test.answer + "\n剪贴板：" + test.pasted +
                                                "\n校验文件中的预期值没有改动");
        EXPECT_EQ(policy.row(TList::Files, 0).toolTip, a + "\n预期 MD5：" + OfA);
        EXPECT_TRUE(face.boxes.empty()) << lastBoxText();
    }
    EXPECT_EQ(policy.row(TList::Results, 0).text, std::string("✓ ") + OfA);
}

TEST_F(PolicyTest, AFolderIsWalkedWhateverItsName) {
    const std::string inside = dir.file("set.md5/file.iso", "a");
    add({dir.path("set.md5")});
    EXPECT_TRUE(face.boxes.empty()) << lastBoxText();
    EXPECT_EQ(texts(TList::Files), std::vector<std::string>{inside});
}

TEST_F(PolicyTest, TheSaveDialogsNameTakesTheChosenTypesExtension) {
    const struct {
        const char* name;
        std::size_t filter;
        const char* becomes;
    } cases[] = {
        {"/x/OrlixMD5.txt", 1, "/x/OrlixMD5.md5"},
        {"/x/OrlixMD5.md5", 0, "/x/OrlixMD5.txt"},
        {"/x/OrlixMD5.txt", 0, "/x/OrlixMD5.txt"},
        {"/x/notes", 1, "/x/notes"},  // typed without an extension: used as typed
        {"/x/a.tar.gz", 1, "/x/a.tar.gz"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(policy.saveNameForFilter(test.name, test.filter), test.becomes) << test.name;
    }
}

// What the window remembers comes back at the next start: the algorithm, the folders the open and
// save dialogs were in, the window's place. What is damaged or foreign is as good as missing.
TEST_F(PolicyTest, WhatTheWindowRemembersComesBackAtTheNextStart) {
    const std::string a = dir.file("files/a", "a"), files = dir.path("files");
    const std::string saved = FolderOf(dir.file("saved/x", ""));
    const std::string plain = dir.file("plain", "x");
    // The frames of a run or an add, until it is over.
    const auto settle = [](TWindowPolicy& started) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((started.Calculating() || started.Adding()) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            started.frame();
        }
    };
    const TStoredValues kept = {{"Algorithm", "SHA256"}, {"AddFolder", files},
                                {"SaveFolder", saved},   {"WindowLeft", 10},
                                {"WindowTop", -20},      {"WindowWidth", 900},
                                {"WindowHeight", 600},   {"WindowMaximised", 1}};
    const auto keptBut = [&](const TStoredValues& changed) {
        TStoredValues values = kept;
        for (const auto& [name, value] : changed) values[name] = value;
        return values;
    };
    const TWindowPlace place{10, -20, 900, 600, true};
    const struct {
        const char* name;
        TStoredValues stored;
        std::function<void(TWindowPolicy&)> firstStart;  // over the same store, before
        TAlgorithm algorithm;
        std::string openProposed;  // the open dialog's proposal
        std::string saveFolder;    // where the save dialog proposes to save
        std::optional<TWindowPlace> place;
    } cases[] = {
        {"nothing kept", {}, {}, TAlgorithm::Md5, "", files, {}},
        {"everything kept", kept, {}, TAlgorithm::Sha256, files + "/", saved, place},
        {"kept by a first start",
         {},
         [&](TWindowPolicy& first) {
             first.perform(CommandFor(TAlgorithm::Sha512));
             first.perform(TCommand::Add);
             first.filesChosen({a});
             settle(first);
             first.perform(TCommand::Calculate);
             settle(first);
             first.perform(TCommand::Save);
             first.saveTargetChosen(saved + "/out.sha512", 1);
             first.windowPlaced({-1200, 30, 1000, 700, false});
             first.windowPlaced({-1100, 40, 1001, 701, false});
             first.FormClose();
         },
         TAlgorithm::Sha512,
         files + "/",
         saved,
         TWindowPlace{-1100, 40, 1001, 701, false}},
        {"a first start that chose nothing",
         {},
         [](TWindowPolicy& first) { first.FormClose(); },
         TAlgorithm::Md5,
         "",
         files,
         {}},
        {"an algorithm there is not",
         keptBut({{"Algorithm", "WHIRLPOOL"}}),
         {},
         TAlgorithm::Md5,
         files + "/",
         saved,
         place},
        {"an algorithm as a number",
         keptBut({{"Algorithm", 2}}),
         {},
         TAlgorithm::Md5,
         files + "/",
         saved,
         place},
        {"folders by relative names",
         keptBut({{"AddFolder", "files"}, {"SaveFolder", "saved"}}),
         {},
         TAlgorithm::Sha256,
         "",
         files,
         place},
        {"a file for a folder",
         keptBut({{"AddFolder", plain}, {"SaveFolder", plain}}),
         {},
         TAlgorithm::Sha256,
         "",
         files,
         place},
        {"a folder that went, a folder as a number",
         keptBut({{"AddFolder", dir.path("gone")}, {"SaveFolder", 7}}),
         {},
         TAlgorithm::Sha256,
         "",
         files,
         place},
        {"a window narrower than its first size",
         keptBut({{"WindowWidth", 300}}),
         {},
         TAlgorithm::Sha256,
         files + "/",
         saved,
         {}},
        {"a place as text",
         keptBut({{"WindowLeft", "10"}}),
         {},
         TAlgorithm::Sha256,
         files + "/",
         saved,
         {}},
        {"a place beyond any desktop",
         keptBut({{"WindowTop", 1 << 20}}),
         {},
         TAlgorithm::Sha256,
         files + "/",
         saved,
         {}},
        {"maximised neither yes nor no",
         keptBut({{"WindowMaximised", 2}}),
         {},
         TAlgorithm::Sha256,
         files + "/",
         saved,
         TWindowPlace{10, -20, 900, 600, false}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto store = std::make_shared<TFakeStore>(test.stored);
        if (test.firstStart) {
            TFakeFace firstFace;
            TWindowPolicy first(firstFace, {"", "", store});
            test.firstStart(first);
            EXPECT_EQ(firstFace.ended, 1);
        }
        TFakeFace started;
        TWindowPolicy next(started, {"", "", store});
        EXPECT_EQ(next.algorithm(), test.algorithm);
        EXPECT_EQ(next.rememberedPlace(), test.place);
        next.perform(TCommand::Add);
        ASSERT_EQ(started.asked.size(), 1u);
        EXPECT_EQ(started.asked.back().proposedPath, test.openProposed);
        next.filesChosen({a});
        settle(next);
        next.perform(TCommand::Calculate);
        settle(next);
        next.perform(TCommand::Save);
        ASSERT_EQ(started.asked.size(), 2u);
        EXPECT_EQ(FolderOf(started.asked.back().proposedPath), test.saveFolder);
    }
}

// With one big file among small ones, a bar that counts files stays empty until the big one is
// done; once the sizes are known it counts bytes.
TEST_F(PolicyTest, TheOverallBarCountsBytesOnceTheSizesAreKnown) {
    add({BigFile(dir), dir.file("a", "a"), dir.file("b", "b")});
    policy.perform(TCommand::Calculate);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((face.view.allBar == 0 || face.view.allBarMaximum <= 3) && policy.Calculating() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        policy.frame();
    }
    EXPECT_TRUE(policy.Calculating()) << "the bar moved only at the end";
    EXPECT_GT(face.view.allBar, 0);
    EXPECT_EQ(policy.session().resultCount(), 0u) << "the big file is first and not done yet";
    EXPECT_GT(face.view.allBarMaximum, 3) << "finer than three files";
    policy.perform(TCommand::Stop);
    policy.frame();
}

TEST_F(PolicyTest, SeveralRowsAreSelectedAndDeletedTogether) {
    std::vector<std::string> paths;
    for (const char* name : {"0", "1", "2", "3", "4"}) paths.push_back(dir.file(name, name));
    add(paths);
    calculate();
    policy.FileResultListClick(TSelection::Normalised({{0, 0}, {2, 3}}, 3, 5));
    EXPECT_EQ(face.view.selectedFiles.rows(), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_FALSE(policy.enabled(TCommand::CompareWithClipboard)) << "a paste is one file's";
    policy.perform(TCommand::Delete);
    EXPECT_EQ(texts(TList::Files), (std::vector<std::string>{paths[1], paths[4]}));
    EXPECT_EQ(texts(TList::Results).size(), 2u);
    EXPECT_EQ(policy.row(TList::Results, 1).text, "a87ff679a2f3e71d9181a67b7542122c");  // "4"

    policy.perform(TCommand::SelectAll);
    EXPECT_EQ(face.view.selectedFiles.count(), 2u);
    EXPECT_EQ(face.view.selectedResults.count(), 2u);
}

// Menu rows, keys and buttons are greyed by one set of rules, whichever face shows them.
TEST_F(PolicyTest, TheMenusCommandsAreEnabledByTheSelectionAndTheRun) {
    const auto states = [&] {
        std::string on;
        for (const TCommand command :
             {TCommand::AddFolder, TCommand::ImportCheckFile, TCommand::CompareWithClipboard,
              TCommand::CopyPath, TCommand::OpenFolder, TCommand::SelectAll, TCommand::CopyDigest,
              TCommand::CopyChecksumLine, TCommand::Stop, TCommand::Close}) {
            on += policy.enabled(command) ? '1' : '0';
        }
        return on;
    };
    // AddFolder Import Compare CopyPath OpenFolder SelectAll CopyDigest CopyLine Stop Close
    EXPECT_EQ(states(), "1100000001") << "nothing listed";
    add({dir.file("a", "a"), dir.file("b", "b")});
    EXPECT_EQ(states(), "1100010001") << "listed, nothing selected";
    click(TList::Files, 0);
    EXPECT_EQ(states(), "1111110001") << "a file selected, no result";
    calculate();
    click(TList::Results, 0);
    EXPECT_EQ(states(), "1111111101") << "a digest selected";
    add({BigFile(dir)});
    policy.perform(TCommand::Calculate);
    EXPECT_EQ(states(), "0001100011") << "during a run";
    policy.perform(TCommand::Stop);
    policy.frame();
    click(TList::Results, 2);
    EXPECT_EQ(states(), "1111110001") << "a row the run did not come to";
    // A command given while greyed changes nothing.
    face.clipboard = "unchanged";
    policy.perform(TCommand::CopyDigest);
    EXPECT_EQ(face.clipboard, "unchanged");
}

// The same window for a user whose desktop speaks English.
TEST_F(PolicyTest, AnEnglishDesktopReadsEnglish) {
    SetLanguage(TLanguage::en);
    TFakeFace englishFace;
    TWindowPolicy english(englishFace);
    EXPECT_EQ(english.view().statusText, "Ready");
    EXPECT_EQ(english.view().figuresText, "Welcome to Orlix MD5 Checker!");
    EXPECT_EQ(english.view().calculateText, "Calculate");
    english.addPaths({dir.file("a", "a"), dir.path("gone")});
    while (english.Adding()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        english.frame();
    }
    EXPECT_EQ(englishFace.view.statusText, "Files to calculate: 2");
    english.perform(TCommand::Save);
    ASSERT_EQ(englishFace.boxes.size(), 1u);
    EXPECT_EQ(englishFace.boxes[0].caption, "Orlix MD5 Checker");
    EXPECT_EQ(englishFace.boxes[0].text,
              "2 files have no result yet. Click Calculate first, then save the results.");
    english.perform(TCommand::Calculate);
    while (english.Calculating()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        english.frame();
    }
    EXPECT_EQ(englishFace.view.statusText, "Finished");
    EXPECT_EQ(english.row(TList::Results, 1).text, "File not found");
    SetLanguage(TLanguage::zh_CN);
}

TEST_F(PolicyTest, NothingChangesTheListDuringARun) {
    const std::string big = BigFile(dir);
    add({big});
    policy.perform(TCommand::Calculate);
    const std::size_t asked = face.asked.size();
    const std::string handedOver = dir.file("handed over", "a");
    policy.perform(TCommand::Add);
    policy.addPaths({handedOver});
    EXPECT_FALSE(policy.Adding());
    policy.perform(TCommand::ImportCheckFile);
    click(TList::Files, 0);
    policy.perform(TCommand::Delete);
    policy.perform(TCommand::Clear);
    policy.perform(TCommand::Save);
    paste(OfA);
    EXPECT_EQ(face.asked.size(), asked) << "no dialog opens during a run";
    EXPECT_EQ(policy.rowCount(TList::Files), 1u);
    EXPECT_TRUE(face.boxes.empty()) << lastBoxText();
    EXPECT_TRUE(policy.Calculating());
    policy.perform(TCommand::Stop);
    policy.frame();
    EXPECT_FALSE(policy.Calculating());
    // What was handed over meanwhile comes in once the run is over.
    waitForAdding();
    EXPECT_EQ(texts(TList::Files), (std::vector<std::string>{big, handedOver}));
}

}  // namespace
