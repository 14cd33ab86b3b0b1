// XXH3, 64 and 128 bits, without a seed, as xxhsum -H3 and -H2 print them: the digest's
// canonical form, most significant byte first (for XXH128, the high half first). The
// algorithm is xxHash's own header (libxxhash-dev), compiled inline into the engine, its
// accumulation for SSE2, AVX2 and AVX-512, chosen at run time. The caller owns the context,
// nothing is allocated and nothing fails. Per message: Xxh3Start or
// Xxh128Start, any number of Xxh3Feed calls, Xxh3Finish or Xxh128Finish, then the ToText.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// xxHash's XXH3_state_t, kept as bytes so that its header stays out of this one; xxh3.cpp
// checks size and alignment against it.
struct TXxh3Context {
    alignas(64) std::uint8_t state[576];
};

using TXxh3Digest = std::array<std::uint8_t, 8>;
using TXxh128Digest = std::array<std::uint8_t, 16>;

void Xxh3Start(TXxh3Context& context);
void Xxh128Start(TXxh3Context& context);
// Both widths take their bytes through the same accumulation.
void Xxh3Feed(TXxh3Context& context, const void* data, std::size_t length);
// Write the digest and zero the whole context; start it again before feeding it more.
void Xxh3Finish(TXxh3Digest& digest, TXxh3Context& context);
void Xxh128Finish(TXxh128Digest& digest, TXxh3Context& context);
// 16 and 32 lower-case hexadecimal digits.
std::string Xxh3ToText(const TXxh3Digest& digest);
std::string Xxh128ToText(const TXxh128Digest& digest);

enum class TXxh3Kernel {
    Sse2,    // any x86-64 processor, and xxHash's portable code elsewhere
    Avx2,    // x86 with AVX2
    Avx512,  // x86 with AVX-512F
};

// Whether this processor can run the kernel.
bool Xxh3KernelSupported(TXxh3Kernel kernel);
// The kernel XXH3 uses: the forced one, else the fastest this processor has.
TXxh3Kernel Xxh3KernelInUse();
// Makes XXH3 use the kernel from now on, in every thread, or with std::nullopt the fastest
// again. Returns false, changing nothing, when the processor cannot run the kernel. For tests
// and benchmarks.
bool ForceXxh3Kernel(std::optional<TXxh3Kernel> kernel);
const char* Xxh3KernelName(TXxh3Kernel kernel);
