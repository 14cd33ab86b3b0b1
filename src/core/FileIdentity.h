// Which file a path names, as the file system tells it: the same for two names of one file (a
// hard link, a short 8.3 name on Windows, a path through another spelling of a folder), so that a
// list holds each file once however it was named. Each system's part is in
// FileIdentityPosix.cpp or FileIdentityWindows.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct TFileIdentity {
    std::uint64_t volume = 0;  // Windows: the volume's serial number; POSIX: the device
    std::uint64_t file = 0;    // Windows: the file's index on it; POSIX: the inode

    bool operator==(const TFileIdentity&) const = default;
};

struct TFileIdentityHash {
    std::size_t operator()(const TFileIdentity& identity) const {
        return std::size_t(identity.file * 0x9E3779B97F4A7C15ull ^ identity.volume);
    }
};

// Tells the identities of many paths, cheaply where they share folders. Not for sharing between
// threads; what it learnt is kept for its life, so that a file changed meanwhile may be told
// as it was.
class TFileIdentities {
public:
    TFileIdentities();
    ~TFileIdentities();
    TFileIdentities(const TFileIdentities&) = delete;
    TFileIdentities& operator=(const TFileIdentities&) = delete;

    // None where the path names nothing, or the system does not say. A link is a file of its
    // own: the names it leads to are the user's own second name for a file, not a mistake.
    std::optional<TFileIdentity> of(const std::string& path);

    struct TState;

private:
    std::unique_ptr<TState> state_;
};

// One file looked at by itself (a link as a file of its own): its identity, and whether another
// name may lead to it. POSIX: one look (lstat); another name only where its link count is above
// one. Windows: nothing told, and any file may have another name (a short 8.3 name is counted
// nowhere), so that a caller looks it up among the others.
struct TOwnIdentity {
    std::optional<TFileIdentity> file;
    bool otherNames = true;
};
TOwnIdentity OwnIdentityOf(const std::string& path);
