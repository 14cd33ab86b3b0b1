// md5sum's words for a file it could not read; see FailureWording.h.
#include "FailureWording.h"

#include <cerrno>
#include <cstring>

#include "FolderWalk.h"

std::string FailureText(const TEntry& entry) {
    switch (entry.result.outcome) {
        case TOutcome::Missing: return std::strerror(ENOENT);
        case TOutcome::NotRegular:
            // Asked of the system through the core, which hands Windows the path in UTF-16: the
            // standard library would hand it the UTF-8 bytes as the ANSI code page.
            if (KindOfPointedPath(entry.path) == TPointedKind::Folder) return std::strerror(EISDIR);
            return "Not a regular file";
        case TOutcome::Changed: return "file changed as we read it";
        default: return EnglishReason(entry.result.error);
    }
}
