// Bringing in what a person points at: a folder stands for every regular file below it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

enum class TPointedKind { Folder, Other };

// Whether the path names a folder (a link to one counts: the user pointed at it by that name).
TPointedKind KindOfPointedPath(const std::string& path);

struct TWalkListener {
    // Each regular file (or link to one) below the folder, names in byte order within each
    // folder, a folder's files and subfolders taken together in that order.
    std::function<void(std::string path)> file;
    // A folder below (or at) the start that could not be listed, with the system's error code;
    // the walk goes on with the rest.
    std::function<void(const std::string& folder, std::uint32_t error)> unreadable;
    // Off: only the folder's own files, none of its subfolders'.
    bool subfolders = true;
};

// Walks the folder depth first. Links to folders are not followed (so no loop of links can hold
// the walk), and nothing but regular files is reported: a FIFO, a device or a socket in a folder
// is no file anyone means to check. Returns early once stop is set.
void WalkFolder(const std::string& folder, const TWalkListener& listener,
                const std::atomic<bool>& stop);

// Which paths a walk of a folder meets by those very names: a path (in its plain form, PlainPath)
// below the folder as the walk spells it, through folders the walk enters, so that a file there
// is met under that name or is not there at all. Where the text cannot tell (Windows, whose short
// names and other spellings name the same files), none.
class TWalkReach {
public:
    // folder: as given to WalkFolder; ".", or empty, for the current folder with the walk's names
    // taken without "./".
    TWalkReach(const std::string& folder, bool subfolders);
    ~TWalkReach();
    TWalkReach(const TWalkReach&) = delete;
    TWalkReach& operator=(const TWalkReach&) = delete;

    bool reaches(std::string_view plainPath);

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
