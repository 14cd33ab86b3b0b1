// The text of a results file in the encoding its readers expect: on Windows the system's ANSI code
// page (GBK on Chinese Windows), which Windows programs read a text file in; elsewhere the file
// system's own bytes, as they are. Each system's part is in ResultsEncodingPosix.cpp or
// ResultsEncodingWindows.cpp.
#pragma once

#include <string>

// Appends text (UTF-8) to bytes in that encoding: false, and nothing appended, when a character
// has no place in it (or the text is not UTF-8). A path must name its file exactly, and a reason
// is better whole than with the system's stand-in characters: the caller writes UTF-8 instead.
bool AppendInResultsEncoding(std::string& bytes, const std::string& text);
