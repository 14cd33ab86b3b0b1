// The compression functions behind SHA-512, each kernel in a source file of its own compiled
// for its own instruction set. Each folds `count` consecutive 128-byte blocks into the chaining
// value `state` (H0 to H7).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sha512_kernels {

void CompressPortable(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t count);

#if defined(__x86_64__) || defined(__i386__)
void CompressAvx2(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t count);
#endif

}  // namespace sha512_kernels
