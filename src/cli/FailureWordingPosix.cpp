// md5sum's words for a system error where they are the C library's own.
#include <cstring>

#include "FailureWording.h"

std::string EnglishReason(std::uint32_t error) { return std::strerror(static_cast<int>(error)); }
