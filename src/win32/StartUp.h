// Which of its two faces the program shows for a command line.
#pragma once

#include <string>
#include <vector>

// The window for no arguments or for paths alone (Explorer's "Open with", files dropped on the
// program's icon); the command line for anything with an option in it, "-" (standard input)
// included.
inline bool IsWindowStart(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (!argument.empty() && argument.front() == '-') return false;
    }
    return true;
}
