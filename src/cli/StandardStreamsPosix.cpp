// The command line on the process's standard streams, as the system hands them over: the bytes as
// they are, which the terminal reads in the locale's encoding (UTF-8 nearly everywhere).
#include <iostream>

#include "CommandLine.h"

int RunCommandLineOnStandardStreams(const std::vector<std::string>& arguments) {
    std::ios::sync_with_stdio(false);
    std::cerr.unsetf(std::ios::unitbuf);
    const int status = RunCommandLine(arguments, std::cout, std::cerr);
    std::cout.flush();
    std::cerr.flush();
    return status;
}
