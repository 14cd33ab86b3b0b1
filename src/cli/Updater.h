// The command line's update (--update): a check file brought up to date with its folder tree.
#pragma once

#include <iostream>

#include "Arguments.h"

// Appends to the check file a line for each file of the tree it does not list, in the file's own
// algorithm and form, without reading any file it lists, and replaces the file whole or not at
// all; names the listed files that are missing on standard error, and keeps their lines. Prints
// "name: ADDED" for each file added, once the file is written. True when the file was brought up
// to date.
bool UpdateCheckFile(const TOptions& options, std::ostream& out, std::ostream& err);
