#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "WriterLocks.h"

namespace {

// Some hundreds of locks take longer to list than the files read side by side take to lock
// each; a system that holds so many is left to the locks.
constexpr std::size_t LongestList = 16 * 1024;

// /proc/locks leaves out the locks of processes that the namespace of the process reading it
// cannot see: only from the first one, where every process is seen (the one a desktop
// runs in), does it show every lock. That namespace's number is fixed by the kernel.
bool SeesEveryProcess() {
    char link[64] = {};
    const ssize_t size = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    return size > 0 && std::string_view(link, static_cast<std::size_t>(size)) == "pid:[4026531836]";
}

// Local file systems, whose flock() locks live in this system alone and whose file numbers are
// the ones the list shows. A network file system takes the locks of other machines into
// account too (NFS turns them into the server's own), and the list knows nothing of those.
bool KeepsItsOwnLocks(long type) {
    switch (static_cast<unsigned long>(type)) {
        case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case F2FS_SUPER_MAGIC: return true;
        default: return false;
    }
}

}  // namespace

TWriterLocks::~TWriterLocks() {
    if (list_ >= 0) ::close(list_);
}

bool TWriterLocks::look() {
    static const bool complete = SeesEveryProcess();
    if (!complete || tooLong_) return false;
    if (list_ < 0) list_ = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (list_ < 0) return false;
    // From the start each time: the list is made anew by each read at offset 0. A read may end
    // short of the end where the next line did not fit, so only one that brings nothing ends.
    std::size_t filled = 0;
    for (;;) {
        if (text_.size() < filled + 4096) {
            text_.resize(std::max<std::size_t>(8192, 2 * text_.size()));
        }
        const ssize_t got = ::pread(list_, text_.data() + filled, text_.size() - filled,
                                    static_cast<off_t>(filled));
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
            if (filled > LongestList) {
                tooLong_ = true;
                return false;
            }
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            return false;
        }
    }
    std::optional<std::vector<std::uint64_t>> held =
        FilesHeldForWriting(std::string_view(text_).substr(0, filled));
    if (!held) return false;
    held_ = std::move(*held);
    return true;
}

bool TWriterLocks::heldOn(std::uint64_t fileId) const {
    return std::binary_search(held_.begin(), held_.end(), fileId);
}

bool TWriterLocks::listsAllOn(int descriptor, std::uint64_t device) {
    for (const auto& [known, lists] : devices_) {
        if (known == device) return lists;
    }
    struct statfs facts {};
    const bool lists = ::fstatfs(descriptor, &facts) == 0 && KeepsItsOwnLocks(facts.f_type);
    devices_.emplace_back(device, lists);
    return lists;
}

std::optional<std::vector<std::uint64_t>> FilesHeldForWriting(std::string_view list) {
    // Lines such as "3: FLOCK  ADVISORY  WRITE 1234 08:02:131075 0 EOF": the lock's kind, its
    // mode, the holder and where the file is, device (hexadecimal) and file number. A line with
    // "->" is a process waiting for the lock before it, which holds nothing yet. The words are
    // found wherever they stand, and a writer's line without a place spoils the whole list.
    std::vector<std::uint64_t> held;
    while (!list.empty()) {
        const std::size_t end = std::min(list.find('\n'), list.size());
        std::string_view line = list.substr(0, end);
        list.remove_prefix(std::min(end + 1, list.size()));
        bool flock = false, write = false, waits = false;
        std::optional<std::uint64_t> fileId;
        while (!line.empty()) {
            const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
            line.remove_prefix(start);
            const std::string_view word = line.substr(0, std::min(line.find(' '), line.size()));
            line.remove_prefix(word.size());
            flock = flock || word == "FLOCK";
            write = write || word == "WRITE";
            waits = waits || word == "->";
            if (std::count(word.begin(), word.end(), ':') == 2) {
                const char* last = word.data() + word.size();
                std::uint64_t number = 0;
                if (std::from_chars(word.data() + word.rfind(':') + 1, last, number).ptr == last) {
                    fileId = number;
                }
            }
        }
        if (!flock || !write || waits) continue;
        if (!fileId) return std::nullopt;
        held.push_back(*fileId);
    }
    std::sort(held.begin(), held.end());
    return held;
}
