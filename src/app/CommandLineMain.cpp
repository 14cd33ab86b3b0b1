// CheckMD5 as a shell runs it: the command line, which links no Qt, so that a script's many
// short runs do not each pay for loading the window's libraries. When the arguments ask for the
// window, this process becomes the window program, installed beside it, with the same arguments
// and environment, so that the desktop entry, a file manager and the window's second start all
// reach it through this one name.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <string>

#include "CommandLine.h"

namespace {

// The folder this program was started from, by the file it runs, not by how it was named.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

int StartWindow(char* argv[]) {
    const std::string folder = ProgramFolder();
    // Beside this program in the build tree; in its private folder once installed.
    const std::string places[] = {folder + "/" CHECKMD5_WINDOW_PROGRAM,
                                  folder + "/" CHECKMD5_INSTALLED_WINDOW_FOLDER
                                           "/" CHECKMD5_WINDOW_PROGRAM};
    int error = ENOENT;
    for (const std::string& window : places) {
        ::execv(window.c_str(), argv);
        if (errno != ENOENT) {
            error = errno;
            break;
        }
    }
    std::cerr << ProgramName << ": the window program cannot be started: " << std::strerror(error)
              << "; to check files without it: " << ProgramName << " -c FILE...\n";
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    if (IsWindowStart(arguments)) return StartWindow(argv);
    return RunCommandLineOnStandardStreams(arguments);
}
