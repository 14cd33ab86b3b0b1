#include "ResultsFile.h"

#include "ResultsEncoding.h"

namespace {

// In UTF-8 the text is written as it is, and a path that is not UTF-8 as its bytes: a reader
// shows those as the system's stand-in character, but every other line stays whole.
std::string Utf8Bytes(const std::vector<TEntry>& entries, const TResultLineText& lineText) {
    std::string bytes = "\xEF\xBB\xBF";
    for (const TEntry& entry : entries) {
        bytes += lineText(entry.result);
        bytes += " --- ";
        bytes += entry.path;
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace

std::string ResultsFileBytes(const std::vector<TEntry>& entries, const TResultLineText& lineText,
                             bool* inUtf8) {
    if (inUtf8 != nullptr) *inUtf8 = false;
    std::string bytes;
    for (const TEntry& entry : entries) {
        const bool fits = AppendInResultsEncoding(bytes, lineText(entry.result));
        bytes += " --- ";
        if (!fits || !AppendInResultsEncoding(bytes, entry.path)) {
            if (inUtf8 != nullptr) *inUtf8 = true;
            return Utf8Bytes(entries, lineText);
        }
        bytes += "\r\n";
    }
    return bytes;
}
