// A folder tree held against the check files that list it: which listed files are there, which
// files of the tree no list names (new), and which new file is a missing one moved (its digest is
// the one the missing file ought to have). The command line's audit and update, and the window,
// tell a tree's state through these pieces.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ChunkMemory.h"
#include "FileIndex.h"
#include "any_digest.h"

// What became of one file, listed or found.
enum class TAuditOutcome : std::uint8_t {
    Ok,          // listed, there, and its digest is the one listed
    Failed,      // listed, there, and changed
    Missing,     // listed, and nothing is there
    Unreadable,  // listed, there, and could not be read
    New,         // in the tree, and no list names it
    Moved,       // listed and missing; a new file holds what it ought to hold
};

struct TAuditCounts {
    std::size_t ok = 0, failed = 0, missing = 0, unreadable = 0, added = 0, moved = 0;

    std::size_t& operator[](TAuditOutcome outcome);
    // Every listed file is there as listed, and the tree holds nothing else.
    bool clean() const {
        return failed == 0 && missing == 0 && unreadable == 0 && added == 0 && moved == 0;
    }
};

// The files that check files list, each once however it is named: by the name the file system
// takes it for and, should a path not be listed by name, by the file it is (a hard link, an 8.3
// name). Identities are looked at only where a file may have a second name, so that a tree that
// holds its listed files and a few new ones costs no look at the listed ones.
class TListedFiles {
public:
    TListedFiles();
    ~TListedFiles();

    // Lists the path; false when it is listed already by that name.
    bool add(std::string_view path);
    // As add, for a path whose bytes stay where they are while this lives (a view into a list
    // read whole): kept where it lies rather than copied, where it is in its plain form.
    bool addLasting(std::string_view path);
    // Room for that many paths, so that the index is not made again as it grows.
    void reserve(std::size_t count);
    std::size_t size() const { return paths_.size(); }
    // The path listed at the index, in its plain form (PlainPath).
    std::string_view path(std::size_t index) const { return paths_[index]; }
    // A file that belongs to no tree's content: the check files themselves.
    void leaveOut(const std::string& path);

    enum class TFound { Listed, LeftOut, Unlisted };
    // Whether the path names a listed file (then *index is its) or one left out.
    TFound find(std::string_view path, std::size_t* index = nullptr);

    // Before a walk of the folder (as WalkFolder takes it): a listed file the walk cannot meet by
    // its listed name may be met by another, so every unlisted file is then looked up by identity.
    void expectWalk(const std::string& folder, bool subfolders);

private:
    struct TNames;
    bool add(std::string_view path, bool lasting);
    std::optional<std::size_t> findName(std::string_view plain);
    void lookAtIdentities();

    std::unique_ptr<TNames> names_;  // the paths' plain forms, kept in blocks
    // Into names_ or the list, in the plain form (PlainPath).
    std::vector<std::string_view, TChunkAllocator<std::string_view>> paths_;
    // A list written as a walk goes (each path after the one before, in the walk's order) is
    // searched as it stands, and mostly found at the place after the last one found; any other
    // is indexed by its paths' keys, and every list by the files' identities once looked at.
    bool inOrder_ = true;
    std::size_t next_ = 0;  // where the next path is looked for first
    TFileIndex index_;
    std::vector<std::string> leftOut_;
    std::vector<std::optional<TFileIdentity>> leftOutFiles_;  // by the listings, as the rest
    std::optional<std::vector<TOwnIdentity>> leftOutOwn_;     // each looked at by itself
    std::optional<TSamenessProbe> probe_;                     // once identities are looked at
    bool anyUnreachable_ = true;                              // until a walk says otherwise
};

struct TTreeWalk {
    // The tree's folder; empty: the current folder, whose files are then named without "./".
    std::string root;
    bool subfolders = true;
    // Each file of the tree no list names, in the walk's order (FolderWalk.h).
    std::function<void(std::string path)> unlisted;
    // The index of each listed file the walk meets (some may be met twice: a hard link).
    std::function<void(std::size_t index)> met;
    std::function<void(const std::string& folder, std::uint32_t error)> unreadable;
    // Set from another thread: the walk ends early (the window's add, stopped).
    const std::atomic<bool>* stop = nullptr;
};

void WalkTree(const TTreeWalk& walk, TListedFiles& listed);
// As WalkTree, with the listed files still to be made: list() makes them on another thread while
// the walk lists the folders, and that thread, once the list is made, tells what the walk met, in
// the same order, as the walk goes on; every callback is called there. A long list then costs
// little beyond the walk, and most of the telling is done by the time the walk ends. Nothing is
// told when list() returns false.
void WalkTreeWhileListing(const TTreeWalk& walk, TListedFiles& listed,
                          const std::function<bool()>& list);

// The missing files that a new file may turn out to be: each by the digest it ought to have. An
// empty file is never taken for a move: every empty file has the same digest.
class TMoves {
public:
    // id: the caller's, handed back by take().
    void addMissing(std::size_t id, const TAnyDigest& expected);
    bool empty() const { return waiting_.empty(); }
    // The algorithms a new file is to be digested with, in the table's order.
    std::vector<TAlgorithm> algorithms() const;
    // The first missing file (in the order added) still waiting whose digest this is; it is no
    // longer waiting.
    std::optional<std::size_t> take(const TAnyDigest& digest);

private:
    struct TLess {
        bool operator()(const TAnyDigest& a, const TAnyDigest& b) const {
            return a.algorithm != b.algorithm ? a.algorithm < b.algorithm : a.bytes < b.bytes;
        }
    };
    std::map<TAnyDigest, std::deque<std::size_t>, TLess> waiting_;
};
