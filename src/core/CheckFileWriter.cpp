#include "CheckFileWriter.h"

#include "CheckNames.h"

namespace {

// The name a check file saved in folder gives the file at path.
std::string NameFor(std::string path, std::string folder) {
    path = PathAsWritten(std::move(path));
    folder = PathAsWritten(std::move(folder));
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return path;
    if (folder == "/") return path.size() > 1 && path[0] == '/' ? path.substr(1) : path;
    if (path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
        path[folder.size()] == '/') {
        return path.substr(folder.size() + 1);
    }
    return path;
}

}  // namespace

std::string EscapedName(std::string_view name) {
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string CheckFileBytes(const std::vector<TEntry>& entries, const std::string& checkFileFolder,
                           std::size_t& leftOut, std::size_t* mismatched) {
    leftOut = 0;
    if (mismatched != nullptr) *mismatched = 0;
    std::string bytes;
    for (const TEntry& entry : entries) {
        // What the file ought to hold, where that is known: a check file written after a failed
        // check must not pass off the damaged file's digest as the good one.
        const bool digested = entry.result.outcome == TOutcome::Digested;
        if (!entry.expected && !digested) {
            ++leftOut;
            continue;
        }
        const TDigest& digest = entry.expected ? *entry.expected : entry.result.digest;
        if (mismatched != nullptr && entry.expected && digested && entry.result.digest != digest) {
            ++*mismatched;
        }
        const std::string name = NameFor(entry.path, checkFileFolder);
        const bool escaped = name.find_first_of("\\\n\r") != std::string::npos;
        if (escaped) bytes += '\\';
        bytes += DigestToText(digest);
        bytes += "  ";
        bytes += escaped ? EscapedName(name) : name;
        bytes += '\n';
    }
    return bytes;
}
