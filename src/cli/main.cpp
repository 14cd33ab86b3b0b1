// The program where no window can be built (no Qt for the target): its command line alone.
#include <iostream>

#include "CommandLine.h"

int main(int argc, char* argv[]) {
    return RunCommandLineOnStandardStreams(CommandLineArguments(argc, argv));
}
