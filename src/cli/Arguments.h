// md5sum's options, as the arguments of a command-line run give them.
#pragma once

#include <string>
#include <vector>

// How much a check prints, as md5sum has it: the last of --status, --quiet and --warn given wins.
enum class TVerbosity { Status, Quiet, Normal, Warn };

struct TOptions {
    bool check = false;
    bool ignoreMissing = false;
    bool strict = false;
    bool tag = false;
    bool binaryOrText = false;
    bool zero = false;
    TVerbosity verbosity = TVerbosity::Normal;
    std::vector<std::string> checkFiles;
};

enum class TParsed { Run, Help, Version, Wrong };

// The arguments as GNU's getopt_long takes them for md5sum: options anywhere, single letters
// grouped ("-cw"), long ones shortened to any prefix that names only one, "--" ending the
// options and "-" standing for standard input. --help and --version answer as soon as they
// come, before any mistake after them is seen, as md5sum answers. With Wrong, message says
// what is wrong in md5sum's words.
TParsed ParseArguments(const std::vector<std::string>& arguments, TOptions& options,
                       std::string& message);
