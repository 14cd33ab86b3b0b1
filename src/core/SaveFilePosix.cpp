// POSIX whole-or-nothing save; see SaveFile.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "FileAccess.h"
#include "SaveFile.h"

namespace {

// Saving over a link replaces the file it points to, not the link.
std::string ResolvedTarget(const std::string& target) {
    struct stat link;
    // lstat looks at the link itself, so a missing target or a plain file keeps its path; so does
    // a link that realpath cannot resolve.
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return target;
    char resolved[PATH_MAX];
    return ::realpath(target.c_str(), resolved) != nullptr ? std::string(resolved) : target;
}

}  // namespace

struct TFileSave::TState {
    std::string path;  // the target, its link resolved
    std::string temporary;
    int fd = -1;
    std::uint32_t error = 0;

    // The caller's errno arrives by value, so close and unlink cannot overwrite it. Code 0, from
    // the destructor, only cleans up.
    std::uint32_t fail(int code) {
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!temporary.empty()) ::unlink(temporary.c_str());
        temporary.clear();
        error = static_cast<std::uint32_t>(code);
        return error;
    }
};

TFileSave::TFileSave(const std::string& target) : state_(std::make_unique<TState>()) {
    TState& state = *state_;
    state.path = ResolvedTarget(target);
    std::string temporary = state.path + ".XXXXXX";
    // The name is made beside the target because rename cannot cross file systems. mkostemp fills
    // in the X's and creates the file for its owner alone.
    state.fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (state.fd < 0) {
        state.error = static_cast<std::uint32_t>(errno);
        return;
    }
    // Set only once the file exists, so fail() never unlinks a name that was not created.
    state.temporary = std::move(temporary);
}

TFileSave::~TFileSave() {
    if (state_->fd >= 0 || !state_->temporary.empty()) state_->fail(0);
}

std::uint32_t TFileSave::write(std::string_view piece) {
    TState& state = *state_;
    if (state.error != 0) return state.error;
    const char* next = piece.data();
    // A write may take fewer bytes than asked: if 4 of 10 go out, the next round sends the
    // remaining 6.
    for (std::size_t left = piece.size(); left > 0;) {
        const ssize_t written = ::write(state.fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return state.fail(errno);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

std::uint32_t TFileSave::flush() {
    TState& state = *state_;
    if (state.error != 0) return state.error;
    return ::fsync(state.fd) == 0 ? 0 : state.fail(errno);
}

std::uint32_t TFileSave::commit() {
    TState& state = *state_;
    if (state.error != 0) return state.error;
    // A replaced file keeps its permissions; a new one gets what the user's umask allows.
    struct stat existing {};
    mode_t mode;
    if (::stat(state.path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, hence the second call to restore it. A mask of
        // 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The sync comes before the rename, so the target's name never leads to bytes still missing
    // from the disk.
    if (::fchmod(state.fd, mode) != 0 || ::fsync(state.fd) != 0) return state.fail(errno);
    const int fd = state.fd;
    // Forgotten before the close, so that fail() does not close the descriptor a second time.
    state.fd = -1;
    if (::close(fd) != 0) return state.fail(errno);
    if (::rename(state.temporary.c_str(), state.path.c_str()) != 0) return state.fail(errno);
    state.temporary.clear();
    return 0;
}

std::string TFileSave::temporaryPath() const { return state_->temporary; }
