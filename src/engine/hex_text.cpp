/*
 * Spells out bytes as text by looking up each nibble.
 */
#include "hex_text.h"

std::string HexText(const std::uint8_t* bytes, std::size_t size) {
    std::string text(2 * size, '0');
    for (std::size_t i = 0; i < size; ++i) {
        // Byte 0x3f gives '3', then 'f'.
        text[2 * i] = HexDigits[bytes[i] >> 4];
        text[2 * i + 1] = HexDigits[bytes[i] & 15];
    }
    return text;
}
