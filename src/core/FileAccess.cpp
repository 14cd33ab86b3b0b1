// What both platforms' file access shares: how a failure is recorded.
#include "FileAccess.h"

bool TInputFile::failWithSystemError(unsigned long error) {
    error_ = static_cast<std::uint32_t>(error);
    changed_ = false;
    return false;
}

bool TInputFile::failByChange() {
    error_ = 0;
    changed_ = true;
    return false;
}
