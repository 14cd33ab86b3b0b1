// The text of a results file in the encoding its readers expect: on Windows code page 936 (GBK),
// the encoding Chinese Windows reads a text file in; elsewhere the file system's own bytes, as
// they are. Each system's part is in ResultsEncodingPosix.cpp or ResultsEncodingWindows.cpp.
#pragma once

#include <string>

// Appends text (UTF-8) to bytes in that encoding. Strict for a path, which must name its file
// exactly: false, and nothing appended, when a character has no place in the encoding. A reason
// is prose, where the system's stand-in character loses nothing that matters; it fails only for
// bytes that are not UTF-8.
bool AppendInResultsEncoding(std::string& bytes, const std::string& text, bool strict);
