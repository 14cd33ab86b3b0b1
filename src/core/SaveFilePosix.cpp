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
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return target;
    char resolved[PATH_MAX];
    return ::realpath(target.c_str(), resolved) != nullptr ? std::string(resolved) : target;
}

}  // namespace

std::uint32_t WriteFileWholeOrNothing(const std::string& target, std::string_view contents) {
    // The bytes go to a temporary file beside the target, which takes the target's name only
    // once every byte is on the disk.
    const std::string path = ResolvedTarget(target);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return static_cast<std::uint32_t>(errno);

    bool descriptorOpen = true;
    const auto fail = [&](int error) {
        if (descriptorOpen) ::close(fd);
        ::unlink(temporary.c_str());
        return static_cast<std::uint32_t>(error);
    };
    const char* next = contents.data();
    for (std::size_t left = contents.size(); left > 0;) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }

    // A replaced file keeps its permissions; a new one gets what the user's umask allows.
    struct stat existing {};
    mode_t mode;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail(errno);
    descriptorOpen = false;
    if (::close(fd) != 0) return fail(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
    return 0;
}
