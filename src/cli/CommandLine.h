// The program's command line: `CheckMD5 --check FILE...` checks the files that check files list,
// without a window, and prints what coreutils' md5sum -c prints, so that scripts written for one
// work with the other.
#pragma once

#include <iostream>
#include <string>
#include <vector>

inline constexpr char ProgramName[] = "CheckMD5";

// arguments: without the program's own name. Returns the exit status, as md5sum -c's: 0 when
// every listed file matched, 1 when any did not (or could not be read) and for arguments that
// make no sense. A check file named "-", or none at all, is read from in.
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   std::istream& in = std::cin);

// RunCommandLine on the process's standard streams, both buffered: the check flushes them each
// time lines are done, rather than once per piece of a line.
int RunCommandLineOnStandardStreams(const std::vector<std::string>& arguments);

// Whether the arguments open the window: none at all, or only paths (for the window's list),
// with Qt's own "-platform NAME" among them. Anything else is for the command line.
bool IsWindowStart(const std::vector<std::string>& arguments);

// main()'s arguments after the program's name, as the file system's bytes: on Windows taken
// from the wide command line and turned into UTF-8, since argv there holds the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);
