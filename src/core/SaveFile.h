// Saving a file the program writes (a results file, a check file) so that a failure never leaves
// half of it behind. Each system's way is in SaveFilePosix.cpp or SaveFileWindows.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Replaces the file at target with contents only once every byte has reached the disk, so that a
// failure (a full disk, a size limit, a missing folder) leaves an existing file exactly as it
// was. Returns 0 on success, otherwise the system's error code.
std::uint32_t WriteFileWholeOrNothing(const std::string& target, std::string_view contents);
