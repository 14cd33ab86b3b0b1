#include "FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

TFileStamp StampOf(const struct stat& status) {
    TFileStamp stamp;
    stamp.device = status.st_dev;
    stamp.fileId = status.st_ino;
    stamp.size = status.st_size;
    stamp.modifiedSeconds = status.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = status.st_mtim.tv_nsec;
    return stamp;
}

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// A descriptor, or minus the error code, as a batch of opens hands them back too.
int OpenRetrying(const std::string& path, int flags) {
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), flags);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor < 0 ? -errno : descriptor;
}

// strerror() may share one buffer between threads; strerror_r comes in two flavours, and the
// overloads below take whichever this C library declares.
[[maybe_unused]] const char* MessageFrom(int result, const char* buffer) {
    return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* MessageFrom(const char* result, const char*) { return result; }

std::string SystemText(int error) {
    char buffer[256] = {};
    return MessageFrom(strerror_r(error, buffer, sizeof buffer), buffer);
}

}  // namespace

std::string SystemErrorText(unsigned long error) { return SystemText(static_cast<int>(error)); }

TPathProbe ProbePath(const std::string& path) {
    struct stat status;
    return ProbeFromLook(::stat(path.c_str(), &status) != 0 ? -errno : 0, status);
}

TPathProbe ProbeFromLook(int result, const struct stat& status) {
    if (result < 0) return {IsMissing(-result) ? TPathKind::Missing : TPathKind::Unknown, 0};
    if (!S_ISREG(status.st_mode)) {
        return {TPathKind::NotRegular, static_cast<std::uint64_t>(status.st_dev)};
    }
    return {TPathKind::Regular, static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::int64_t>(status.st_size)};
}

TDiskFacts SystemDiskFacts(std::uint64_t device) {
    // /sys/dev/block/M:m is the disk or one of its partitions; a partition's queue is its
    // disk's, one folder up.
    const std::string base =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
        std::ifstream flag(base + queue);
        char value = 0;
        if (flag >> value) return {value == '1'};
    }
    return {};
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

TOpenOutcome TInputFile::openDescriptor(const std::string& path, int flags, struct stat& status) {
    return adoptDescriptor(OpenRetrying(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | flags), status,
                           nullptr);
}

TOpenOutcome TInputFile::adoptDescriptor(int result, struct stat& status,
                                         const struct stat* look) {
    close();
    if (result < 0) {
        if (IsMissing(-result)) return TOpenOutcome::Missing;
        failWithSystemError(static_cast<unsigned long>(-result));
        return TOpenOutcome::Failed;
    }
    descriptor_ = result;
    if (look != nullptr) {
        status = *look;
    } else if (::fstat(descriptor_, &status) != 0) {
        failWithSystemError(errno);
        close();
        return TOpenOutcome::Failed;
    }
    return TOpenOutcome::Opened;
}

int TInputFile::OpenFlags() {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, and one may have been put at this
    // path since it was probed.
    return O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
}

TOpenOutcome TInputFile::open(const std::string& path) {
    return adoptOpened(OpenRetrying(path, OpenFlags()));
}

TOpenOutcome TInputFile::adoptOpened(int result, const struct stat* look, bool lock) {
    struct stat status;
    if (const TOpenOutcome outcome = adoptDescriptor(result, status, look);
        outcome != TOpenOutcome::Opened) {
        return outcome;
    }
    if (!S_ISREG(status.st_mode)) {
        close();
        return TOpenOutcome::NotRegular;
    }
    // O_NONBLOCK stays set: reads of a regular file ignore it, and clearing it would cost two
    // more system calls per file, which is much of the time a small file takes.

    if (lock && !lockShared()) {
        close();
        return TOpenOutcome::Failed;
    }
    // Read-ahead pays only where there is more than one read to make.
    if (status.st_size > 256 * 1024) ::posix_fadvise(descriptor_, 0, 0, POSIX_FADV_SEQUENTIAL);

    opened_ = StampOf(status);
    return TOpenOutcome::Opened;
}

bool TInputFile::lockShared() {
    // The nearest POSIX comes to an open without sharing: a writer that holds an exclusive lock
    // keeps us out. The lock is advisory, so writers that take none are caught by the looks at
    // the file while it is read instead. Where locks are not supported at all, reading goes ahead.
    if (::flock(descriptor_, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return failWithSystemError(errno);
    }
    locked_ = true;
    return true;
}

bool TInputFile::openDirect() {
    if (directDescriptor_ >= 0) return true;
    // Through the descriptor's own entry, so that it is the very file opened whatever its path
    // names by now.
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
    directDescriptor_ = OpenRetrying(self, O_RDONLY | O_CLOEXEC | O_DIRECT);
    if (directDescriptor_ < 0) directDescriptor_ = -1;
    return directDescriptor_ >= 0;
}

int TInputFile::releaseDescriptor() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    locked_ = false;
    return descriptor;
}

TOpenOutcome TInputFile::openStream(const std::string& path) {
    struct stat status;
    if (const TOpenOutcome outcome = openDescriptor(path, 0, status);
        outcome != TOpenOutcome::Opened) {
        return outcome;
    }
    if (S_ISDIR(status.st_mode)) {
        close();
        return TOpenOutcome::NotRegular;
    }
    opened_ = StampOf(status);
    return TOpenOutcome::Opened;
}

TOpenOutcome TInputFile::openStandardInput() {
    close();
    descriptor_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (descriptor_ < 0) {
        failWithSystemError(errno);
        return TOpenOutcome::Failed;
    }
    return TOpenOutcome::Opened;
}

bool TInputFile::readSome(void* buffer, std::size_t length, std::size_t& filled) {
    filled = 0;
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer, length);
        if (got >= 0) {
            filled = static_cast<std::size_t>(got);
            return true;
        }
        if (errno != EINTR) return failWithSystemError(errno);
    }
}

bool TInputFile::read(void* buffer, std::size_t length, std::size_t& filled) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    filled = 0;
    // read() may deliver less than asked even from a regular file (a signal, a network file
    // system), so only a read that returns nothing ends the file.
    while (filled < length) {
        const ssize_t got = ::read(descriptor_, bytes + filled, length - filled);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got == 0) {
            return true;
        } else if (errno != EINTR) {
            return failWithSystemError(errno);
        }
    }
    return true;
}

std::uint32_t TInputFile::readAt(void* buffer, std::size_t length, std::int64_t offset,
                                 std::size_t& filled) const {
    auto* bytes = static_cast<unsigned char*>(buffer);
    filled = 0;
    while (filled < length) {
        const ssize_t got = ::pread(descriptor_, bytes + filled, length - filled,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(filled)));
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got == 0) {
            return 0;
        } else if (errno != EINTR) {
            return static_cast<std::uint32_t>(errno);
        }
    }
    return 0;
}

bool TInputFile::readCached(void* buffer, std::size_t length, std::size_t& filled, bool& ended) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    filled = 0;
    ended = false;
    while (filled < length) {
        iovec piece{bytes + filled, length - filled};
        // Offset -1: from the file's own position, which advances as with read().
        const ssize_t got = ::preadv2(descriptor_, &piece, 1, -1, RWF_NOWAIT);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got == 0) {
            ended = true;
            return true;
        } else if (errno == EAGAIN || errno == EOPNOTSUPP || errno == ENOSYS) {
            return true;  // the rest is on the disk, or the system cannot tell
        } else if (errno != EINTR) {
            return failWithSystemError(errno);
        }
    }
    return true;
}

bool TInputFile::unchanged() {
    struct stat status;
    if (::fstat(descriptor_, &status) != 0) return failWithSystemError(errno);
    if (StampOf(status) != opened_) return failByChange();
    return true;
}

bool TInputFile::stillNamedBy(const std::string& path) {
    // The descriptor keeps reading the file it was opened on even after another file has been
    // renamed over the path, or the path removed; then what was read is not what the path names.
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        return IsMissing(errno) ? failByChange() : failWithSystemError(errno);
    }
    if (status.st_dev != opened_.device || status.st_ino != opened_.fileId) return failByChange();
    return true;
}

bool TInputFile::unchangedAndNamedBy(const std::string& path) {
    // A look at the path gives the identity, size and time of whatever it names now: the same as
    // at the open only if it is the same file, unchanged, which is what the two looks tell.
    struct stat status;
    return unchangedAndNamedBy(::stat(path.c_str(), &status) != 0 ? -errno : 0, status);
}

bool TInputFile::unchangedAndNamedBy(int result, const struct stat& status) {
    if (result < 0) return IsMissing(-result) ? failByChange() : failWithSystemError(-result);
    if (StampOf(status) != opened_) return failByChange();
    return true;
}

void TInputFile::close() {
    if (directDescriptor_ >= 0) {
        ::close(directDescriptor_);
        directDescriptor_ = -1;
    }
    if (descriptor_ >= 0) {
        // Nothing was written, so a failing close loses nothing; it also releases the lock.
        ::close(descriptor_);
        descriptor_ = -1;
    }
    locked_ = false;
}

// Opens here keep nobody out, so no file is ever held by this process against itself.
std::uint64_t OwnFilesClosed() { return 0; }

void WaitForOwnFileClosed(std::uint64_t, const std::atomic<bool>&) {}
