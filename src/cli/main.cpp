// The program where no window can be built (no Qt for the target): its command line alone.
#include <iostream>

#include "CommandLine.h"

int main(int argc, char* argv[]) {
    // Its own buffers, flushed line by line as results come in, rather than C's.
    std::ios::sync_with_stdio(false);
    return RunCommandLine(CommandLineArguments(argc, argv), std::cout, std::cerr);
}
