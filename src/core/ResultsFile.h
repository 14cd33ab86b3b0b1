// The files the program writes: the results file (one line per listed file, "<digest> --- <path>"
// and CR LF), written whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "Entries.h"

// Every entry must have its result. Paths are written in the file system's own bytes, except on
// Windows, where the whole file is in code page 936 (GBK), the encoding Chinese Windows reads a
// text file in. There a path that code page cannot hold would come out as '?' and name another
// file, so instead the result is empty and *error says which path it was; callers on Windows pass
// error. Elsewhere nothing fails and error is left empty.
std::string ResultsFileBytes(const std::vector<TEntry>& entries, std::string* error = nullptr);

// Replaces the file at target with contents only once every byte has reached the disk, so that a
// failure (a full disk, a size limit, a missing folder) leaves an existing file exactly as it
// was. Returns an empty string on success, otherwise the message for the error box:
// Cannot save file "target". reason
std::string WriteFileWholeOrNothing(const std::string& target, const std::string& contents);
