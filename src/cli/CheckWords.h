// Words that the check, the audit and the update print alike, in md5sum's forms.
#pragma once

#include <cstddef>
#include <string>

// A name on an OK or FAILED line: as it stands, unless it holds a newline that would break the
// line; then md5sum marks the line with a leading backslash and escapes the name.
std::string PrintedName(const std::string& name);

// "1 line is" or "2 lines are": the count with the word for one or for many.
std::string Counted(std::size_t count, const char* one, const char* many);
