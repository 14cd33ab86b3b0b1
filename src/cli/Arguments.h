// md5sum's options, as the arguments of a command-line run give them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Algorithms.h"

// How much a check prints, as md5sum has it: the last of --status, --quiet and --warn given wins.
enum class TVerbosity { Status, Quiet, Normal, Warn };

// What the command line does: md5sum -c's check, md5sum's print, or, over a folder tree, an audit
// against check files or an update of one.
enum class TMode { None, Check, Print, Audit, Update };

struct TOptions {
    TMode mode = TMode::None;
    bool modeTwice = false;  // two different modes were asked for
    bool ignoreMissing = false;
    bool strict = false;
    bool tag = false;
    // -b or -t as md5sum takes them: the last one given, --tag counting as -b.
    std::optional<bool> binary;
    bool zero = false;
    bool recursive = false;
    std::optional<std::string> root;  // the tree an audit or an update looks at
    TVerbosity verbosity = TVerbosity::Normal;
    // cksum's -a: every line is of this algorithm, and lines of others are improperly formatted.
    std::optional<TAlgorithm> algorithm;
    // The check files; with --print the files and folders to digest.
    std::vector<std::string> checkFiles;
};

enum class TParsed { Run, Help, Version, Wrong };

// The arguments as GNU's getopt_long takes them for md5sum, with cksum's -a (--algorithm) and this
// program's own (-p, -r, --audit, --update, --root): options anywhere, single letters grouped
// ("-cw", "-asha256"), long ones shortened to any prefix that names only one, an option's argument
// after '=' or as the next argument, "--" ending the options and "-" standing for standard input.
// --help and --version answer as soon as they come, before any mistake after them is seen, as
// md5sum answers. With Wrong, message says what is wrong in md5sum's words.
TParsed ParseArguments(const std::vector<std::string>& arguments, TOptions& options,
                       std::string& message);
