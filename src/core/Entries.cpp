/*
 * Makes a path showable in one pass, copying valid UTF-8 sequences whole and escaping other bytes
 * singly.
 */
#include "Entries.h"

#include <cstdio>

#include "TextDecoding.h"

std::string DisplayTextOf(const std::string& path) {
    std::string shown;
    shown.reserve(path.size());
    for (std::size_t at = 0; at < path.size();) {
        if (const std::size_t length = Utf8SequenceAt(path, at)) {
            shown.append(path, at, length);
            at += length;
        } else {
            char escaped[5];
            // Where char is signed, 0xFF would print as FFFFFFFF without the cast and be cut to
            // fit.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(path[at]));
            shown += escaped;
            ++at;
        }
    }
    return shown;
}
