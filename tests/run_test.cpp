// The Calculate command against a recording stand-in for the window: every call the run makes is
// logged in order, so that what the user would see (lists, selections, bars, buttons, cursor,
// status text) can be checked step by step. Digests are checked against OpenSSL.
#include "BatchRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FileAccess.h"
#include "ReferenceDigest.h"

namespace {

namespace fs = std::filesystem;

constexpr char Calculating[] = "正在计算，请稍候。";
constexpr char Finished[] = "计算完毕";
constexpr char Ready[] = "准备就绪";
constexpr char MissingLine[] = "文件不存在";
constexpr char NotRegularLine[] = "不是普通文件";

std::string SomeBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Fixtures on disk

// A fresh directory for one test's files, removed with everything in it afterwards.
class TScratchDir {
public:
    TScratchDir() {
        std::string pattern = (fs::path(testing::TempDir()) / "batchrun_test.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TScratchDir() {
        for (const int descriptor : held_) ::close(descriptor);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    std::string path(const std::string& name) const { return (path_ / name).string(); }

    // Writes a file; with an old modification time, so that any later write shows in it even
    // where the clock behind file times is coarse.
    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string where = path(name);
        const int descriptor = ::open(where.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(descriptor, 0) << where;
        EXPECT_EQ(::write(descriptor, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        const timespec year2001[2] = {{978307200, 0}, {978307200, 0}};
        EXPECT_EQ(::futimens(descriptor, year2001), 0);
        ::close(descriptor);
        return where;
    }

    // Keeps a descriptor open until the directory goes.
    void hold(int descriptor) { held_.push_back(descriptor); }

private:
    fs::path path_;
    std::vector<int> held_;
};

// Should a FIFO ever be opened for blocking reading, the open would wait for a writer forever;
// this plays that writer after a while and fails the test, so that it ends instead of hanging.
class TFifoRescuer {
public:
    explicit TFifoRescuer(std::string path)
        : thread_([this, path = std::move(path)] {
              std::unique_lock lock(mutex_);
              if (finished_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) {
                  return;
              }
              const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
              if (descriptor >= 0) {
                  ADD_FAILURE() << "a reader waited on the FIFO " << path;
                  ::close(descriptor);
              }
          }) {}
    ~TFifoRescuer() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread thread_;
};

// The lowest descriptor number not in use: it stays the same across a run that closes all it
// opens.
int LowestFreeDescriptor() {
    const int descriptor = ::dup(STDERR_FILENO);
    ::close(descriptor);
    return descriptor;
}

// ---------------------------------------------------------------------------------------------
// The recording window

const char* NameOf(TListId list) { return list == TListId::NeedCheckFile ? "files" : "results"; }
const char* NameOf(TBarId bar) { return bar == TBarId::Current ? "current" : "all"; }
const char* NameOf(TButtonId button) {
    switch (button) {
        case TButtonId::Calculate: return "Calculate";
        case TButtonId::Add: return "Add";
        case TButtonId::Delete: return "Delete";
        case TButtonId::Clear: return "Clear";
        case TButtonId::Save: return "Save";
        case TButtonId::Quit: return "Quit";
    }
    return "?";
}

class TRecordingSurface : public TRunSurface {
public:
    // The window's state, as the run left it.
    std::vector<std::string> files;
    std::vector<std::string> results;
    int currentPosition = 0;
    int allPosition = 0;
    int allMinimum = 0;
    int allMaximum = 0;
    std::string status = Ready;
    bool busy = false;
    bool enabled[6] = {true, true, true, true, true, true};

    // Every call, in order, and whether the run counted as calculating at that moment.
    mutable std::vector<std::string> log;
    mutable std::vector<bool> calculatingAt;
    const TBatchRun* run = nullptr;

    // Called from handleWaitingEvents with the index of the selected file line and the number of
    // times events were handled since it was selected (1 at the start of that file).
    std::function<void(int file, int call)> onWaitingEvents;

    int lineCount(TListId list) const override {
        record(std::string("count ") + NameOf(list));
        return static_cast<int>(lines(list).size());
    }
    std::string lineText(TListId list, int index) const override {
        record(std::string("text ") + NameOf(list) + " " + std::to_string(index));
        return lines(list).at(index);
    }
    void appendLine(TListId list, const std::string& text) override {
        record(std::string("append ") + NameOf(list) + " " + text);
        lines(list).push_back(text);
    }
    void removeAllLines(TListId list) override {
        record(std::string("clear ") + NameOf(list));
        lines(list).clear();
    }
    void selectLine(TListId list, int index) override {
        record(std::string("select ") + NameOf(list) + " " + std::to_string(index));
        EXPECT_LT(index, static_cast<int>(lines(list).size()))
            << "selecting a line that is not there";
        if (list == TListId::NeedCheckFile) {
            selectedFile_ = index;
            eventsSinceSelect_ = 0;
        }
    }
    void setBarPosition(TBarId bar, int position) override {
        record(std::string("position ") + NameOf(bar) + " " + std::to_string(position));
        (bar == TBarId::Current ? currentPosition : allPosition) = position;
    }
    void setBarMinimum(TBarId bar, int minimum) override {
        record(std::string("minimum ") + NameOf(bar) + " " + std::to_string(minimum));
        ASSERT_EQ(bar, TBarId::All) << "the per-file bar keeps its range";
        allMinimum = minimum;
    }
    void setBarMaximum(TBarId bar, int maximum) override {
        record(std::string("maximum ") + NameOf(bar) + " " + std::to_string(maximum));
        ASSERT_EQ(bar, TBarId::All) << "the per-file bar keeps its range";
        allMaximum = maximum;
    }
    void stepBar(TBarId bar) override {
        record(std::string("step ") + NameOf(bar));
        if (bar == TBarId::Current) {
            currentPosition = std::min(currentPosition + 1, 100);
        } else {
            allPosition = std::min(allPosition + 1, allMaximum);
        }
    }
    void setStatusText(const std::string& text) override {
        record("status " + text);
        status = text;
    }
    void setButtonEnabled(TButtonId button, bool on) override {
        record(std::string(on ? "enable " : "disable ") + NameOf(button));
        enabled[static_cast<int>(button)] = on;
    }
    void setBusyCursor(bool on) override {
        record(on ? "cursor busy" : "cursor default");
        busy = on;
    }
    void handleWaitingEvents() override {
        record("events");
        ++eventsSinceSelect_;
        if (onWaitingEvents) onWaitingEvents(selectedFile_, eventsSinceSelect_);
    }

    bool allButtonsEnabled() const {
        return std::all_of(std::begin(enabled), std::end(enabled), [](bool on) { return on; });
    }

    // The per-file bar's steps for each file line, in list order.
    std::vector<int> stepsPerFile() const {
        std::vector<int> steps;
        for (const std::string& entry : log) {
            if (entry.starts_with("select files ")) steps.push_back(0);
            if (entry == "step current") ++steps.back();
        }
        return steps;
    }

    // The calls made for file line i, from its selection up to the next file's.
    std::vector<std::string> callsForFile(int i) const {
        const auto first = std::find(log.begin(), log.end(), "select files " + std::to_string(i));
        const auto last = std::find_if(first + 1, log.end(), [](const std::string& entry) {
            return entry.starts_with("select files ") || entry == "cursor default";
        });
        return {first, last};
    }

private:
    std::vector<std::string>& lines(TListId list) {
        return list == TListId::NeedCheckFile ? files : results;
    }
    const std::vector<std::string>& lines(TListId list) const {
        return list == TListId::NeedCheckFile ? files : results;
    }
    void record(std::string entry) const {
        log.push_back(std::move(entry));
        calculatingAt.push_back(run != nullptr && run->Calculating());
    }

    int selectedFile_ = -1;
    int eventsSinceSelect_ = 0;
};

// A window with a run attached, as the real window holds one.
struct TWindow {
    TRecordingSurface surface;
    TBatchRun run{surface};

    TWindow() { surface.run = &run; }

    // Clicks Calculate; returns the message of the error it ended with, if any.
    std::optional<std::string> calculate() {
        surface.log.clear();
        surface.calculatingAt.clear();
        const int freeBefore = LowestFreeDescriptor();
        std::optional<std::string> error;
        try {
            run.CalculateBtnClick();
        } catch (const TRunError& failure) {
            error = failure.what();
        }
        EXPECT_EQ(LowestFreeDescriptor(), freeBefore) << "a file was left open";
        EXPECT_FALSE(run.Calculating());
        EXPECT_FALSE(surface.busy);
        EXPECT_TRUE(surface.allButtonsEnabled());
        return error;
    }

    void expectFinished() const {
        const int count = static_cast<int>(surface.files.size());
        EXPECT_EQ(surface.status, Finished);
        EXPECT_EQ(surface.currentPosition, 100);
        EXPECT_EQ(surface.allMinimum, 0);
        EXPECT_EQ(surface.allMaximum, count);
        EXPECT_EQ(surface.allPosition, count);
        EXPECT_EQ(surface.results.size(), surface.files.size()) << "one result line per file";
    }

    // After a failure the window is idle again at once, while bars and results show where the
    // run stopped.
    void expectIdleAfterError() const {
        const std::vector<std::string> lastCalls(surface.log.end() - 8, surface.log.end());
        EXPECT_EQ(lastCalls,
                  (std::vector<std::string>{"cursor default", "enable Calculate", "enable Add",
                                            "enable Delete", "enable Clear", "enable Save",
                                            "enable Quit", std::string("status ") + Ready}));
        EXPECT_EQ(surface.calculatingAt.back(), false);
        EXPECT_EQ(surface.status, Ready);
    }
};

// ---------------------------------------------------------------------------------------------
// Edge cases of sizes and lists, each run twice in a row

struct TEdgeCase {
    const char* name;
    std::vector<std::size_t> fileSizes;
    std::vector<int> listed;  // indexes into fileSizes, one per line of the file list
    std::vector<int> steps;   // per-file bar steps expected for each line
};

void PrintTo(const TEdgeCase& edge, std::ostream* out) { *out << edge.name; }

class BatchRunEdgeTest : public testing::TestWithParam<TEdgeCase> {};

TEST_P(BatchRunEdgeTest, DigestsEveryFileAndStepsTheBars) {
    const TEdgeCase& edge = GetParam();
    TScratchDir dir;
    std::vector<std::string> paths, digests;
    for (std::size_t i = 0; i < edge.fileSizes.size(); ++i) {
        const std::string bytes = SomeBytes(edge.fileSizes[i], static_cast<unsigned>(i + 1));
        paths.push_back(dir.file("file" + std::to_string(i), bytes));
        digests.push_back(ReferenceDigestOf(bytes));
    }
    TWindow window;
    std::vector<std::string> expectedResults;
    for (const int index : edge.listed) {
        window.surface.files.push_back(paths[index]);
        expectedResults.push_back(digests[index]);
    }

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("run " + std::to_string(round));
        EXPECT_EQ(window.calculate(), std::nullopt);
        window.expectFinished();
        EXPECT_EQ(window.surface.results, expectedResults);
        EXPECT_EQ(window.surface.stepsPerFile(), edge.steps);
    }
    if (edge.listed.empty()) {
        EXPECT_EQ(std::count(window.surface.log.begin(), window.surface.log.end(), "events"), 0);
    }
}

// 200 chunks: after 199 of them the percentage is 99.5, which rounds to 100, so that rounding
// (not truncation) shows as a full bar.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BatchRunEdgeTest,
    testing::Values(TEdgeCase{"EmptyList", {}, {}, {}}, TEdgeCase{"EmptyFile", {0}, {0}, {0}},
                    TEdgeCase{"OneByte", {1}, {0}, {0}},
                    TEdgeCase{"ExactlyOneChunk", {16384}, {0}, {0}},
                    TEdgeCase{"OneChunkAndOneByte", {16385}, {0}, {1}},
                    TEdgeCase{"HundredKiB", {102400}, {0}, {6}},
                    TEdgeCase{"TwoHundredChunks", {200 * 16384}, {0}, {100}},
                    TEdgeCase{"SamePathTwice", {40000}, {0, 0}, {2, 2}},
                    TEdgeCase{"SeveralFiles", {0, 16385, 102400}, {2, 0, 1, 2}, {6, 0, 1, 6}}),
    [](const testing::TestParamInfo<TEdgeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The order of every step

TEST(BatchRunTest, MakesEveryCallInOrder) {
    TScratchDir dir;
    const std::string bytes = SomeBytes(40000, 7);
    const std::string digest = ReferenceDigestOf(bytes);
    const std::string emptyDigest = ReferenceDigestOf("");
    TWindow window;
    window.surface.files = {dir.file("first", bytes), dir.path("gone"), dir.file("empty", "")};

    EXPECT_EQ(window.calculate(), std::nullopt);

    // 40000 bytes: two chunks (41 % and 82 %, one step each) and a last piece of 7232 bytes.
    // clang-format off
    const std::vector<std::string> expected = {
        "disable Calculate", "disable Add", "disable Delete", "disable Clear", "disable Save",
        "disable Quit",
        "count files",
        "position current 0", "position all 0", "minimum all 0", "maximum all 3",
        "clear results",
        "cursor busy",
        std::string("status ") + Calculating,
        "count files",
        "select files 0", "events", "text files 0",
        "position current 0", "events", "step current", "events", "step current",
        "append results " + digest, "select results 0", "step all",
        "select files 1", "events", "text files 1",
        std::string("append results ") + MissingLine, "select results 1", "step all",
        "select files 2", "events", "text files 2",
        "position current 0",
        "append results " + emptyDigest, "select results 2", "step all",
        "cursor default",
        "enable Calculate", "enable Add", "enable Delete", "enable Clear", "enable Save",
        "enable Quit",
        "position current 100", "position all 3",
        std::string("status ") + Finished};
    // clang-format on
    EXPECT_EQ(window.surface.log, expected);

    // Calculating from before the first call until the buttons are back, and not after.
    std::vector<bool> calculating(expected.size(), true);
    std::fill(calculating.end() - 3, calculating.end(), false);
    EXPECT_EQ(window.surface.calculatingAt, calculating);
}

// ---------------------------------------------------------------------------------------------
// Paths that name no regular file when their turn comes

struct TOddPath {
    const char* name;
    std::string (*make)(TScratchDir& dir);
    const char* line;
};

void PrintTo(const TOddPath& odd, std::ostream* out) { *out << odd.name; }

class BatchRunOddPathTest : public testing::TestWithParam<TOddPath> {};

TEST_P(BatchRunOddPathTest, GetsAPlaceholderLineAndTheRunGoesOn) {
    const TOddPath& odd = GetParam();
    TScratchDir dir;
    const std::string before = SomeBytes(20000, 1), after = SomeBytes(3000, 2);
    const std::string oddPath = odd.make(dir);
    const TFifoRescuer rescuer(oddPath);
    TWindow window;
    window.surface.files = {dir.file("before", before), oddPath, dir.file("after", after)};

    EXPECT_EQ(window.calculate(), std::nullopt);

    window.expectFinished();
    EXPECT_EQ(window.surface.results, (std::vector<std::string>{ReferenceDigestOf(before), odd.line,
                                                                ReferenceDigestOf(after)}));
    // Not read, and the per-file bar left alone; the line is selected like a digest would be.
    EXPECT_EQ(window.surface.callsForFile(1),
              (std::vector<std::string>{"select files 1", "events", "text files 1",
                                        std::string("append results ") + odd.line,
                                        "select results 1", "step all"}));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BatchRunOddPathTest,
    testing::Values(
        TOddPath{"Vanished", [](TScratchDir& dir) { return dir.path("vanished"); }, MissingLine},
        TOddPath{"DanglingSymlink",
                 [](TScratchDir& dir) {
                     const std::string link = dir.path("dangling");
                     fs::create_symlink(dir.path("nowhere"), link);
                     return link;
                 },
                 MissingLine},
        TOddPath{"BelowAFile", [](TScratchDir& dir) { return dir.file("plain", "x") + "/below"; },
                 MissingLine},
        TOddPath{"Directory",
                 [](TScratchDir& dir) {
                     fs::create_directory(dir.path("folder"));
                     return dir.path("folder");
                 },
                 NotRegularLine},
        TOddPath{"SymlinkToDirectory",
                 [](TScratchDir& dir) {
                     fs::create_directory(dir.path("folder"));
                     fs::create_directory_symlink(dir.path("folder"), dir.path("link"));
                     return dir.path("link");
                 },
                 NotRegularLine},
        TOddPath{"Fifo",
                 [](TScratchDir& dir) {
                     EXPECT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
                     return dir.path("fifo");
                 },
                 NotRegularLine},
        TOddPath{"Socket",
                 [](TScratchDir& dir) {
                     const std::string path = dir.path("socket");
                     sockaddr_un address{};
                     address.sun_family = AF_UNIX;
                     EXPECT_LT(path.size(), sizeof address.sun_path);
                     std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                     const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
                     EXPECT_EQ(
                         ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address),
                         0);
                     dir.hold(descriptor);
                     return path;
                 },
                 NotRegularLine}),
    [](const testing::TestParamInfo<TOddPath>& info) { return std::string(info.param.name); });

// The run probes before it opens, so only a path swapped in between reaches the open; the open
// must then refuse it as well, without waiting on it.
TEST(FileAccessTest, OpenRefusesWhatIsNotARegularFile) {
    TScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
    fs::create_directory(dir.path("folder"));
    const struct {
        std::string path;
        TOpenOutcome outcome;
    } cases[] = {{dir.path("fifo"), TOpenOutcome::NotRegular},
                 {dir.path("folder"), TOpenOutcome::NotRegular},
                 {dir.path("nothing"), TOpenOutcome::Missing},
                 {dir.file("plain", "abc"), TOpenOutcome::Opened}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        const TFifoRescuer rescuer(each.path);
        TInputFile file;
        EXPECT_EQ(file.open(each.path), each.outcome);
    }
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be opened or read whole stop the run

struct TOpenFailure {
    const char* name;
    std::string (*make)(TScratchDir& dir);
    int error;
};

void PrintTo(const TOpenFailure& failure, std::ostream* out) { *out << failure.name; }

class BatchRunOpenFailureTest : public testing::TestWithParam<TOpenFailure> {};

TEST_P(BatchRunOpenFailureTest, StopsTheRunWithTheOpenError) {
    const TOpenFailure& failure = GetParam();
    TScratchDir dir;
    const std::string first = SomeBytes(40000, 3);
    const std::string badPath = failure.make(dir);
    TWindow window;
    window.surface.files = {dir.file("first", first), badPath, dir.file("third", "abc")};

    EXPECT_EQ(window.calculate(),
              "Cannot open file \"" + badPath + "\". " + std::strerror(failure.error));

    window.expectIdleAfterError();
    EXPECT_EQ(window.surface.results, std::vector<std::string>{ReferenceDigestOf(first)});
    EXPECT_EQ(window.surface.allPosition, 1);
    EXPECT_EQ(window.surface.currentPosition, 2) << "where the first file left it";
    EXPECT_EQ(std::count(window.surface.log.begin(), window.surface.log.end(), "select files 2"), 0)
        << "the rest of the run is abandoned";
}

INSTANTIATE_TEST_SUITE_P(
    Files, BatchRunOpenFailureTest,
    testing::Values(
        // Another program holds the file under an exclusive lock: kept out, even as root.
        TOpenFailure{"LockedByAnother",
                     [](TScratchDir& dir) {
                         const std::string path = dir.file("locked", "locked content");
                         const int descriptor = ::open(path.c_str(), O_RDWR);
                         EXPECT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
                         dir.hold(descriptor);
                         return path;
                     },
                     EWOULDBLOCK},
        TOpenFailure{"LoopOfSymlinks",
                     [](TScratchDir& dir) {
                         fs::create_symlink(dir.path("loop2"), dir.path("loop1"));
                         fs::create_symlink(dir.path("loop1"), dir.path("loop2"));
                         return dir.path("loop1");
                     },
                     ELOOP},
        TOpenFailure{"NameTooLong",
                     [](TScratchDir& dir) { return dir.path(std::string(300, 'n')); },
                     ENAMETOOLONG}),
    [](const testing::TestParamInfo<TOpenFailure>& info) { return std::string(info.param.name); });

struct TChangeWhileRead {
    const char* name;
    void (*change)(const std::string& path, TScratchDir& dir);
    const char* reason;
    int stepsShown;  // where the per-file bar stopped
};

void PrintTo(const TChangeWhileRead& change, std::ostream* out) { *out << change.name; }

class BatchRunChangeTest : public testing::TestWithParam<TChangeWhileRead> {};

TEST_P(BatchRunChangeTest, StopsTheRunWithoutADigestForThatFile) {
    const TChangeWhileRead& change = GetParam();
    TScratchDir dir;
    const std::string first = SomeBytes(5000, 4);
    const std::string victim = dir.file("victim", SomeBytes(102400, 5));
    TWindow window;
    window.surface.files = {dir.file("first", first), victim, dir.file("third", "abc")};
    // Events are handled at the start of the file and before each chunk: the third time is
    // between the first chunk and the second.
    window.surface.onWaitingEvents = [&](int file, int call) {
        if (file == 1 && call == 3) change.change(victim, dir);
    };

    EXPECT_EQ(window.calculate(), "Cannot read file \"" + victim + "\". " + change.reason);

    window.expectIdleAfterError();
    EXPECT_EQ(window.surface.results, std::vector<std::string>{ReferenceDigestOf(first)});
    EXPECT_EQ(window.surface.allPosition, 1);
    EXPECT_EQ(window.surface.currentPosition, change.stepsShown);
}

constexpr char Changed[] = "The file changed while it was being read";

INSTANTIATE_TEST_SUITE_P(
    Changes, BatchRunChangeTest,
    testing::Values(TChangeWhileRead{"Overwritten",
                                     [](const std::string& path, TScratchDir&) {
                                         const int descriptor = ::open(path.c_str(), O_WRONLY);
                                         EXPECT_EQ(::pwrite(descriptor, "!", 1, 60000), 1);
                                         ::close(descriptor);
                                     },
                                     Changed, 1},
                    TChangeWhileRead{"Truncated",
                                     [](const std::string& path, TScratchDir&) {
                                         EXPECT_EQ(::truncate(path.c_str(), 20000), 0);
                                     },
                                     "The file ended before its expected size", 1},
                    TChangeWhileRead{"Extended",
                                     [](const std::string& path, TScratchDir&) {
                                         const int descriptor =
                                             ::open(path.c_str(), O_WRONLY | O_APPEND);
                                         EXPECT_EQ(::write(descriptor, "more", 4), 4);
                                         ::close(descriptor);
                                     },
                                     Changed, 1},
                    // The open file itself stays untouched; only the end shows that the path now
                    // names another file.
                    TChangeWhileRead{"Replaced",
                                     [](const std::string& path, TScratchDir& dir) {
                                         const std::string other =
                                             dir.file("other", SomeBytes(102400, 6));
                                         EXPECT_EQ(::rename(other.c_str(), path.c_str()), 0);
                                     },
                                     Changed, 6},
                    TChangeWhileRead{"Removed",
                                     [](const std::string& path, TScratchDir&) {
                                         EXPECT_EQ(::unlink(path.c_str()), 0);
                                     },
                                     Changed, 6}),
    [](const testing::TestParamInfo<TChangeWhileRead>& info) {
        return std::string(info.param.name);
    });

// ---------------------------------------------------------------------------------------------
// Sizes beyond 32 bits

TEST(BatchRunSlowTest, DigestsAFileBeyondFourGiBWhole) {
    constexpr std::int64_t FourGiB = std::int64_t{1} << 32;
    constexpr std::int64_t Size = FourGiB + 12345;
    // Mostly a hole that reads as zeros, with a few bytes across and beyond the 4 GiB boundary.
    const struct {
        std::int64_t offset;
        std::string bytes;
    } patches[] = {{0, "start"},
                   {FourGiB - 3, "across the boundary"},
                   {FourGiB + 5000, "beyond it"},
                   {Size - 7, "the end"}};

    TScratchDir dir;
    const std::string path = dir.path("huge");
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::ftruncate(descriptor, Size), 0);
    for (const auto& patch : patches) {
        ASSERT_EQ(::pwrite(descriptor, patch.bytes.data(), patch.bytes.size(), patch.offset),
                  static_cast<ssize_t>(patch.bytes.size()));
    }
    ::close(descriptor);

    TReferenceDigest reference;
    std::vector<char> piece(1 << 20);
    for (std::int64_t offset = 0; offset < Size; offset += piece.size()) {
        const std::int64_t length = std::min<std::int64_t>(piece.size(), Size - offset);
        std::fill(piece.begin(), piece.end(), '\0');
        for (const auto& patch : patches) {
            for (std::size_t i = 0; i < patch.bytes.size(); ++i) {
                const std::int64_t at = patch.offset + static_cast<std::int64_t>(i) - offset;
                if (at >= 0 && at < length) piece[at] = patch.bytes[i];
            }
        }
        reference.feed(piece.data(), length);
    }

    TWindow window;
    window.surface.files = {path};
    EXPECT_EQ(window.calculate(), std::nullopt);

    window.expectFinished();
    EXPECT_EQ(window.surface.results, std::vector<std::string>{reference.text()});
    // Every one of the 262144 chunks rises by far less than a point, so the bar follows the
    // percentage to the end.
    EXPECT_EQ(window.surface.stepsPerFile(), std::vector<int>{100});
}

}  // namespace
