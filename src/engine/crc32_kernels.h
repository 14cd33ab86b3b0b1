// The kernels behind CRC-32, each in a source file of its own compiled for its own instruction
// set. Each takes the register (inverted, as the context keeps it) and returns it after `size`
// more bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crc32_kernels {

std::uint32_t UpdatePortable(std::uint32_t remainder, const std::uint8_t* data, std::size_t size);

#if defined(__x86_64__) || defined(__i386__)
// Folding needs at least four 16-byte blocks: size >= 64 and a multiple of 16.
inline constexpr std::size_t PclmulGrain = 16;
inline constexpr std::size_t PclmulLeast = 64;
std::uint32_t UpdatePclmul(std::uint32_t remainder, const std::uint8_t* data, std::size_t size);
// Folding in 512-bit registers needs at least 256 bytes: size >= 256 and a multiple of 16.
inline constexpr std::size_t Avx512Least = 256;
std::uint32_t UpdateAvx512(std::uint32_t remainder, const std::uint8_t* data, std::size_t size);
#endif

}  // namespace crc32_kernels
