// Saving a file the program writes (a results file, a check file) so that a failure never leaves
// half of it behind. Each system's way is in SaveFilePosix.cpp or SaveFileWindows.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A file saved whole or not at all, written piece by piece: the bytes go to a temporary file
// beside the target, which takes the target's name at commit() once every byte has reached the
// disk. Dropped before that, the temporary file is removed and the target stays exactly as it
// was. Each call returns 0 on success, otherwise the system's error code, and after a failure
// every later call fails too.
class TFileSave {
public:
    explicit TFileSave(const std::string& target);
    ~TFileSave();
    TFileSave(const TFileSave&) = delete;
    TFileSave& operator=(const TFileSave&) = delete;

    std::uint32_t write(std::string_view piece);
    // What is written so far, on the disk now: a long file written early (while other work
    // goes on) leaves commit() only its last pieces to wait for.
    std::uint32_t flush();
    std::uint32_t commit();
    // Where the bytes lie until the commit (empty after a failure): a walk of its folder in the
    // meantime meets it, and is to leave it out.
    std::string temporaryPath() const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// Replaces the file at target with contents only once every byte has reached the disk, so that a
// failure (a full disk, a size limit, a missing folder) leaves an existing file exactly as it
// was. Returns 0 on success, otherwise the system's error code.
std::uint32_t WriteFileWholeOrNothing(const std::string& target, std::string_view contents);
