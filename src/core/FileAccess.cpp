// What both platforms' file access shares: how a failure is recorded.
#include "FileAccess.h"

bool TInputFile::failWithSystemError(unsigned long error) {
    reason_ = ReasonForSystemError(error);
    changed_ = false;
    return false;
}

bool TInputFile::failByChange() {
    reason_ = "读取时文件被修改";
    changed_ = true;
    return false;
}

bool TInputFile::fail(const char* reason) {
    reason_ = reason;
    changed_ = false;
    return false;
}
