// The run as the user sees its outcome: one result per listed file, in list order, digests that
// agree with OpenSSL, a reason for every file that could not be read, and a list nobody can
// change while the workers read it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CheckFile.h"
#include "FileAccess.h"
#include "ReferenceDigest.h"
#include "ResultsFile.h"
#include "Session.h"
#include "Verdict.h"
#include "Wording.h"
#include "WriterLocks.h"
#include "blake3.h"
#include "md5_lanes.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t Chunk = TRun::ReadChunkSize;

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
        std::string pattern = (fs::path(testing::TempDir()) / "run_test.XXXXXX").string();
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

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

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

// How many descriptors the process has open: the same after a run that closes all it opens,
// its io_uring rings included.
int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Holds a worker inside a hook until the test lets it go; a test that never does fails after a
// while instead of hanging.
void WaitFor(const std::atomic<bool>& go) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!go) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "a worker was held for too long";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Polls as the window does, until the run is over; returns the last update.
TSession::TUpdate RunToEnd(TSession& session, TRunOptions options = {}) {
    EXPECT_TRUE(session.start(std::move(options)));
    for (;;) {
        const TSession::TUpdate update = session.poll();
        if (update.ended) return update;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TSession SessionOf(const std::vector<std::string>& paths) {
    TSession session;
    for (const std::string& path : paths) session.append(path);
    return session;
}

std::vector<std::string> ResultLines(const TSession& session) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < session.resultCount(); ++i) {
        lines.push_back(ResultLine(session.entries()[i].result));
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Sizes and lists

struct TSizeCase {
    const char* name;
    std::vector<std::size_t> fileSizes;
    std::vector<int> listed;  // indexes into fileSizes, one per line of the file list
    std::vector<int> steps;   // per-file bar steps expected for each line
};

void PrintTo(const TSizeCase& size, std::ostream* out) { *out << size.name; }

class RunSizeTest : public testing::TestWithParam<TSizeCase> {};

TEST_P(RunSizeTest, DigestsEveryFileAndStepsTheBar) {
    const TSizeCase& edge = GetParam();
    TScratchDir dir;
    std::vector<std::string> paths, digests;
    for (std::size_t i = 0; i < edge.fileSizes.size(); ++i) {
        const std::string bytes = SomeBytes(edge.fileSizes[i], static_cast<unsigned>(i + 1));
        paths.push_back(dir.file("file" + std::to_string(i), bytes));
        digests.push_back(ReferenceDigestOf(bytes));
    }
    std::vector<std::string> listed, expected;
    for (const int index : edge.listed) {
        listed.push_back(paths[index]);
        expected.push_back(digests[index]);
    }

    // The bar's steps, from the run itself.
    std::vector<TEntry> entries;
    for (const std::string& path : listed) entries.push_back({path, {}, {}});
    TRun run(entries);
    while (!run.progress().ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<int> steps;
    for (std::size_t i = 0; i < listed.size(); ++i) steps.push_back(run.steps(i));
    EXPECT_EQ(steps, edge.steps);
    EXPECT_EQ(run.progress().firstUnfinished, listed.size());

    // And the results, twice in a row: the second run replaces the first one's.
    TSession session = SessionOf(listed);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("run " + std::to_string(round));
        const TSession::TUpdate last = RunToEnd(session);
        EXPECT_FALSE(last.stopped);
        EXPECT_EQ(last.progress.filesFinished, listed.size());
        EXPECT_EQ(ResultLines(session), expected);
        EXPECT_FALSE(session.running());
    }
}

// 200 chunks: after 199 of them the percentage is 99.5, which rounds to 100, so that rounding
// (not truncation) shows as a full bar. Six and a quarter chunks: the percentages after the
// chunks are 16, 32, 48, 64, 80 and 96, and the last piece never moves the bar.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RunSizeTest,
    testing::Values(
        TSizeCase{"EmptyList", {}, {}, {}}, TSizeCase{"EmptyFile", {0}, {0}, {0}},
        TSizeCase{"OneByte", {1}, {0}, {0}}, TSizeCase{"ExactlyOneChunk", {Chunk}, {0}, {0}},
        TSizeCase{"OneChunkAndOneByte", {Chunk + 1}, {0}, {1}},
        TSizeCase{"SixChunksAndAQuarter", {6 * Chunk + Chunk / 4}, {0}, {6}},
        TSizeCase{"TwoHundredChunks", {200 * Chunk}, {0}, {100}},
        TSizeCase{"SamePathTwice", {300000}, {0, 0}, {2, 2}},
        TSizeCase{
            "SeveralFiles", {0, Chunk + 1, 6 * Chunk + Chunk / 4}, {2, 0, 1, 2}, {6, 0, 1, 6}}),
    [](const testing::TestParamInfo<TSizeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Files read side by side: the same results whatever kernel digests the lanes

struct TKernelCase {
    TMd5LaneKernel kernel;
    unsigned workers;
    std::size_t filesInFlight;  // per worker, at most
};

void PrintTo(const TKernelCase& each, std::ostream* out) {
    *out << Md5LaneKernelName(each.kernel) << " " << each.workers << "x" << each.filesInFlight;
}

class RunKernelTest : public testing::TestWithParam<TKernelCase> {
protected:
    void TearDown() override { ForceMd5LaneKernel(std::nullopt); }
};

TEST_P(RunKernelTest, EveryResultAsOpenSslHasIt) {
    const TKernelCase& each = GetParam();
    if (!ForceMd5LaneKernel(each.kernel)) GTEST_SKIP() << "not on this processor";
    TScratchDir dir;
    std::vector<std::string> paths, expected;
    const auto add = [&](const std::string& path, const std::string& line) {
        paths.push_back(path);
        expected.push_back(line);
    };
    const auto addFile = [&](std::size_t size) {
        const std::string bytes = SomeBytes(size, static_cast<unsigned>(paths.size() + 1));
        add(dir.file("f" + std::to_string(paths.size()), bytes), ReferenceDigestOf(bytes));
    };
    // Block edges, chunk edges and a few MiB, with what is not read at all in between, then
    // more small files than the lanes take, so that lanes freed by ended files take new ones.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{55}}) addFile(size);
    add(dir.path("missing"), "文件不存在");
    for (const std::size_t size : {56, 63, 64, 65, 127, 128}) addFile(size);
    fs::create_directory(dir.path("folder"));
    add(dir.path("folder"), "不是普通文件");
    for (const std::size_t size : {Chunk - 1, Chunk, Chunk + 1, Chunk + 69, 2 * Chunk + 63}) {
        addFile(size);
    }
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
    const TFifoRescuer rescuer(dir.path("fifo"));
    add(dir.path("fifo"), "不是普通文件");
    const std::size_t changing = paths.size();
    add(dir.file("changing", SomeBytes(5 * Chunk, 99)), "读取时文件被修改");
    addFile((3 << 20) + 7);
    add(paths[1], expected[1]);  // the same file twice
    for (std::size_t i = 0; i < 70; ++i) addFile(i * 331 % 4500);

    TSession session = SessionOf(paths);
    TRunOptions options;
    options.workers = each.workers;
    options.filesInFlight = each.filesInFlight;
    options.afterChunk = [&](std::size_t index, std::int64_t bytesRead) {
        if (index == changing && bytesRead == std::int64_t{Chunk}) {
            EXPECT_EQ(::truncate(paths[changing].c_str(), 2 * Chunk + 5), 0);
        }
    };
    const int openDescriptors = OpenDescriptorCount();
    EXPECT_FALSE(RunToEnd(session, options).stopped);
    EXPECT_EQ(ResultLines(session), expected);
    EXPECT_EQ(OpenDescriptorCount(), openDescriptors) << "every file is closed";
}

INSTANTIATE_TEST_SUITE_P(Kernels, RunKernelTest,
                         testing::Values(TKernelCase{TMd5LaneKernel::Scalar, 2, 0},
                                         TKernelCase{TMd5LaneKernel::Interleaved, 2, 0},
                                         TKernelCase{TMd5LaneKernel::Interleaved, 1, 7},
                                         TKernelCase{TMd5LaneKernel::Avx2, 2, 0},
                                         TKernelCase{TMd5LaneKernel::Avx2, 1, 7},
                                         TKernelCase{TMd5LaneKernel::Avx512, 2, 0},
                                         TKernelCase{TMd5LaneKernel::Avx512, 1, 7},
                                         TKernelCase{TMd5LaneKernel::Avx512, 1, 64}),
                         [](const testing::TestParamInfo<TKernelCase>& info) {
                             return std::string(Md5LaneKernelName(info.param.kernel)) + "_" +
                                    std::to_string(info.param.workers) + "x" +
                                    std::to_string(info.param.filesInFlight);
                         });

// ---------------------------------------------------------------------------------------------
// Each file with its entry's algorithm

// Files with an expected digest take its algorithm, the others the run's; lengths on the edges of
// every algorithm's blocks and of the chunks, read one at a time and side by side, where MD5 and
// SHA-256 share the lanes with files of other algorithms.
TEST(RunAlgorithmsTest, EachFileIsDigestedWithItsEntrysAlgorithm) {
    const std::size_t sizes[] = {
        0, 1, 55, 64, 111, 128, 129, Chunk - 1, Chunk, Chunk + 1, 2 * Chunk, 3 * Chunk + 77, 1000};
    const struct {
        TAlgorithm algorithm;
        const EVP_MD* reference;
    } algorithms[] = {{TAlgorithm::Md5, EVP_md5()},
                      {TAlgorithm::Sha1, EVP_sha1()},
                      {TAlgorithm::Sha256, EVP_sha256()},
                      {TAlgorithm::Sha512, EVP_sha512()}};
    TScratchDir dir;
    std::vector<std::string> paths, contents;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        contents.push_back(SomeBytes(sizes[i], static_cast<unsigned>(300 + i)));
        paths.push_back(dir.file("f" + std::to_string(i), contents.back()));
    }
    for (const std::size_t filesInFlight : {std::size_t(1), std::size_t(0)}) {
        for (const auto& runs : algorithms) {
            SCOPED_TRACE(std::to_string(filesInFlight) + " in flight, the run's " +
                         ReferenceDigestOf("", 0, runs.reference));
            TSession session;
            std::vector<std::string> expected;
            for (std::size_t i = 0; i < paths.size(); ++i) {
                // Every fifth file has no expected digest; the others cycle through the four.
                const bool own = i % 5 != 4;
                const auto& with = own ? algorithms[i % 4] : runs;
                expected.push_back(
                    ReferenceDigestOf(contents[i].data(), contents[i].size(), with.reference));
                session.append(paths[i], own ? DigestFromHexText(expected.back()) : std::nullopt);
            }
            TRunOptions options;
            options.algorithm = runs.algorithm;
            options.filesInFlight = filesInFlight;
            RunToEnd(session, options);
            EXPECT_EQ(ResultLines(session), expected);
            EXPECT_EQ(CountVerdicts(session.entries()).matched, paths.size() - paths.size() / 5);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Results in list order while later files finish first

class RunOrderTest : public testing::TestWithParam<std::vector<std::size_t>> {};

TEST_P(RunOrderTest, ResultsWaitForEveryEarlierFile) {
    // The first file is held after its first chunk until every other file has finished on the
    // second worker; until then no result at all may show.
    const std::vector<std::size_t>& sizes = GetParam();
    TScratchDir dir;
    std::vector<std::string> paths, expected;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string bytes = SomeBytes(sizes[i], static_cast<unsigned>(100 + i));
        paths.push_back(dir.file("f" + std::to_string(i), bytes));
        expected.push_back(ReferenceDigestOf(bytes));
    }
    TSession session = SessionOf(paths);
    std::atomic<bool> release{false};
    TRunOptions options;
    options.workers = 2;
    options.afterChunk = [&](std::size_t index, std::int64_t) {
        if (index == 0) WaitFor(release);
    };
    ASSERT_TRUE(session.start(options));

    TSession::TUpdate update;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        update = session.poll();
        EXPECT_EQ(session.resultCount(), 0u);
    } while (update.progress.filesFinished < sizes.size() - 1);
    EXPECT_EQ(update.progress.firstUnfinished, 0u);
    release = true;
    while (!update.ended) update = session.poll();

    EXPECT_FALSE(update.stopped);
    EXPECT_EQ(ResultLines(session), expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, RunOrderTest,
                         testing::Values(std::vector<std::size_t>{3 * Chunk, 10},
                                         std::vector<std::size_t>{3 * Chunk, 0, 5, 2 * Chunk},
                                         std::vector<std::size_t>{2 * Chunk, 7, 7, 7, 7, 7, 7}));

// ---------------------------------------------------------------------------------------------
// Paths that name no regular file when their turn comes

struct TOddPath {
    const char* name;
    std::string (*make)(TScratchDir& dir);
    const char* line;
};

void PrintTo(const TOddPath& odd, std::ostream* out) { *out << odd.name; }

class RunOddPathTest : public testing::TestWithParam<TOddPath> {};

TEST_P(RunOddPathTest, GetsAPlaceholderLineAndTheRunGoesOn) {
    const TOddPath& odd = GetParam();
    TScratchDir dir;
    const std::string before = SomeBytes(200000, 1), after = SomeBytes(3000, 2);
    const std::string oddPath = odd.make(dir);
    const TFifoRescuer rescuer(oddPath);
    TSession session = SessionOf({dir.file("before", before), oddPath, dir.file("after", after)});

    EXPECT_FALSE(RunToEnd(session).stopped);

    EXPECT_EQ(ResultLines(session), (std::vector<std::string>{ReferenceDigestOf(before), odd.line,
                                                              ReferenceDigestOf(after)}));
    EXPECT_TRUE(session.failures().empty()) << "a placeholder is no error";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RunOddPathTest,
    testing::Values(
        TOddPath{"Vanished", [](TScratchDir& dir) { return dir.path("vanished"); }, "文件不存在"},
        TOddPath{"DanglingSymlink",
                 [](TScratchDir& dir) {
                     const std::string link = dir.path("dangling");
                     fs::create_symlink(dir.path("nowhere"), link);
                     return link;
                 },
                 "文件不存在"},
        TOddPath{"BelowAFile", [](TScratchDir& dir) { return dir.file("plain", "x") + "/below"; },
                 "文件不存在"},
        TOddPath{"Directory",
                 [](TScratchDir& dir) {
                     fs::create_directory(dir.path("folder"));
                     return dir.path("folder");
                 },
                 "不是普通文件"},
        TOddPath{"SymlinkToDirectory",
                 [](TScratchDir& dir) {
                     fs::create_directory(dir.path("folder"));
                     fs::create_directory_symlink(dir.path("folder"), dir.path("link"));
                     return dir.path("link");
                 },
                 "不是普通文件"},
        TOddPath{"Fifo",
                 [](TScratchDir& dir) {
                     EXPECT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
                     return dir.path("fifo");
                 },
                 "不是普通文件"},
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
                 "不是普通文件"},
        TOddPath{"DeviceNode", [](TScratchDir&) { return std::string("/dev/zero"); },
                 "不是普通文件"}),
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
// Files that cannot be opened or read whole: a reason on their line, and the run goes on

struct TFailureCase {
    const char* name;
    // Makes the file at the middle of three; may change it from the hook, after its first chunk.
    std::string (*make)(TScratchDir& dir);
    void (*change)(const std::string& path, TScratchDir& dir);
    const char* line;    // on the result list
    const char* action;  // on the error box: "open" or "read"
    const char* reason;  // after the path
};

void PrintTo(const TFailureCase& failure, std::ostream* out) { *out << failure.name; }

class RunFailureTest : public testing::TestWithParam<TFailureCase> {};

TEST_P(RunFailureTest, SaysWhyAndGoesOn) {
    const TFailureCase& failure = GetParam();
    TScratchDir dir;
    const std::string first = SomeBytes(40000, 3), third = SomeBytes(3 * Chunk, 4);
    const std::string badPath = failure.make(dir);
    TSession session = SessionOf({dir.file("first", first), badPath, dir.file("third", third)});
    TRunOptions options;
    options.afterChunk = [&](std::size_t index, std::int64_t bytesRead) {
        if (index == 1 && bytesRead == std::int64_t{Chunk} && failure.change) {
            failure.change(badPath, dir);
        }
    };
    const int openDescriptors = OpenDescriptorCount();

    EXPECT_FALSE(RunToEnd(session, options).stopped);

    EXPECT_EQ(ResultLines(session),
              (std::vector<std::string>{ReferenceDigestOf(first), failure.line,
                                        ReferenceDigestOf(third)}));
    ASSERT_EQ(session.failures(), std::vector<std::size_t>{1});
    // An open failure keeps the program's old English form; the rest is said in Chinese.
    EXPECT_EQ(FailureMessage(session.entries()[1]),
              std::string(failure.action) == "open"
                  ? "Cannot open file \"" + badPath + "\". " + failure.reason
                  : "无法读取文件“" + badPath + "”：" + failure.reason);
    EXPECT_EQ(OpenDescriptorCount(), openDescriptors) << "every file is closed";
}

std::string VictimFile(TScratchDir& dir) { return dir.file("victim", SomeBytes(6 * Chunk, 5)); }

// Written out, then dropped from memory, so that reading it takes the disk.
void DropFromMemory(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    EXPECT_EQ(::fdatasync(descriptor), 0);
    EXPECT_EQ(::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED), 0);
    ::close(descriptor);
}

// Large enough to be read past the cache, with reads queued far ahead of the digest.
std::string VictimOnDisk(TScratchDir& dir) {
    const std::string path = dir.file("victim", SomeBytes(40 * Chunk + 7, 5));
    DropFromMemory(path);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunFailureTest,
    testing::Values(
        // Another program holds the file under an exclusive lock: kept out, even as root.
        TFailureCase{"LockedByAnother",
                     [](TScratchDir& dir) {
                         const std::string path = dir.file("locked", "locked content");
                         const int descriptor = ::open(path.c_str(), O_RDWR);
                         EXPECT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
                         dir.hold(descriptor);
                         return path;
                     },
                     nullptr, "无法打开：另一个程序正在使用此文件", "open",
                     "另一个程序正在使用此文件"},
        TFailureCase{"LoopOfSymlinks",
                     [](TScratchDir& dir) {
                         fs::create_symlink(dir.path("loop2"), dir.path("loop1"));
                         fs::create_symlink(dir.path("loop1"), dir.path("loop2"));
                         return dir.path("loop1");
                     },
                     nullptr, "无法打开：符号链接层数过多", "open", "符号链接层数过多"},
        TFailureCase{"NameTooLong",
                     [](TScratchDir& dir) { return dir.path(std::string(300, 'n')); }, nullptr,
                     "无法打开：文件名太长", "open", "文件名太长"},
        TFailureCase{"Overwritten", VictimFile,
                     [](const std::string& path, TScratchDir&) {
                         const int descriptor = ::open(path.c_str(), O_WRONLY);
                         EXPECT_EQ(::pwrite(descriptor, "!", 1, 3 * Chunk), 1);
                         ::close(descriptor);
                     },
                     "读取时文件被修改", "read", "读取时文件被修改"},
        TFailureCase{"Truncated", VictimFile,
                     [](const std::string& path, TScratchDir&) {
                         EXPECT_EQ(::truncate(path.c_str(), 2 * Chunk + 5), 0);
                     },
                     "读取时文件被修改", "read", "读取时文件被修改"},
        TFailureCase{"TruncatedOnDisk", VictimOnDisk,
                     [](const std::string& path, TScratchDir&) {
                         EXPECT_EQ(::truncate(path.c_str(), 9 * Chunk + 5), 0);
                     },
                     "读取时文件被修改", "read", "读取时文件被修改"},
        TFailureCase{"Extended", VictimFile,
                     [](const std::string& path, TScratchDir&) {
                         const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND);
                         EXPECT_EQ(::write(descriptor, "more", 4), 4);
                         ::close(descriptor);
                     },
                     "读取时文件被修改", "read", "读取时文件被修改"},
        // The open file itself stays untouched; only the end shows that the path now names
        // another file.
        TFailureCase{"Replaced", VictimFile,
                     [](const std::string& path, TScratchDir& dir) {
                         const std::string other = dir.file("other", SomeBytes(6 * Chunk, 6));
                         EXPECT_EQ(::rename(other.c_str(), path.c_str()), 0);
                     },
                     "读取时文件被修改", "read", "读取时文件被修改"},
        TFailureCase{
            "Removed", VictimFile,
            [](const std::string& path, TScratchDir&) { EXPECT_EQ(::unlink(path.c_str()), 0); },
            "读取时文件被修改", "read", "读取时文件被修改"}),
    [](const testing::TestParamInfo<TFailureCase>& info) { return std::string(info.param.name); });

// One big BLAKE3 file alone, which the run reads in pieces shared out between threads: changed
// after its first piece (cut inside the next piece or before it, lengthened, written over
// further on), it ends as any file changed while read does; a stop there leaves it without a
// result; left alone, its digest is that of its bytes fed plainly.
TEST(RunSharedPiecesTest, ChangesAndStopsEndAsForAnyFile) {
    constexpr std::size_t Piece = TRun::SharedPieceSize;
    const std::string bytes = SomeBytes(3 * Piece + Chunk + 3, 77);
    TBlake3Context plain;
    Blake3Start(plain);
    Blake3Feed(plain, bytes.data(), bytes.size());
    TBlake3Digest digest;
    Blake3Finish(digest, plain);
    const auto cutTo = [](const std::string& path, std::size_t size) {
        EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    };
    const struct {
        const char* name;
        std::function<void(const std::string&)> change;
        bool stop;
        std::string line;
    } cases[] = {
        {"untouched", nullptr, false, Blake3ToText(digest)},
        {"cut inside the next piece", [&](const std::string& path) { cutTo(path, Piece + 5); },
         false, "读取时文件被修改"},
        {"cut before it", [&](const std::string& path) { cutTo(path, Piece); }, false,
         "读取时文件被修改"},
        {"cut in the last chunks", [&](const std::string& path) { cutTo(path, 3 * Piece + 9); },
         false, "读取时文件被修改"},
        {"lengthened",
         [](const std::string& path) {
             const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND);
             EXPECT_EQ(::write(descriptor, "more", 4), 4);
             ::close(descriptor);
         },
         false, "读取时文件被修改"},
        {"written over",
         [](const std::string& path) {
             const int descriptor = ::open(path.c_str(), O_WRONLY);
             EXPECT_EQ(::pwrite(descriptor, "!", 1, 2 * Piece + 1), 1);
             ::close(descriptor);
         },
         false, "读取时文件被修改"},
        {"stopped", nullptr, true, ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        TScratchDir dir;
        const std::string path = dir.file("big", bytes);
        TSession session = SessionOf({path});
        TRunOptions options;
        options.algorithm = TAlgorithm::Blake3;
        // Once, at the first chunk past the first piece: a read may stop short where part of the
        // file has left memory, and then no count lands on the piece's end exactly.
        bool acted = false;
        options.afterChunk = [&](std::size_t, std::int64_t bytesRead) {
            if (acted || bytesRead < std::int64_t{Piece}) return;
            acted = true;
            if (each.change) each.change(path);
            if (each.stop) session.requestStop();
        };
        const int openDescriptors = OpenDescriptorCount();
        const TSession::TUpdate last = RunToEnd(session, options);
        EXPECT_EQ(last.stopped, each.stop);
        if (each.stop) {
            EXPECT_EQ(session.entries()[0].result.outcome, TOutcome::Pending);
        } else {
            EXPECT_EQ(ResultLines(session), std::vector<std::string>{each.line});
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (OpenDescriptorCount() != openDescriptors &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(OpenDescriptorCount(), openDescriptors) << "the file is closed";
    }
}

// ---------------------------------------------------------------------------------------------
// Stopping

struct TStopCase {
    std::size_t stopIn;
    std::size_t filesInFlight;
};

class RunStopTest : public testing::TestWithParam<TStopCase> {};

TEST_P(RunStopTest, KeepsWhatWasFinishedAndNothingElse) {
    // One worker, so that "finished" is exactly the files before the one stopped in when it
    // reads one file at a time, and none at all when it reads all four side by side.
    const auto [stopIn, filesInFlight] = GetParam();
    TScratchDir dir;
    std::vector<std::string> paths, expected;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string bytes = SomeBytes(3 * Chunk, static_cast<unsigned>(40 + i));
        paths.push_back(dir.file("f" + std::to_string(i), bytes));
        if (i < stopIn && filesInFlight == 1) expected.push_back(ReferenceDigestOf(bytes));
    }
    TSession session = SessionOf(paths);
    // The worker waits in the middle of the file while the stop is asked for, as from Esc.
    std::atomic<bool> reached{false}, asked{false};
    TRunOptions options;
    options.workers = 1;
    options.filesInFlight = filesInFlight;
    options.afterChunk = [&](std::size_t index, std::int64_t) {
        if (index != stopIn) return;
        reached = true;
        WaitFor(asked);
    };
    const int openDescriptors = OpenDescriptorCount();
    ASSERT_TRUE(session.start(options));
    TSession::TUpdate last;
    while (!reached) last = session.poll();
    session.requestStop();
    asked = true;
    while (!last.ended) last = session.poll();

    EXPECT_TRUE(last.stopped);
    EXPECT_EQ(ResultLines(session), expected);
    for (std::size_t i = stopIn; i < paths.size(); ++i) {
        EXPECT_EQ(session.entries()[i].result.outcome, TOutcome::Pending);
    }
    EXPECT_EQ(session.entries().size(), paths.size()) << "the list itself stays";
    // The stop does not wait for the worker, which closes its file as it leaves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (OpenDescriptorCount() != openDescriptors &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(OpenDescriptorCount(), openDescriptors);
    // The next run starts over and reads them all.
    EXPECT_FALSE(RunToEnd(session).stopped);
    EXPECT_EQ(session.resultCount(), paths.size());
}

INSTANTIATE_TEST_SUITE_P(Points, RunStopTest,
                         testing::Values(TStopCase{0, 1}, TStopCase{1, 1}, TStopCase{3, 1},
                                         TStopCase{1, 4}, TStopCase{3, 4}));

TEST(RunStopTest, DestroyingASessionStopsItsRun) {
    TScratchDir dir;
    const std::string path = dir.file("big", SomeBytes(8 * Chunk, 9));
    // Shared with the workers, which may still be in the hook when the session is gone.
    const auto chunks = std::make_shared<std::atomic<int>>(0);
    {
        TSession session = SessionOf({path, path, path, path});
        TRunOptions options;
        options.afterChunk = [chunks](std::size_t, std::int64_t) {
            ++*chunks;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        ASSERT_TRUE(session.start(options));
    }
    EXPECT_LT(chunks->load(), 4 * 7) << "the workers stopped instead of reading on";
}

// A worker may sit in a read that never comes back (a dead network mount). The stop must not
// wait for it, and the list must be free to change while it sits there.
TEST(RunStopTest, AWorkerHeldInAReadDoesNotHoldUpTheStop) {
    TScratchDir dir;
    const std::string held = dir.file("held", SomeBytes(3 * Chunk, 11));
    const std::string other = dir.file("other", SomeBytes(Chunk + 5, 12));
    struct THold {
        std::atomic<bool> reached{false}, release{false}, left{false};
    };
    const auto hold = std::make_shared<THold>();
    TSession session = SessionOf({held, other});
    TRunOptions options;
    options.workers = 1;
    options.afterChunk = [hold](std::size_t index, std::int64_t) {
        if (index != 0 || hold->left) return;
        hold->reached = true;
        WaitFor(hold->release);
        hold->left = true;
    };
    ASSERT_TRUE(session.start(options));
    while (!hold->reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    session.requestStop();
    const TSession::TUpdate last = session.poll();
    EXPECT_TRUE(last.ended) << "the first poll after the stop ends the run";
    EXPECT_TRUE(last.stopped);
    EXPECT_FALSE(session.running());
    EXPECT_EQ(session.resultCount(), 0u);

    // The list changes under the held worker, which then comes back and must leave it alone.
    ASSERT_TRUE(session.clear());
    ASSERT_TRUE(session.append(other));
    hold->release = true;
    while (!hold->left) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    RunToEnd(session);
    EXPECT_EQ(ResultLines(session), std::vector<std::string>{ReferenceDigestOf(ReadWhole(other))});
}

// ---------------------------------------------------------------------------------------------
// Reading to the end

// The size a file's look gives is no promise: files in /proc and /sys say 0, or 4096, and hold
// something else. Each is read until a read returns nothing, as md5sum reads it.
TEST(RunReadTest, ReadsPseudoFilesToTheirEnd) {
    int checked = 0;
    for (const char* path : {"/proc/version", "/proc/sys/kernel/ostype",
                             "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        SCOPED_TRACE(path);
        const std::string content = ReadWhole(path);
        if (content.empty()) continue;  // not on this system
        ++checked;
        TSession session = SessionOf({path});
        RunToEnd(session);
        EXPECT_EQ(ResultLines(session), std::vector<std::string>{ReferenceDigestOf(content)});
    }
    if (checked == 0) GTEST_SKIP() << "no pseudo-file to read here";
}

// A file that was not there when the sizes were looked at, but is by its turn, is read.
TEST(RunReadTest, AFileThatAppearsBeforeItsTurnIsRead) {
    TScratchDir dir;
    const std::string first = dir.file("first", SomeBytes(2 * Chunk, 21));
    const std::string late = dir.path("late");
    struct THold {
        std::atomic<bool> reached{false}, release{false};
    };
    const auto hold = std::make_shared<THold>();
    TSession session = SessionOf({first, late});
    TRunOptions options;
    // One file at a time, so that the late file's turn comes after the first file's chunks.
    options.workers = 1;
    options.filesInFlight = 1;
    options.afterChunk = [hold](std::size_t index, std::int64_t) {
        if (index != 0) return;
        hold->reached = true;
        WaitFor(hold->release);
    };
    ASSERT_TRUE(session.start(options));
    TSession::TUpdate update;
    while (!hold->reached || !update.progress.totalKnown) update = session.poll();
    const std::string bytes = SomeBytes(Chunk / 2, 22);
    dir.file("late", bytes);
    hold->release = true;
    while (!update.ended) update = session.poll();
    EXPECT_EQ(ResultLines(session), (std::vector<std::string>{ReferenceDigestOf(ReadWhole(first)),
                                                              ReferenceDigestOf(bytes)}));
}

// Files that must come from the disk, large ones read past the cache, have the same digests.
TEST(RunReadTest, FilesNotInMemory) {
    TScratchDir dir;
    std::vector<std::string> paths, digests;
    for (const std::size_t size :
         {5000u, (1u << 20) + 1, 2u << 20, (2u << 20) + 1, (5u << 20) + 4097}) {
        const std::string bytes = SomeBytes(size, static_cast<unsigned>(size));
        paths.push_back(dir.file("f" + std::to_string(size), bytes));
        digests.push_back(ReferenceDigestOf(bytes));
        DropFromMemory(paths.back());
    }
    TSession session = SessionOf(paths);
    const int openDescriptors = OpenDescriptorCount();
    RunToEnd(session);
    EXPECT_EQ(ResultLines(session), digests);
    EXPECT_EQ(OpenDescriptorCount(), openDescriptors) << "every file is closed";
}

// A folder removed with all its files while they are read: each file read before has its digest,
// each one in hand when the folder went is a changed file, each one after is missing, and nothing
// stays open.
TEST(RunReadTest, AFolderRemovedDuringTheRun) {
    TScratchDir dir;
    fs::create_directory(dir.path("folder"));
    std::vector<std::string> paths, digests;
    for (std::size_t i = 0; i < 300; ++i) {
        const std::string bytes = SomeBytes(i % 7 == 0 ? 3 * Chunk + i : i * 97, 40 + i);
        paths.push_back(dir.file("folder/" + std::to_string(i), bytes));
        digests.push_back(ReferenceDigestOf(bytes));
    }
    TSession session = SessionOf(paths);
    TRunOptions options;
    options.afterChunk = [&, removed = std::make_shared<std::atomic<bool>>(false)](
                             std::size_t index, std::int64_t) {
        // Renamed away first: remove_all alone takes its files one by one, in the folder's own
        // order, while the other worker goes on opening them.
        if (index >= 100 && !removed->exchange(true)) {
            fs::rename(dir.path("folder"), dir.path("gone"));
            fs::remove_all(dir.path("gone"));
        }
    };
    const int openDescriptors = OpenDescriptorCount();
    EXPECT_FALSE(RunToEnd(session, options).stopped);
    const std::vector<std::string> lines = ResultLines(session);
    ASSERT_EQ(lines.size(), paths.size());
    std::size_t missing = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THAT(lines[i], testing::AnyOf(digests[i], "读取时文件被修改", "文件不存在"));
        missing += lines[i] == "文件不存在";
    }
    EXPECT_GT(missing, 0u);
    EXPECT_EQ(lines.back(), "文件不存在");
    EXPECT_EQ(OpenDescriptorCount(), openDescriptors) << "every file is closed";
}

// ---------------------------------------------------------------------------------------------
// How the files of a disk are read

struct TPlanCase {
    const char* name;
    TDiskFacts facts;
    TReadingPlan plan;
};

class ReadingPlanTest : public testing::TestWithParam<TPlanCase> {};

TEST_P(ReadingPlanTest, OneAtATimeInTheDisksOrderOnlyWhereTheDiskSeeks) {
    const TReadingPlan plan = PlanReading(GetParam().facts);
    EXPECT_EQ(plan.oneAtATime, GetParam().plan.oneAtATime);
    EXPECT_EQ(plan.inDiskOrder, GetParam().plan.inDiskOrder);
}

INSTANTIATE_TEST_SUITE_P(Disks, ReadingPlanTest,
                         testing::Values(TPlanCase{"Spinning", {true}, {true, true}},
                                         TPlanCase{"Solid", {false}, {false, false}},
                                         TPlanCase{"SaysNothing", {}, {false, false}}),
                         [](const testing::TestParamInfo<TPlanCase>& info) {
                             return std::string(info.param.name);
                         });

// Writers that hold a file under an exclusive lock, as the system lists them: only they keep
// a small file from being read.
struct TLockListCase {
    const char* name;
    const char* list;
    std::optional<std::vector<std::uint64_t>> held;
};

class WriterLockListTest : public testing::TestWithParam<TLockListCase> {};

TEST_P(WriterLockListTest, NamesTheFilesOfExclusiveFlocksAlone) {
    EXPECT_EQ(FilesHeldForWriting(GetParam().list), GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, WriterLockListTest,
    testing::Values(TLockListCase{"Empty", "", std::vector<std::uint64_t>{}},
                    TLockListCase{"Writers",
                                  "1: FLOCK  ADVISORY  WRITE 31372 fe:00:10952993 0 EOF\n"
                                  "2: FLOCK  ADVISORY  WRITE 4 08:02:77 0 EOF\n",
                                  std::vector<std::uint64_t>{77, 10952993}},
                    TLockListCase{"ReadersRecordLocksAndWaiters",
                                  "1: FLOCK  ADVISORY  READ  31372 fe:00:10 0 EOF\n"
                                  "2: POSIX  ADVISORY  WRITE 412 08:02:11 0 EOF\n"
                                  "3: OFDLCK ADVISORY  WRITE -1 08:02:12 0 EOF\n"
                                  "4: FLOCK  ADVISORY  READ  31372 fe:00:13 0 EOF\n"
                                  "4: -> FLOCK  ADVISORY  WRITE 5 fe:00:13 0 EOF",
                                  std::vector<std::uint64_t>{}},
                    TLockListCase{"AWriterWithoutItsFile",
                                  "1: FLOCK  ADVISORY  WRITE 31372 0 EOF\n", std::nullopt}),
    [](const testing::TestParamInfo<TLockListCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The list while a run reads it

TEST(SessionTest, NothingChangesTheListDuringARun) {
    TScratchDir dir;
    const std::string a = dir.file("a", SomeBytes(4 * Chunk, 1)), b = dir.file("b", "b");
    TSession session = SessionOf({a, b});
    std::atomic<bool> release{false};
    TRunOptions options;
    options.afterChunk = [&](std::size_t, std::int64_t) { WaitFor(release); };
    ASSERT_TRUE(session.start(options));

    EXPECT_FALSE(session.append(b));
    EXPECT_FALSE(session.removeRows({0}));
    EXPECT_FALSE(session.clear());
    EXPECT_FALSE(session.setExpected(0, TAnyDigest{}));
    EXPECT_FALSE(session.start());
    release = true;
    TSession::TUpdate update;
    do update = session.poll();
    while (!update.ended);

    EXPECT_EQ(ResultLines(session),
              (std::vector<std::string>{ReferenceDigestOf(ReadWhole(a)), ReferenceDigestOf("b")}));
    EXPECT_TRUE(session.append(b));
    EXPECT_EQ(session.resultCount(), 2u) << "a file added behind a run has no result yet";
    EXPECT_TRUE(session.removeRows({0}));
    EXPECT_EQ(session.resultCount(), 1u);
    EXPECT_EQ(session.entries().size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Names that are not UTF-8

TEST(PathBytesTest, ANameInGbkGoesThroughRunAndResultsFileByteForByte) {
    TScratchDir dir;
    const std::string gbkName = "\xB0\xA1\xC4\xE3.txt";  // 啊你.txt in GBK
    const std::string path = dir.file(gbkName, "content");
    TSession session = SessionOf({path});
    RunToEnd(session);

    EXPECT_EQ(ResultLines(session), std::vector<std::string>{ReferenceDigestOf("content")});
    const std::string target = dir.path("results.txt");
    EXPECT_EQ(WriteFileWholeOrNothing(target, ResultsFileBytes(session.entries(), ResultLine)), 0u);
    EXPECT_EQ(ReadWhole(target), ReferenceDigestOf("content") + " --- " + path + "\r\n");
    EXPECT_EQ(DisplayTextOf(path), dir.path("\\xB0\\xA1\\xC4\\xE3.txt"));
}

TEST(PathBytesTest, DisplayTextShowsEveryByteThatIsNotUtf8) {
    const struct {
        std::string bytes, shown;
    } cases[] = {
        {"/数据/照片 1.jpg", "/数据/照片 1.jpg"},
        {"a\xFF"
         "b",
         "a\\xFFb"},
        {"\xC0\xAF", "\\xC0\\xAF"},                    // an overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
        {"\xE4\xB8", "\\xE4\\xB8"},                    // cut short at the end
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},      // a four-byte character
    };
    for (const auto& each : cases) EXPECT_EQ(DisplayTextOf(each.bytes), each.shown) << each.shown;
}

// ---------------------------------------------------------------------------------------------
// The results file

TEST(ResultsFileTest, OneLinePerEntryWithItsResult) {
    std::vector<TEntry> entries(3);
    entries[0].path = "/a b/中文.bin";
    entries[0].result.outcome = TOutcome::Digested;
    for (int i = 0; i < 16; ++i) entries[0].result.digest.bytes[i] = static_cast<std::uint8_t>(i);
    entries[1].path = "/gone";
    entries[1].result.outcome = TOutcome::Missing;
    entries[2].path = "/locked";
    entries[2].result = {TOutcome::OpenFailed, {}, EACCES};
    EXPECT_EQ(ResultsFileBytes(entries, ResultLine),
              "000102030405060708090a0b0c0d0e0f --- /a b/中文.bin\r\n"
              "文件不存在 --- /gone\r\n"
              "无法打开：拒绝访问 --- /locked\r\n");
    EXPECT_EQ(ResultsFileBytes({}, ResultLine), "");
}

struct TSaveFailure {
    const char* name;
    std::size_t contentSize;
    rlim_t sizeLimit;
};

class ResultsFileFailureTest : public testing::TestWithParam<TSaveFailure> {};

TEST_P(ResultsFileFailureTest, KeepsTheOldFile) {
    TScratchDir dir;
    const std::string target = dir.file("results.txt", "old contents");

    // A file-size limit holds for root too; with SIGXFSZ ignored, writes past it fail.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit limit = oldLimit;
    limit.rlim_cur = GetParam().sizeLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::uint32_t error =
        WriteFileWholeOrNothing(target, std::string(GetParam().contentSize, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(SaveErrorText(target, error), "无法保存文件“" + target + "”：文件太大");
    EXPECT_EQ(ReadWhole(target), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("")), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(Writes, ResultsFileFailureTest,
                         testing::Values(TSaveFailure{"PartWay", 1 << 20, 64 << 10},
                                         TSaveFailure{"AtTheLastWrite", 100, 10}),
                         [](const testing::TestParamInfo<TSaveFailure>& info) {
                             return std::string(info.param.name);
                         });

TEST(ResultsFileTest, ReplacesTheFileALinkPointsTo) {
    TScratchDir dir;
    const std::string real = dir.file("real.txt", "old");
    fs::create_symlink(real, dir.path("link.txt"));
    EXPECT_EQ(WriteFileWholeOrNothing(dir.path("link.txt"), "new"), 0u);
    EXPECT_EQ(ReadWhole(real), "new");
    EXPECT_TRUE(fs::is_symlink(dir.path("link.txt")));
    EXPECT_EQ(SaveErrorText(dir.path("no folder/x.txt"),
                            WriteFileWholeOrNothing(dir.path("no folder/x.txt"), "new")),
              "无法保存文件“" + dir.path("no folder/x.txt") + "”：找不到文件");
}

// ---------------------------------------------------------------------------------------------
// Sizes beyond 32 bits

TEST(RunSlowTest, DigestsAFileBeyondFourGiBWhole) {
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

    const std::vector<TEntry> entries{{path, {}, {}}};
    TRun run(entries);
    while (!run.progress().ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(run.readyCount(), 1u);
    EXPECT_EQ(ResultLine(run.takeResult(0)), reference.text());
    EXPECT_EQ(run.progress().bytesDone, static_cast<std::uint64_t>(Size));
    EXPECT_EQ(run.progress().bytesTotal, static_cast<std::uint64_t>(Size));
    // Every chunk rises by far less than a point, so the bar follows the percentage to the end.
    EXPECT_EQ(run.steps(0), 100);
}

}  // namespace
