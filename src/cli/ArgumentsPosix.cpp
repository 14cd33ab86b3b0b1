// The arguments as a POSIX system hands them over: already the file system's bytes.
#include <algorithm>

#include "CommandLine.h"

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}
