// The files the program writes: the results file (one line per listed file, "<digest> --- <path>"
// and CR LF), written whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "Entries.h"

// Every entry must have its result. Paths are written in the file system's own bytes.
std::string ResultsFileBytes(const std::vector<TEntry>& entries);

// Replaces the file at target with contents only once every byte has reached the disk, so that a
// failure (a full disk, a size limit, a missing folder) leaves an existing file exactly as it
// was. Returns an empty string on success, otherwise the message for the error box:
// Cannot save file "target". reason
std::string WriteFileWholeOrNothing(const std::string& target, const std::string& contents);
