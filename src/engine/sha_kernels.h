// The compression functions behind SHA-1 and SHA-256, each kernel in a source file of its own
// compiled for its own instruction set. Each folds `count` consecutive 64-byte blocks into the
// chaining value `state` (H0, H1, ... in the standard's order).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sha_kernels {

void Sha1CompressPortable(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count);
void Sha256CompressPortable(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);

#if defined(__x86_64__) || defined(__i386__)
void Sha1CompressShaNi(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count);
void Sha256CompressShaNi(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);
// `blocks` blocks of each of `count` messages, 1 <= count <= ShaNiMaxStreams, woven together;
// states[i] is message i's chaining value, data[i] its blocks.
inline constexpr std::size_t ShaNiMaxStreams = 4;
void Sha256CompressShaNiStreams(std::uint32_t* const states[], const std::uint8_t* const data[],
                                std::size_t count, std::size_t blocks);
#endif

}  // namespace sha_kernels
