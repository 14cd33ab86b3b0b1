// The results file: one line per listed file, "<digest> --- <path>" and CR LF, saved whole or not
// at all (SaveFile.h, which this header brings in).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Entries.h"
#include "SaveFile.h"

// What stands in a results line for a result: the digest text, or the words for a failure.
using TResultLineText = std::function<std::string(const TFileResult&)>;

// Every entry must have its result. Paths are written in the file system's own bytes, except on
// Windows, where the whole file is in code page 936 (GBK), the encoding Chinese Windows reads a
// text file in. There a path that code page cannot hold would come out as '?' and name another
// file, so instead the result is empty and *unwritablePath names it; callers on Windows pass it.
// Elsewhere nothing fails and it is left empty.
std::string ResultsFileBytes(const std::vector<TEntry>& entries, const TResultLineText& lineText,
                             std::string* unwritablePath = nullptr);
