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

// An entry whose file failed its check (VerdictOf: Mismatched or Unreadable) is written with its
// expected digest instead of lineText's, so that a check of the results file never passes it
// while the file is as it was found.
//
// Every entry must have its result. Paths are written in the file system's own bytes, except on
// Windows, where the whole file is in the system's ANSI code page (ResultsCodePage()), which
// Windows programs read a text file in: GBK on Chinese Windows. There a path that code page
// cannot hold (a Greek or Korean name under GBK) would come out as '?' and name another file; then
// the whole file is written in UTF-8 with a byte order mark instead, which every reader of it
// takes, and *inUtf8 says so. Elsewhere that never happens.
std::string ResultsFileBytes(const std::vector<TEntry>& entries, const TResultLineText& lineText,
                             bool* inUtf8 = nullptr);

// The code page a results file is written in where every path fits: on Windows the system's ANSI
// code page (GetACP(), 936 on Chinese Windows); 0 elsewhere, where paths are the file system's
// bytes.
unsigned ResultsCodePage();
