// md5sum's English words for what went wrong with a file, on the command line's error lines.
#pragma once

#include <cstdint>
#include <string>

#include "Entries.h"

// What md5sum -c prints for a system error: the C library's English text for it.
std::string EnglishReason(std::uint32_t error);

// What md5sum -c says of a file that could not be read.
std::string FailureText(const TEntry& entry);
