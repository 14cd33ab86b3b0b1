// The few file-system operations a run needs: what a path names, and one file read from start to
// end, guarded against anyone changing it meanwhile.
//
// Windows can open a file with no sharing, so that nobody else may write it while it is read.
// POSIX has no such open; there the file is instead watched while it is read (its size, its
// modification time and which file the path names), and any change is reported as a failure.
// Either way the caller sees the same operations. Paths are the file system's own bytes (UTF-8 on
// Windows, where they are widened for the system calls).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
struct stat;
#endif

enum class TPathKind {
    Regular,     // a regular file, or a symbolic link to one
    Missing,     // nothing there (this includes a dangling symbolic link)
    NotRegular,  // a directory, a FIFO, a device or a socket
    Unknown,     // the path could not be examined; opening it reports why
};

struct TPathProbe {
    TPathKind kind = TPathKind::Unknown;
    std::uint64_t device = 0;  // the file system it lies on, for DiskFactsOf; also a folder's
    std::int64_t size = 0;     // of a regular file
};

TPathProbe ProbePath(const std::string& path);
#ifndef _WIN32
// The same from a look made elsewhere: its result, 0 or minus the error code, and what it saw.
TPathProbe ProbeFromLook(int result, const struct stat& status);
#endif

// What the system tells of the disk under a file system.
struct TDiskFacts {
    // The disk pays for seeking: a spinning one (Linux: its queue/rotational, a partition's
    // being its disk's; Windows: the volume's seek penalty). Empty where the system does not say.
    std::optional<bool> seeks;
};
// Asked once per device. CHECKMD5_DISK=spinning or =solid says it instead of the system: for
// tests, and for virtual disks, which often call themselves spinning whatever lies below.
TDiskFacts DiskFactsOf(std::uint64_t device);

// How the files on a disk are read.
struct TReadingPlan {
    // One file at a time comes from the disk; the others read only what is in memory already
    // and wait for their turn.
    bool oneAtATime = false;
    // The turn goes to the file that lies first on the disk (the lowest file number, which file
    // systems hand out roughly in the order of the disk), not to the first in the list.
    bool inDiskOrder = false;
};
// Two files read at once from a spinning disk take longer than one after the other, as the head
// seeks back and forth between them; other tools' users see ten to a hundred times slower runs.
// A disk that says nothing is taken for a solid-state one, whose files are best read side by side.
TReadingPlan PlanReading(const TDiskFacts& facts);

enum class TOpenOutcome { Opened, Missing, NotRegular, Failed };

// What identifies one version of a file's content: if any of these differ between two looks,
// the file was replaced or written in between.
struct TFileStamp {
    // With fileId, which file it is. POSIX: the device; Windows: the file's creation time, which
    // the open file tells at once where its volume's serial number would cost a trip elsewhere
    // (see FileAccessWindows.cpp).
    std::uint64_t device = 0;
    std::uint64_t fileId = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const TFileStamp&) const = default;
};

// One file open for sequential reading; closed by close() or at the latest by the destructor.
// Failures are returned, not thrown; systemError() then holds the system's error code, or
// failedByChange() says that someone else changed the file.
class TInputFile {
public:
    TInputFile() = default;
    ~TInputFile() { close(); }
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    // Opens only a regular file; what turns out to be anything else is not read, not even waited
    // for (a FIFO put in place of the file never blocks the open).
    TOpenOutcome open(const std::string& path);
    // Opens whatever the path gives bytes from, as any command-line reader would: a regular file,
    // a FIFO (waiting for its writer), a device, a terminal. Only a folder is refused, as
    // NotRegular. No lock is taken and no change is watched for: what is read is a stream.
    TOpenOutcome openStream(const std::string& path);
    // The process's standard input, as a stream of its own (closing it leaves standard input
    // open).
    TOpenOutcome openStandardInput();
    // The size found at open. Only a guide: some files say 0 and have content (procfs, sysfs),
    // and the reads go on to the file's real end whatever the size said.
    std::int64_t size() const { return opened_.size; }
    // Which file it is on its file system (POSIX: the inode number), as found at open.
    std::uint64_t fileId() const { return opened_.fileId; }
    // Fills the buffer with up to length bytes; filled < length only where the file ended (a read
    // returned nothing). False when a read fails.
    bool read(void* buffer, std::size_t length, std::size_t& filled);
    // Fills the buffer with up to length bytes from offset on, as read() does, but on any thread,
    // several at once, without moving where read() goes on from. Returns 0, or the system's
    // error code of a read that failed, which systemError() does not keep. Not for a stream.
    std::uint32_t readAt(void* buffer, std::size_t length, std::int64_t offset,
                         std::size_t& filled) const;
    // One read: whatever is there now, up to length (a pipe or a terminal hands over what has
    // been written so far); filled == 0 only at the end. False when the read fails.
    bool readSome(void* buffer, std::size_t length, std::size_t& filled);
    // Like read(), but also stops where the rest is not in memory already and would have to come
    // from the disk; ended tells the file's end from that.
    bool readCached(void* buffer, std::size_t length, std::size_t& filled, bool& ended);
    // True while the file is still the one opened, untouched since. A write changes the size or
    // the modification time, so one look after the last read catches any change made during the
    // reading; looks in between only stop reading sooner.
    bool unchanged();
    // After the last read: true when the path still names the file that was read, so that the
    // bytes read are what the path holds.
    bool stillNamedBy(const std::string& path);
    // After the last read, both of the above in one look where the system allows: the path
    // still names the very file opened, and its size and modification time are as they were.
    bool unchangedAndNamedBy(const std::string& path);
    void close();

    // Opens a second way into the file opened that reads from the disk past the page cache
    // (Linux: a descriptor with O_DIRECT): for a large file not in memory, it saves copying every
    // page into the cache and out again. False where the system or the file system has none.
    bool openDirect();

#ifndef _WIN32
    // For opens and looks made elsewhere, many in one call (FileRing), taken as this file takes
    // its own: the flags open() opens with; an open's result, a descriptor or minus the error
    // code, with the look at what it opened if one was made with it; the result of the last
    // look at the path, 0 or minus the error code, with what it saw.
    static int OpenFlags();
    // lock false leaves out the shared lock that open() takes to keep out a writer who holds
    // the file under an exclusive one, for a caller that looks for such writers by other means
    // and calls lockShared() where it finds one.
    TOpenOutcome adoptOpened(int result, const struct stat* look = nullptr, bool lock = true);
    // The lock left out: false, with the system's error code, while a writer holds the file.
    bool lockShared();
    bool locked() const { return locked_; }
    bool unchangedAndNamedBy(int result, const struct stat& status);
    int descriptor() const { return descriptor_; }
    int directDescriptor() const { return directDescriptor_; }
    // Hands the descriptor over to be closed elsewhere.
    int releaseDescriptor();
#else
    // For reads queued elsewhere (FileRing): a file opened with open() takes overlapped reads,
    // each at an offset of its own, since its handle keeps no place in the file.
    void* handle() const { return handle_; }
#endif

    // The system's error code (errno, or GetLastError on Windows) of the last failure; 0 when it
    // was a change to the file by someone else.
    std::uint32_t systemError() const { return error_; }
    bool failedByChange() const { return changed_; }
    // After open() failed: the file was kept out by an open of this very process that shares
    // nothing (Windows), the same file named twice. The open does not wait for it, since its
    // caller may hold files that the holder waits for; it is worth trying again once
    // OwnFilesClosed() has grown. Never on POSIX, where opens keep nobody out.
    bool heldByThisProcess() const { return heldByUs_; }

private:
    bool failWithSystemError(unsigned long error);
    bool failByChange();
#ifndef _WIN32
    // Opens the path with the flags given and looks at what it opened.
    TOpenOutcome openDescriptor(const std::string& path, int flags, struct stat& status);
    TOpenOutcome adoptDescriptor(int result, struct stat& status, const struct stat* look);
#endif

#ifdef _WIN32
    void* handle_ = nullptr;
    // Where the next read() starts in a file opened with open(), whose handle keeps no place of
    // its own; -1 for a stream, read where its handle has got to.
    std::int64_t position_ = -1;
#else
    int descriptor_ = -1;
    int directDescriptor_ = -1;
    bool locked_ = false;  // the shared lock is held, or the file system has none
#endif
    TFileStamp opened_;
    std::uint32_t error_ = 0;
    bool changed_ = false;
    bool heldByUs_ = false;
};

// How many files opened with TInputFile::open() this process has closed so far.
std::uint64_t OwnFilesClosed();
// Waits until OwnFilesClosed() is past seen, or stop is set. For a thread that holds no file of
// its own: one that did could wait for a thread that waits for it.
void WaitForOwnFileClosed(std::uint64_t seen, const std::atomic<bool>& stop);

// The names in a folder as the file system holds them; empty when it cannot be listed.
std::vector<std::string> NamesIn(const std::string& folder);

// The system's own words for an error code (errno, or GetLastError on Windows), for the errors
// that those who show failures have no words of their own for. Safe to call from any thread.
std::string SystemErrorText(unsigned long error);
