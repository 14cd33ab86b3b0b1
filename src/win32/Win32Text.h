// Text between the policy (UTF-8) and Windows (UTF-16), for the face's files.
#pragma once

#include <string>

#include "WindowsPath.h"

inline std::wstring Wide(const std::string& utf8) {
    std::wstring wide;
    WideFromUtf8(utf8, wide);
    return wide;
}
