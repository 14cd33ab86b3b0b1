// Which files writers hold under an exclusive lock, all of them in one look where the system
// lists them (Linux: /proc/locks).
//
// A file is read under a shared lock, which keeps out a writer who announces itself with an
// exclusive one (TInputFile::lockShared). Taking it is a system call per file, and for a small
// file that costs about as much as its open, read and close carried together through the ring:
// a sixth of a run over many small files. One look at the list, for all the files read side by
// side, tells the same where the list is complete (see WriterLocksLinux.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TWriterLocks {
public:
    TWriterLocks() = default;
    ~TWriterLocks();
    TWriterLocks(const TWriterLocks&) = delete;
    TWriterLocks& operator=(const TWriterLocks&) = delete;

    // Takes the list anew; false where it cannot be had, or may leave out some writers.
    bool look();
    // After a look that succeeded: whether a writer held an exclusive lock on a file with this
    // number then, on any file system.
    bool heldOn(std::uint64_t fileId) const;
    // Whether every lock on the file system of the open file (on device) is one the list shows:
    // one whose locks this system keeps by itself, not a network's shared with other machines.
    bool listsAllOn(int descriptor, std::uint64_t device);

private:
    int list_ = -1;
    std::string text_;
    std::vector<std::uint64_t> held_;  // sorted
    std::vector<std::pair<std::uint64_t, bool>> devices_;
    bool tooLong_ = false;
};

// The numbers of the files held under an exclusive flock() in the list, in /proc/locks' form,
// sorted; none where a line that names such a lock does not tell the file.
std::optional<std::vector<std::uint64_t>> FilesHeldForWriting(std::string_view list);
