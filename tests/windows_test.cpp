// The core on Windows: the run over real files (sizes on the chunk's edges, names Windows treats
// specially, long paths, a file another program holds open), the results file in the ANSI code
// page, and the whole-or-nothing save. Fixtures are written through the system calls with literal
// paths (the \\?\ form), independently of the core's own path handling.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileAccess.h"
#include "ResultsFile.h"
#include "Session.h"
#include "WindowsProgram.h"
#include "WindowsTempFolder.h"
#include "Wording.h"
#include "md5.h"

namespace {

// Taken from the run itself, so the file sizes built from it stay on the chunk's edges if the
// chunk size changes.
constexpr std::size_t Chunk = TRun::ReadChunkSize;
// The reason expected wherever a sharing violation is reported: by a run, by a second open of an
// input file, and by a save over a held file.
constexpr char InUse[] = "另一个程序正在使用此文件";

// Goes through the literal path form, so names with a trailing dot or past MAX_PATH are read
// exactly. Sharing only reads makes the open fail while anyone still has the file open for
// writing, so it also needs the save under test to have closed its handle.
std::string ContentsOf(const std::string& path) {
    const HANDLE file = ::CreateFileW(Literal(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    Check(file != INVALID_HANDLE_VALUE, "CreateFileW");
    std::string bytes;
    char piece[65536];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so the count has to end the loop
    // as well as the return value.
    while (::ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0)
        bytes.append(piece, got);
    ::CloseHandle(file);
    return bytes;
}

// Another program's open that shares nothing, as an editor or a copy in progress holds it.
class THeldOpen {
public:
    // The share mode of 0 makes every other open for reading, writing or deleting fail with a
    // sharing violation for as long as this object lives. The file must exist already, because of
    // OPEN_EXISTING.
    explicit THeldOpen(const std::string& path)
        : handle_(::CreateFileW(Literal(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr)) {
        Check(handle_ != INVALID_HANDLE_VALUE, "CreateFileW");
    }
    ~THeldOpen() { ::CloseHandle(handle_); }
    // The object owns its handle; a copy would close the same handle a second time.
    THeldOpen(const THeldOpen&) = delete;
    THeldOpen& operator=(const THeldOpen&) = delete;

private:
    HANDLE handle_;
};

// The generator's sequence is fixed by the C++ standard, so one seed gives the same bytes on every
// run and a failure can be repeated. Each byte is the low eight bits of one 32-bit number; a size
// of 0 gives an empty string.
std::string RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// The expected digest comes from feeding md5.h's engine in a single call, not from published
// values, so the tests built on it check how files are read rather than the algorithm. The length
// is narrowed to 32 bits: the bytes must stay under 4 GiB.
std::string DigestOf(const std::string& bytes) {
    TMd5Context context;
    Md5Start(context);
    Md5Feed(context, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    TMd5Digest digest;
    Md5Finish(digest, context);
    return Md5ToText(digest);
}

// The results of one run over the paths, in list order.
std::vector<TEntry> RunOver(const std::vector<std::string>& paths, unsigned workers = 2,
                            std::size_t filesInFlight = 0) {
    TSession session;
    // Callers match entries to paths by index, so each path has to become an entry of its own, in
    // order, even when several spell the same file.
    for (const std::string& path : paths) session.append(path);
    TRunOptions options;
    options.workers = workers;
    options.filesInFlight = filesInFlight;
    session.start(options);
    while (!session.poll().ended) ::Sleep(1);
    // Returned by value, since the session ends with this function.
    return session.entries();
}

// Sets the current folder for as long as it lives.
class TInFolder {
public:
    // The current folder belongs to the whole process, so it is changed only for a test that needs
    // relative paths and is put back by the destructor.
    explicit TInFolder(const std::string& folder) {
        wchar_t previous[MAX_PATH + 1];
        ::GetCurrentDirectoryW(MAX_PATH + 1, previous);
        previous_ = previous;
        Check(::SetCurrentDirectoryW(Widened(folder).c_str()), "SetCurrentDirectoryW");
    }
    // Windows keeps a process's current folder open and will not remove it. An object of this
    // class must therefore be declared after the TTempFolder it enters, so that it is destroyed
    // first.
    ~TInFolder() { ::SetCurrentDirectoryW(previous_.c_str()); }

private:
    std::wstring previous_;
};

// Five folders of 60 characters: with the temporary folder in front, past MAX_PATH (260).
const std::string LongName = [] {
    std::string name;
    // Five times 61 characters with the backslashes, and 13 for the file name, make 318. Each part
    // stays well under the 255 characters a single name may have.
    for (char letter = 'a'; letter < 'f'; ++letter) name += std::string(60, letter) + "\\";
    return name + "long path.bin";
}();

TEST(WindowsRun, DigestsFilesOfEverySizeAndName) {
    // Ordinary Windows path handling drops a trailing dot or space, which would turn the three
    // "same name" rows into one file. Their sizes of 301, 302 and 303 and their different seeds
    // give three digests, so reading the wrong one of them shows.
    const struct {
        const char* label;
        std::string name;
        std::size_t size;
    } rows[] = {
        {"empty", "empty.bin", 0},
        {"one byte", "one.bin", 1},
        {"a chunk less one byte", "short.bin", Chunk - 1},
        {"one chunk", "chunk.bin", Chunk},
        {"a chunk and one byte", "over.bin", Chunk + 1},
        {"three chunks and a tail", "several.bin", 3 * Chunk + 17},
        {"more chunks than are read ahead", "big.bin", 9 * Chunk + 3},
        {"Chinese name", "校验 数据（一）.txt", 1000},
        {"name ending in a dot", "same name.", 301},
        {"name ending in a space", "same name ", 302},
        {"the name without them", "same name", 303},
        {"path past MAX_PATH", LongName, 2 * Chunk + 5},
    };
    TTempFolder folder;
    std::vector<std::string> paths, digests;
    std::uint32_t seed = 1;
    for (const auto& row : rows) {
        const std::string bytes = RandomBytes(row.size, seed++);
        paths.push_back(folder.write(row.name, bytes));
        digests.push_back(DigestOf(bytes));
    }
    // The long path has to stay the last row, as back() is what is measured. The check keeps that
    // row from passing without really going past the limit.
    ASSERT_GT(Widened(paths.back()).size(), 260u);

    const std::vector<TEntry> entries = RunOver(paths);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // The outcome is compared before the digest, and the result line goes into the message, so
        // that a file that could not be read shows its reason and not just a digest that differs.
        EXPECT_EQ(entries[i].result.outcome, TOutcome::Digested)
            << rows[i].label << ": " << ResultLine(entries[i].result);
        EXPECT_EQ(ResultLine(entries[i].result), digests[i]) << rows[i].label;
    }
}

// Large files, whose chunks are read ahead of their digest, beside small ones: the same digests
// however the files are read.
TEST(WindowsRun, LargeFilesReadAheadGiveTheSameDigestsEveryWay) {
    const struct {
        const char* label;
        const char* variable;
        const char* value;
    } ways[] = {
        {"overlapped reads", "CHECKMD5_IO_URING", ""},
        {"the plain calls", "CHECKMD5_IO_URING", "0"},
        {"one file at a time, as from a spinning disk", "CHECKMD5_DISK", "spinning"},
    };
    TTempFolder folder;
    std::vector<std::string> paths, digests;
    std::uint32_t seed = 40;
    // The 1000 is spelled as std::size_t because the braced list needs one type for all its
    // elements; a plain int beside the others would not compile. The sizes differ, so the file
    // names made from them do too.
    for (const std::size_t size : {20 * Chunk, std::size_t{1000}, 9 * Chunk + 3, Chunk}) {
        const std::string bytes = RandomBytes(size, seed++);
        paths.push_back(folder.write("f" + std::to_string(size), bytes));
        digests.push_back(DigestOf(bytes));
    }
    for (const auto& way : ways) {
        // An empty value removes the variable, so the first way runs with it unset. The same call
        // after the run removes it again; without that, one way's setting would carry over into
        // the next way and into later tests.
        ASSERT_EQ(::_putenv_s(way.variable, way.value), 0);
        // A single worker has to handle the large and the small files together.
        const std::vector<TEntry> entries = RunOver(paths, 1);
        ::_putenv_s(way.variable, "");
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(ResultLine(entries[i].result), digests[i]) << way.label << ", " << paths[i];
        }
    }
}

// The file must exist for the system to know its short name. When the buffer is too small the call
// returns the size it needs rather than 0, which is why the length is checked at both ends. On a
// volume without short names the long form comes back, and the row repeats the absolute path.
std::string ShortPathOf(const std::string& path) {
    wchar_t shortPath[MAX_PATH + 1];
    const DWORD length = ::GetShortPathNameW(Widened(path).c_str(), shortPath, MAX_PATH + 1);
    Check(length > 0 && length <= MAX_PATH, "GetShortPathNameW");
    return Utf8FromWide(shortPath, length);
}

// Changes ASCII letters only. Every byte of a longer UTF-8 sequence is 0x80 or above and so
// outside a to z, which leaves names such as 数据 intact.
std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return text;
}

TEST(WindowsRun, EverySpellingOfAPathReadsTheSameFile) {
    TTempFolder folder;
    const std::string bytes[] = {RandomBytes(Chunk + 3, 7), RandomBytes(3 * Chunk, 8)};
    const std::string names[] = {"sub\\数据.bin", "sub\\a long file name.bin"};
    // Declared after the temporary folder, so that the current folder is restored before that
    // folder is removed.
    const TInFolder inside(folder.path());
    // The last part of the temporary folder's path: for C:\Temp\abc it is abc. The row with
    // dot-dot uses it to climb out of the current folder and come back in.
    const std::string here = folder.path().substr(folder.path().rfind('\\') + 1);

    struct TRow {
        std::string label;
        std::string path;
        std::size_t file;
    };
    std::vector<TRow> spellings[2];
    for (std::size_t file = 0; file < 2; ++file) {
        // Written before the spellings are built, because the short name can only be asked for
        // once the file exists.
        const std::string path = folder.write(names[file], bytes[file]);
        std::string forward = path;
        std::replace(forward.begin(), forward.end(), '\\', '/');
        // Drops the four characters of "sub\", leaving the bare file name.
        const std::string name = names[file].substr(4);
        spellings[file] = {
            {"absolute", path, file},
            {"forward slashes", forward, file},
            {"dot and dot-dot", folder.path("sub\\.\\..\\sub\\\\" + name), file},
            {"relative", names[file], file},
            {"relative with dot-dot", "..\\" + here + "\\" + names[file], file},
            {"with the \\\\?\\ prefix", "\\\\?\\" + path, file},
            {"upper case", UpperCase(path), file},
            {"short name", ShortPathOf(path), file},
        };
    }
    // The two files' spellings interleaved, so that a worker may hold one file while it comes to
    // another spelling of it, and two workers each hold what the other comes to next.
    std::vector<TRow> rows;
    for (std::size_t i = 0; i < spellings[0].size(); ++i) {
        rows.push_back(spellings[0][i]);
        rows.push_back(spellings[1][i]);
    }
    std::vector<std::string> paths;
    for (const TRow& row : rows) paths.push_back(row.path);
    const struct {
        unsigned workers;
        std::size_t filesInFlight;
    } runs[] = {{1, 1}, {1, 8}, {2, 1}, {2, 8}, {2, 0}, {4, 3}};
    // A second open of a file that is already held is refused, as the WindowsInputFile test below
    // shows for TInputFile. Spellings of one file that overlap within a run must still each give
    // its digest, never an "in use" failure, whatever the number of workers and files in flight.
    for (const auto& run : runs) {
        const std::vector<TEntry> entries = RunOver(paths, run.workers, run.filesInFlight);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(ResultLine(entries[i].result), DigestOf(bytes[rows[i].file]))
                << rows[i].label << ", " << run.workers << " workers, " << run.filesInFlight
                << " files in flight";
        }
    }
}

TEST(WindowsRun, DevicesFoldersAndMissingFilesAreNotRead) {
    TTempFolder folder;
    // No file is made under any of the reserved names, so NotRegular instead of Missing shows that
    // the name was taken for a device. In "aux .tar.gz" the part before the first dot, without its
    // trailing space, is the reserved name.
    const struct {
        const char* label;
        std::string path;
        TOutcome outcome;
    } rows[] = {
        {"folder", folder.makeFolder("a folder"), TOutcome::NotRegular},
        {"folder with a trailing backslash", folder.path("a folder\\"), TOutcome::NotRegular},
        {"console", folder.path("CON"), TOutcome::NotRegular},
        {"null device", folder.path("nul"), TOutcome::NotRegular},
        {"null device with an extension", folder.path("NUL.txt"), TOutcome::NotRegular},
        {"serial port", folder.path("COM1"), TOutcome::NotRegular},
        {"printer port with an extension", folder.path("lpt1.log"), TOutcome::NotRegular},
        {"reserved name, space before the dot", folder.path("aux .tar.gz"), TOutcome::NotRegular},
        {"console input", "CONIN$", TOutcome::NotRegular},
        {"device path", "\\\\.\\NUL", TOutcome::NotRegular},
        {"drive as a device", "\\\\.\\C:", TOutcome::NotRegular},
        {"missing file", folder.path("not there.bin"), TOutcome::Missing},
        {"missing folder", folder.path("not there\\file.bin"), TOutcome::Missing},
    };
    std::vector<std::string> paths;
    for (const auto& row : rows) paths.push_back(row.path);
    const std::vector<TEntry> entries = RunOver(paths);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(entries[i].result.outcome, rows[i].outcome)
            << rows[i].label << ": " << ResultLine(entries[i].result);
    }
}

TEST(WindowsRun, FileHeldOpenByAnotherProgramIsNotRead) {
    TTempFolder folder;
    const std::string bytes = RandomBytes(5000, 3);
    const std::string path = folder.write("打开的.txt", bytes);
    {
        // The inner block limits the hold to the first run. The run after it uses the same path
        // and must succeed, which shows that the hold alone caused the failure.
        const THeldOpen held(path);
        const std::vector<TEntry> entries = RunOver({path});
        EXPECT_EQ(entries[0].result.outcome, TOutcome::OpenFailed);
        // One failure is worded in two ways, as the entry's result line and as the message naming
        // the file, and both must end in the same reason.
        EXPECT_EQ(ResultLine(entries[0].result), std::string("无法打开：") + InUse);
        EXPECT_EQ(FailureMessage(entries[0]), "Cannot open file \"" + path + "\". " + InUse);
    }
    EXPECT_EQ(ResultLine(RunOver({path})[0].result), DigestOf(bytes));
}

TEST(WindowsInputFile, NoOtherProgramWritesRenamesOrDeletesTheFileWhileItIsRead) {
    TTempFolder folder;
    const std::string path = folder.write("read.bin", "contents");
    const std::string other = folder.write("other.bin", "other");
    TInputFile file;
    ASSERT_EQ(file.open(path), TOpenOutcome::Opened);

    // This open shares everything, so only the share mode chosen by TInputFile can be what refuses
    // it.
    const HANDLE writer = ::CreateFileW(Literal(path).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Replacing a file by a rename needs the right to delete it, so this tries another way in than
    // the plain delete below.
    EXPECT_FALSE(
        ::MoveFileExW(Literal(other).c_str(), Literal(path).c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(::DeleteFileW(Literal(path).c_str()));
    // Not even the thread that has it open gets in twice; it is refused, not kept waiting.
    TInputFile second;
    EXPECT_EQ(second.open(path), TOpenOutcome::Failed);
    EXPECT_EQ(ReasonText(second.systemError()), InUse);

    // Exactly the length of "contents", so one read must fill the buffer.
    char bytes[8];
    std::size_t filled = 0;
    EXPECT_TRUE(file.read(bytes, sizeof bytes, filled));
    EXPECT_EQ(filled, sizeof bytes);
    // Asked after the refused attempts: none of them may have altered the file or moved its name
    // to another one.
    EXPECT_TRUE(file.unchanged());
    EXPECT_TRUE(file.stillNamedBy(path));
    file.close();
    // The delete that failed above now succeeds, which shows that close() gave up the handle.
    EXPECT_TRUE(::DeleteFileW(Literal(path).c_str()));
}

// Past 4 GiB every 32-bit size and offset has wrapped. Written sparse, so that it costs no disk;
// where the file system cannot do that the test is skipped rather than filling the disk.
TEST(LargeFileSlow, SparseFileOverFourGiB) {
    TTempFolder folder;
    const std::string path = folder.path("sparse.bin");
    const HANDLE file = ::CreateFileW(Literal(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    // Has to come before the writes: only a file already marked sparse keeps the long gaps between
    // the pieces from taking up disk space.
    if (!::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr)) {
        ::CloseHandle(file);
        GTEST_SKIP() << "the temporary folder's file system has no sparse files";
    }
    // A few written pieces, one across the 4 GiB mark, and zeros everywhere else.
    const std::int64_t size = (std::int64_t(1) << 32) + 3 * std::int64_t(Chunk) + 11;
    // "across the mark" has 15 bytes, 3 before the 4 GiB mark and 12 after it. The last piece ends
    // at the file's last byte and so also sets its length.
    const struct {
        std::int64_t at;
        std::string bytes;
    } pieces[] = {
        {0, "head"},
        {(std::int64_t(1) << 32) - 3, "across the mark"},
        {size - 4, "tail"},
    };
    for (const auto& piece : pieces) {
        LARGE_INTEGER at;
        at.QuadPart = piece.at;
        DWORD written = 0;
        // Moving past the end is allowed; the write that follows extends the file, and the gap
        // reads as zeros.
        ASSERT_TRUE(::SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::WriteFile(file, piece.bytes.data(), static_cast<DWORD>(piece.bytes.size()),
                                &written, nullptr));
    }
    ::CloseHandle(file);

    // The same bytes in memory, fed to the engine a megabyte at a time.
    TMd5Context context;
    Md5Start(context);
    std::string window;
    for (std::int64_t at = 0; at < size; at += std::int64_t(window.size())) {
        // The last window is cut to what remains, and the loop advances by the window's actual
        // size, so exactly size bytes are fed.
        window.assign(static_cast<std::size_t>(std::min<std::int64_t>(1 << 20, size - at)), '\0');
        for (const auto& piece : pieces) {
            for (std::size_t i = 0; i < piece.bytes.size(); ++i) {
                // The byte's place within this window: negative if it belongs to an earlier one,
                // past the end if to a later one. For the window starting at 4 GiB, the "a" of
                // "across the mark" gives -3 and was placed at 1048573 in the window before; the
                // "o" gives 0.
                const std::int64_t offset = piece.at + std::int64_t(i) - at;
                if (offset >= 0 && offset < std::int64_t(window.size())) {
                    window[static_cast<std::size_t>(offset)] = piece.bytes[i];
                }
            }
        }
        Md5Feed(context, window.data(), static_cast<std::uint32_t>(window.size()));
    }
    TMd5Digest expected;
    Md5Finish(expected, context);

    const std::vector<TEntry> entries = RunOver({path});
    EXPECT_EQ(ResultLine(entries[0].result), Md5ToText(expected));
}

TEST(WindowsNamesIn, ListsNamesExactly) {
    TTempFolder folder;
    for (const char* name : {"校验.txt", "ends in a dot.", "ends in a space ", "plain"}) {
        folder.write(name, "x");
    }
    folder.makeFolder("子文件夹");
    // Sorted before comparing, so that the test does not depend on the order in which the folder
    // is read.
    std::vector<std::string> names = NamesIn(folder.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, folder.names());
    // Four files and one folder. The count catches an error both lists might share, such as a lost
    // name or the entries "." and "..".
    EXPECT_EQ(names.size(), 5u);
}

TEST(WindowsSave, ReplacesOrCreatesTheFileWholeAndLeavesNothingElse) {
    const struct {
        const char* label;
        std::string name;
        const char* before;  // null: no file there yet
        DWORD attributes;
    } rows[] = {
        {"new file", "结果.md5", nullptr, FILE_ATTRIBUTE_NORMAL},
        {"replaced file", "results.md5", "old results", FILE_ATTRIBUTE_NORMAL},
        {"hidden file stays hidden", "hidden.md5", "old", FILE_ATTRIBUTE_HIDDEN},
        {"path past MAX_PATH", LongName, "old", FILE_ATTRIBUTE_NORMAL},
    };
    for (const auto& row : rows) {
        // A new folder for each row, so that its list of names shows only what this save left
        // behind.
        TTempFolder folder;
        const std::string target = folder.path(row.name);
        if (row.before != nullptr) {
            folder.write(row.name, row.before);
            ::SetFileAttributesW(Literal(target).c_str(), row.attributes);
        }
        // Random bytes instead of text, so that a save that translated line ends or stopped at a
        // null byte would show. At 70000 they also take more than one 65536-byte piece to read
        // back.
        const std::string contents = RandomBytes(70000, 9) + "\r\n";

        EXPECT_EQ(WriteFileWholeOrNothing(target, contents), 0u) << row.label;
        EXPECT_EQ(ContentsOf(target), contents) << row.label;
        // For the long path only its first folder appears at the top level. A name without a
        // backslash makes find return npos, and substr then keeps it whole.
        EXPECT_EQ(folder.names(), std::vector<std::string>{row.name.substr(0, row.name.find('\\'))})
            << row.label;
        const DWORD attributes = ::GetFileAttributesW(Literal(target).c_str());
        // Only the hidden bit is compared, as the system may set others, such as the archive bit,
        // by itself.
        EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, row.attributes & FILE_ATTRIBUTE_HIDDEN)
            << row.label;
    }
}

TEST(WindowsSave, FailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
    enum class TObstacle { ReadOnly, HeldOpen, MissingFolder, DeviceName };
    const struct {
        const char* label;
        TObstacle obstacle;
        std::string name;
        const char* reason;
    } rows[] = {
        {"read-only target", TObstacle::ReadOnly, "results.md5", "拒绝访问"},
        {"target open in another program", TObstacle::HeldOpen, "results.md5", InUse},
        {"folder not there", TObstacle::MissingFolder, "gone\\results.md5", "找不到路径"},
        {"device name", TObstacle::DeviceName, "nul.md5", "文件名无效"},
    };
    for (const auto& row : rows) {
        TTempFolder folder;
        const std::string target = folder.path(row.name);
        const std::string old = "old results\r\n";
        // Writing the old file would create the missing folder and remove the obstacle. The
        // device-name row does get a real file called nul.md5, possible through the literal path
        // form, and the save must leave it alone.
        if (row.obstacle != TObstacle::MissingFolder) folder.write(row.name, old);
        if (row.obstacle == TObstacle::ReadOnly) {
            ::SetFileAttributesW(Literal(target).c_str(), FILE_ATTRIBUTE_READONLY);
        }
        // Taken once the obstacle's files are in place, so that any difference afterwards comes
        // from the save.
        const std::vector<std::string> namesBefore = folder.names();

        std::uint32_t error = 0;
        if (row.obstacle == TObstacle::HeldOpen) {
            // Released before the contents are compared, since ContentsOf could not open the file
            // while it is held.
            const THeldOpen held(target);
            error = WriteFileWholeOrNothing(target, "new results\r\n");
        } else {
            error = WriteFileWholeOrNothing(target, "new results\r\n");
        }
        EXPECT_EQ(SaveErrorText(target, error), "无法保存文件“" + target + "”：" + row.reason)
            << row.label;
        EXPECT_EQ(folder.names(), namesBefore) << row.label;
        if (row.obstacle != TObstacle::MissingFolder) {
            EXPECT_EQ(ContentsOf(target), old) << row.label;
        }
    }
}

TEST(WindowsResultsFile, WrittenInTheAnsiCodePage) {
    // The expected bytes below are GBK, so under any other code page the comparison would mean
    // nothing.
    ASSERT_EQ(ResultsCodePage(), 936u) << "the tests run as Chinese Windows: LANG=zh_CN.UTF-8";
    TFileResult digested{TOutcome::Digested, {}, 0};
    // The other fifteen bytes stay zero, which gives the digest text that starts with ab.
    digested.digest.bytes[0] = 0xab;
    const std::vector<TEntry> entries = {
        {"C:\\数据\\中文.txt", {}, digested},
        {"D:\\résumé α.bin", {}, {TOutcome::OpenFailed, {}, ERROR_ACCESS_DENIED}},
        {"E:\\gone.txt", {}, {TOutcome::Missing, {}, 0}},
    };
    // Starts as the opposite of the expected answer, so the test passes only if the call really
    // sets it.
    bool inUtf8 = true;
    const std::string bytes = ResultsFileBytes(entries, ResultLine, &inUtf8);
    EXPECT_FALSE(inUtf8);
    // The reasons are converted to the code page as well as the names, and each line ends in CR
    // LF.
    EXPECT_EQ(bytes,
              "ab000000000000000000000000000000 --- C:\\\xCA\xFD\xBE\xDD\\\xD6\xD0\xCE\xC4.txt\r\n"
              "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xA3\xBA\xBE\xDC\xBE\xF8\xB7\xC3\xCE\xCA"
              " --- D:\\r\xA8\xA6sum\xA8\xA6 \xA6\xC1.bin\r\n"
              "\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA --- E:\\gone.txt\r\n");
}

TEST(WindowsResultsFile, ANameOutsideTheCodePageTurnsTheWholeFileToUtf8) {
    const char* const paths[] = {
        "C:\\Ελληνικά.txt",                // Greek
        "C:\\한국어.txt",                  // Hangul
        "C:\\हिन्दी\\file.txt",             // Devanagari
        "C:\\photo \xF0\x9F\x98\x80.jpg",  // an emoji, outside the Basic Multilingual Plane
    };
    for (const char* path : paths) {
        // The first name does fit the code page and comes before the one that does not. Its line
        // must be in UTF-8 too, so the encoding has to be settled for the whole file and not line
        // by line.
        const std::vector<TEntry> entries = {
            {"C:\\中文.txt", {}, {TOutcome::Missing, {}, 0}},
            {path, {}, {TOutcome::Missing, {}, 0}},
        };
        bool inUtf8 = false;
        EXPECT_EQ(ResultsFileBytes(entries, ResultLine, &inUtf8),
                  std::string("\xEF\xBB\xBF文件不存在 --- C:\\中文.txt\r\n文件不存在 --- ") + path +
                      "\r\n")
            << path;
        EXPECT_TRUE(inUtf8) << path;
    }
}

#ifdef CHECKMD5_PROGRAM
// CheckMD5.exe --check over md5sum's check-file form, printing what md5sum -c prints.
TEST(WindowsCommandLine, ChecksFilesAsMd5sumDoes) {
    enum class TListed { Right, Wrong, NotThere, HeldOpen };
    // The long name has 254 characters, within the limit for a single name, but with its folders
    // in front the path goes past MAX_PATH.
    const struct {
        std::string name;
        TListed listed;
        const char* printed;
    } rows[] = {
        {"good.bin", TListed::Right, "OK"},
        {"校验 数据.txt", TListed::Right, "OK"},
        {"ends in a dot.", TListed::Right, "OK"},
        {"sub\\" + std::string(250, 'n') + ".bin", TListed::Right, "OK"},
        {"changed.bin", TListed::Wrong, "FAILED"},
        {"gone.bin", TListed::NotThere, "FAILED open or read"},
        {"in use.bin", TListed::HeldOpen, "FAILED open or read"},
    };
    // The first pass keeps only the four rows that match and expects status 0; the second takes
    // all seven and expects 1.
    for (const bool allRight : {true, false}) {
        TTempFolder folder;
        std::string checkFile, expected;
        // Keeps the files held until the program has ended. THeldOpen cannot be copied, hence the
        // pointers. Declared after the folder, the vector is destroyed first, so nothing is still
        // open when the folder is removed.
        std::vector<std::unique_ptr<THeldOpen>> held;
        std::uint32_t seed = 40;
        for (const auto& row : rows) {
            if (allRight && row.listed != TListed::Right) continue;
            const std::string bytes = RandomBytes(3000, seed++);
            if (row.listed != TListed::NotThere) folder.write(row.name, bytes);
            if (row.listed == TListed::HeldOpen) {
                held.push_back(std::make_unique<THeldOpen>(folder.path(row.name)));
            }
            // The digest of the contents with one more byte: well formed, so the line is accepted,
            // but not the file's.
            const std::string digest =
                row.listed == TListed::Wrong ? DigestOf(bytes + "x") : DigestOf(bytes);
            checkFile += digest + "  " + row.name + "\n";
            // Standard output is in text mode, as for any Windows program: lines end in CR LF.
            expected += row.name + ": " + row.printed + "\r\n";
        }
        folder.write("sums.md5", checkFile);

        const TProgramRun run =
            RunProgram(CHECKMD5_PROGRAM, {"--check", "sums.md5"}, folder.path(""));
        EXPECT_EQ(run.out, expected) << run.err;
        EXPECT_EQ(run.status, allRight ? 0u : 1u) << run.err;
    }
}

// -p -r prints the names with forward slashes, in byte order of their UTF-8; a folder named
// outside the ANSI code page is a folder ("Is a directory") without -r.
TEST(WindowsCommandLine, PrintsDigestsAndWalksFolders) {
    TTempFolder folder;
    const std::string outside = "Ωμέγα 中文";  // in no single ANSI code page
    // In the order printed.
    const std::vector<std::string> names = {"B.txt", "a\\z", "a\\" + outside + ".bin", "b c"};
    std::string expected;
    std::uint32_t seed = 60;
    // Taken by copy, because the file is written under its backslash name and the same string is
    // then turned into the printed form.
    for (std::string name : names) {
        const std::string bytes = RandomBytes(1000, seed++);
        folder.write("tree\\" + name, bytes);
        std::replace(name.begin(), name.end(), '\\', '/');
        expected += DigestOf(bytes) + "  tree/" + name + "\r\n";
    }
    // Made beside tree, not inside it, so the recursive run does not meet it.
    folder.makeFolder(outside);
    TProgramRun run = RunProgram(CHECKMD5_PROGRAM, {"-p", "-r", "tree"}, folder.path(""));
    EXPECT_EQ(run.out, expected) << run.err;
    EXPECT_EQ(run.status, 0u);
    run = RunProgram(CHECKMD5_PROGRAM, {"-p", outside}, folder.path(""));
    EXPECT_EQ(run.err, "CheckMD5: '" + outside + "': Is a directory\r\n");
    EXPECT_EQ(run.status, 1u);
}

// Names compared as Windows compares them: a listed name that differs from the file's only in
// case is that file, not a missing one and a new one.
TEST(WindowsCommandLine, AuditsATreeWithNamesInAnyCase) {
    TTempFolder folder;
    const std::string photo = RandomBytes(2000, 70), moved = RandomBytes(2000, 71);
    folder.write("Photo.JPG", photo);
    folder.write("sub\\moved.jpg", moved);
    folder.write("new.jpg", "new");
    // photo.jpg differs from the file's name in case only. old.jpg does not exist, but its digest
    // is that of sub\moved.jpg, by which the audit can tell a move from a loss. new.jpg is left
    // out of the list, so it must be reported as new.
    folder.write("sums.md5", DigestOf(photo) + "  photo.jpg\n" + DigestOf(moved) + "  old.jpg\n");
    const TProgramRun run =
        RunProgram(CHECKMD5_PROGRAM, {"--audit", "-r", "sums.md5"}, folder.path(""));
    EXPECT_EQ(run.out, "photo.jpg: OK\r\nnew.jpg: NEW\r\nold.jpg: MOVED to sub/moved.jpg\r\n")
        << run.err;
    // Status 1 although every listed content was found: a new and a moved file already count as
    // differences.
    EXPECT_EQ(run.status, 1u);
}
#endif  // CHECKMD5_PROGRAM

TEST(WindowsReasons, SystemWordsStandInASentence) {
    // An error without a reason of our own is told in the system's words, without the line break
    // and full stop that would break the error box's line.
    const std::string reason = ReasonText(ERROR_INVALID_FUNCTION);
    // Stops the test here if the text is empty, because back() on an empty string is undefined.
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
    EXPECT_NE(reason.back(), '.') << reason;
}

}  // namespace
