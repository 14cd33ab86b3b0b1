// Digests as text, written without the program's own digest text.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Lower-case hexadecimal, two digits per byte.
inline std::string ToHex(const unsigned char* bytes, std::size_t size) {
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}
