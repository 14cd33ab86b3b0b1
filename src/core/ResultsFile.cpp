#include "ResultsFile.h"

#include "ResultsEncoding.h"
#include "Verdict.h"

namespace {

// A file that failed its check is written with the digest it ought to have: a later check of the
// results file (by this program or a reader of md5sum's lines) then fails it again for as long as
// it stays as it is, and passes it once it is repaired. Its own digest would pass it.
std::string LineTextOf(const TEntry& entry, const TResultLineText& lineText) {
    switch (VerdictOf(entry)) {
        case TVerdict::Mismatched:
        case TVerdict::Unreadable:
        case TVerdict::Moved: return AnyDigestToText(*entry.expected);
        case TVerdict::Unchecked:
        case TVerdict::Matched:
        case TVerdict::New:
        case TVerdict::MovedHere: break;
    }
    return lineText(entry.result);
}

// In UTF-8 the text is written as it is, and a path that is not UTF-8 as its bytes: a reader
// shows those as the system's stand-in character, but every other line stays whole.
std::string Utf8Bytes(const std::vector<TEntry>& entries, const TResultLineText& lineText) {
    std::string bytes = "\xEF\xBB\xBF";
    for (const TEntry& entry : entries) {
        bytes += LineTextOf(entry, lineText);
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
        const bool fits = AppendInResultsEncoding(bytes, LineTextOf(entry, lineText));
        bytes += " --- ";
        if (!fits || !AppendInResultsEncoding(bytes, entry.path)) {
            if (inUtf8 != nullptr) *inUtf8 = true;
            return Utf8Bytes(entries, lineText);
        }
        bytes += "\r\n";
    }
    return bytes;
}
