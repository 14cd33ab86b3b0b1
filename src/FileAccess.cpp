#include "FileAccess.h"

#include <cerrno>
#include <cstring>

#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char EndedEarly[] = "The file ended before its expected size";
constexpr char ChangedWhileRead[] = "The file changed while it was being read";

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

}  // namespace

TPathKind ProbePath(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        return IsMissing(errno) ? TPathKind::Missing : TPathKind::Unknown;
    }
    return S_ISREG(status.st_mode) ? TPathKind::Regular : TPathKind::NotRegular;
}

TOpenOutcome TInputFile::open(const std::string& path) {
    close();

    // Without O_NONBLOCK, opening a FIFO waits for a writer, and one may have been put at this
    // path since it was probed.
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        if (IsMissing(errno)) return TOpenOutcome::Missing;
        fail(errno);
        return TOpenOutcome::Failed;
    }
    descriptor_ = descriptor;

    struct stat status;
    if (::fstat(descriptor_, &status) != 0) {
        fail(errno);
        close();
        return TOpenOutcome::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        close();
        return TOpenOutcome::NotRegular;
    }
    // Regular files ignore the flag; it is cleared so that the reads are plainly blocking ones.
    const int flags = ::fcntl(descriptor_, F_GETFL);
    if (flags >= 0) ::fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK);

    // The nearest POSIX comes to an open without sharing: a writer that holds an exclusive lock
    // keeps us out. The lock is advisory, so writers that take none are caught by the looks at
    // the file while it is read instead. Where locks are not supported at all, reading goes ahead.
    if (::flock(descriptor_, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        fail(errno);
        close();
        return TOpenOutcome::Failed;
    }
    ::posix_fadvise(descriptor_, 0, 0, POSIX_FADV_SEQUENTIAL);

    opened_ = StampOf(status);
    return TOpenOutcome::Opened;
}

bool TInputFile::read(void* buffer, std::size_t length) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    // read() may deliver less than asked even from a regular file (a signal, a network file
    // system), so it is asked again until the piece is whole or the file really ends.
    while (filled < length) {
        const ssize_t got = ::read(descriptor_, bytes + filled, length - filled);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got == 0) {
            return fail(EndedEarly);
        } else if (errno != EINTR) {
            return fail(errno);
        }
    }
    return true;
}

bool TInputFile::unchanged() {
    struct stat status;
    if (::fstat(descriptor_, &status) != 0) return fail(errno);
    if (StampOf(status) != opened_) return fail(ChangedWhileRead);
    return true;
}

bool TInputFile::stillNamedBy(const std::string& path) {
    // The descriptor keeps reading the file it was opened on even after another file has been
    // renamed over the path, or the path removed; then what was read is not what the path names.
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        return IsMissing(errno) ? fail(ChangedWhileRead) : fail(errno);
    }
    if (status.st_dev != opened_.device || status.st_ino != opened_.fileId) {
        return fail(ChangedWhileRead);
    }
    return true;
}

void TInputFile::close() {
    if (descriptor_ >= 0) {
        // Nothing was written, so a failing close loses nothing; it also releases the lock.
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

bool TInputFile::fail(int systemError) {
    systemError_ = systemError;
    ownReason_ = nullptr;
    return false;
}

bool TInputFile::fail(const char* reason) {
    ownReason_ = reason;
    return false;
}

const char* TInputFile::failureReason() const {
    return ownReason_ != nullptr ? ownReason_ : std::strerror(systemError_);
}

#endif  // _WIN32
