#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FolderWalk.h"
#include "PathForm.h"

namespace {

// A folder's names, one after another in one text, so that a folder of many files costs a few
// allocations and its sort moves small records rather than strings.
struct TNames {
    struct TName {
        // The first eight bytes as one number that sorts as they do (zeros after a shorter
        // name, which sorts first as it should: no name holds a zero byte), so that most
        // comparisons of a sort take no call.
        std::uint64_t head;
        std::uint32_t start, size;
        unsigned char type;  // d_type: DT_UNKNOWN where the file system does not say
    };
    std::string text;
    std::vector<TName> names;

    std::string_view operator[](const TName& name) const {
        return std::string_view(text).substr(name.start, name.size);
    }
};

// The folder's names, or false with errno set.
bool ListFolder(const std::string& folder, TNames& listed) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return false;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        const std::size_t size = std::strlen(name);
        std::uint64_t head = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            head = head << 8 | (i < size ? static_cast<unsigned char>(name[i]) : 0u);
        }
        listed.names.push_back({head, static_cast<std::uint32_t>(listed.text.size()),
                                static_cast<std::uint32_t>(size), entry->d_type});
        listed.text.append(name, size);
    }
    const int error = errno;
    ::closedir(listing);
    errno = error;
    return error == 0;
}

void Walk(const std::string& folder, const TWalkListener& listener, const std::atomic<bool>& stop) {
    TNames listed;
    if (!ListFolder(folder, listed)) {
        listener.unreadable(folder, static_cast<std::uint32_t>(errno));
        return;
    }
    std::sort(listed.names.begin(), listed.names.end(),
              [&](const TNames::TName& a, const TNames::TName& b) {
                  return a.head != b.head ? a.head < b.head : listed[a] < listed[b];
              });
    // Each path is the folder's, a separator and the name.
    std::string path = folder.ends_with('/') ? folder : folder + '/';
    const std::size_t folderSize = path.size();
    for (const TNames::TName& entry : listed.names) {
        if (stop.load(std::memory_order_relaxed)) return;
        path.resize(folderSize);
        path += listed[entry];
        unsigned char type = entry.type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (::lstat(path.c_str(), &status) != 0) continue;  // gone since it was listed
            type = S_ISDIR(status.st_mode)   ? DT_DIR
                   : S_ISREG(status.st_mode) ? DT_REG
                   : S_ISLNK(status.st_mode) ? DT_LNK
                                             : DT_FIFO;
        }
        if (type == DT_DIR) {
            if (listener.subfolders) Walk(path, listener, stop);
        } else if (type == DT_REG) {
            listener.file(path);
        } else if (type == DT_LNK) {
            // A link to a file is that file; a link to a folder is not followed.
            struct stat target;
            if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
                listener.file(path);
            }
        }
    }
}

}  // namespace

TPointedKind KindOfPointedPath(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return TPointedKind::Folder;
    return TPointedKind::Other;
}

void WalkFolder(const std::string& folder, const TWalkListener& listener,
                const std::atomic<bool>& stop) {
    Walk(folder, listener, stop);
}

struct TWalkReach::TState {
    std::string prefix;  // what every path the walk meets starts with
    bool here = false;   // the current folder: relative paths, without "./"
    bool subfolders = true;
    // Whether each folder met so far is one the walk enters (a folder, not a link to one), or
    // is not there at all.
    std::unordered_map<std::string, bool> entered;
    std::string lastFolder;
    bool lastEntered = false;
};

TWalkReach::TWalkReach(const std::string& folder, bool subfolders)
    : state_(std::make_unique<TState>()) {
    const std::string plain = PlainPath(folder.empty() ? std::string(".") : folder);
    state_->here = plain == ".";
    state_->prefix = state_->here ? "" : plain.ends_with('/') ? plain : plain + '/';
    state_->subfolders = subfolders;
}

TWalkReach::~TWalkReach() = default;

bool TWalkReach::reaches(std::string_view path) {
    TState& state = *state_;
    if (!path.starts_with(state.prefix) || (state.here && IsAbsoluteName(path))) return false;
    const std::string_view below = path.substr(state.prefix.size());
    if (below.empty()) return false;
    const std::size_t last = below.rfind('/');
    if (last != std::string_view::npos && !state.subfolders) return false;
    // ".." may lead anywhere through a link.
    for (std::size_t at = 0; at <= below.size();) {
        std::size_t end = below.find('/', at);
        if (end == std::string_view::npos) end = below.size();
        if (below.substr(at, end - at) == "..") return false;
        at = end + 1;
    }
    if (last == std::string_view::npos) return true;
    // Each folder on the way, from the top, is entered by the walk: a link to a folder is not.
    const std::string_view folder = path.substr(0, state.prefix.size() + last);
    if (folder == state.lastFolder) return state.lastEntered;
    state.lastFolder = folder;
    bool entered = true;
    for (std::size_t end = state.prefix.size(); entered && end <= folder.size();) {
        end = folder.find('/', end + 1);
        if (end == std::string_view::npos) end = folder.size();
        const std::string part(folder.substr(0, end));
        auto known = state.entered.find(part);
        if (known == state.entered.end()) {
            struct stat status;
            const bool there = ::lstat(part.c_str(), &status) == 0;
            known = state.entered.emplace(part, !there || S_ISDIR(status.st_mode)).first;
        }
        entered = known->second;
        if (end == folder.size()) break;
    }
    state.lastEntered = entered;
    return entered;
}
