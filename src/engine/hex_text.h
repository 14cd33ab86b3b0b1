// The text form of every digest: lower-case hexadecimal, two digits per byte, high nibble
// first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr char HexDigits[] = "0123456789abcdef";

std::string HexText(const std::uint8_t* bytes, std::size_t size);
