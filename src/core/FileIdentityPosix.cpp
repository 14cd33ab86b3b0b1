// File identities on POSIX: the device and inode, read from one listing per folder; see
// FileIdentity.h.
//
// A look at each path (lstat) costs a system call per file, which for a hundred thousand files
// took longer than all the rest of bringing them in; a listing of a folder gives the inode of
// every name in it at once (the entry's own, so that a link is a file of its own, as with lstat).
#include <dirent.h>
#include <sys/stat.h>

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FileIdentity.h"

namespace {

struct TListing {
    bool listed = false;
    std::uint64_t device = 0;
    std::string names;  // every name, one after the other, so that they cost one allocation
    std::unordered_map<std::string_view, std::uint64_t> files;  // into names
};

// Fills the listing where it stays: its map looks into its own names.
void List(const std::string& folder, TListing& listing) {
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) return;
    struct stat status;
    if (::fstat(::dirfd(entries), &status) == 0) {
        listing.device = static_cast<std::uint64_t>(status.st_dev);
        std::vector<std::pair<std::size_t, std::uint64_t>> ends;  // of each name in names
        while (const dirent* entry = ::readdir(entries)) {
            listing.names += entry->d_name;
            ends.emplace_back(listing.names.size(), static_cast<std::uint64_t>(entry->d_ino));
        }
        listing.files.reserve(ends.size());
        std::size_t start = 0;
        for (const auto& [end, inode] : ends) {
            listing.files.emplace(std::string_view(listing.names).substr(start, end - start),
                                  inode);
            start = end;
        }
        listing.listed = true;
    }
    ::closedir(entries);
}

}  // namespace

struct TFileIdentities::TState {
    std::unordered_map<std::string, TListing> folders;
    // The folder of the last path asked about, and its listing: paths mostly come a folder at a
    // time, and then find their folder here without a copy of its name or a look in the map.
    // The map's nodes stay where they are.
    std::string lastFolder;
    const TListing* lastListing = nullptr;
};

TFileIdentities::TFileIdentities() : state_(std::make_unique<TState>()) {}
TFileIdentities::~TFileIdentities() = default;

std::optional<TFileIdentity> TFileIdentities::of(const std::string& path) {
    const std::size_t last = path.rfind('/');
    if (last + 1 == path.size()) return std::nullopt;  // a folder, by its trailing separator
    const std::string_view folder = last == std::string::npos ? "."
                                    : last == 0               ? "/"
                                                : std::string_view(path).substr(0, last);
    TState& state = *state_;
    if (state.lastListing == nullptr || folder != state.lastFolder) {
        state.lastFolder = folder;
        auto found = state.folders.find(state.lastFolder);
        if (found == state.folders.end()) {
            found = state.folders.emplace(state.lastFolder, TListing{}).first;
            List(state.lastFolder, found->second);
        }
        state.lastListing = &found->second;
    }
    const TListing& listing = *state.lastListing;
    const auto file = listing.files.find(std::string_view(path).substr(last + 1));
    if (!listing.listed || file == listing.files.end()) return std::nullopt;
    return TFileIdentity{listing.device, file->second};
}

TOwnIdentity OwnIdentityOf(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) return {};
    return {TFileIdentity{static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino)},
            status.st_nlink > 1};
}
