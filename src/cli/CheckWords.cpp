/*
 * Shapes names and counts for output lines; a name is escaped only when it holds a newline.
 */
#include "CheckWords.h"

#include "CheckFileWriter.h"

std::string PrintedName(const std::string& name) {
    if (name.find('\n') == std::string::npos) return name;
    std::string printed = "\\";
    printed += EscapedName(name);
    return printed;
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}
