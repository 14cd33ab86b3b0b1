// md5sum's words for a file it could not read; see FailureWording.h.
#include "FailureWording.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string FailureText(const TEntry& entry) {
    switch (entry.result.outcome) {
        case TOutcome::Missing: return std::strerror(ENOENT);
        case TOutcome::NotRegular: {
            std::error_code ignored;
            if (std::filesystem::is_directory(entry.path, ignored)) return std::strerror(EISDIR);
            return "Not a regular file";
        }
        case TOutcome::Changed: return "file changed as we read it";
        default: return EnglishReason(entry.result.error);
    }
}
