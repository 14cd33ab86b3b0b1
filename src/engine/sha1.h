// SHA-1 (FIPS 180-4) over a message that arrives in pieces, in the MD5 engine's shape: the
// caller owns the context, nothing is allocated and nothing fails. Per message: Sha1Start, any
// number of Sha1Feed calls, Sha1Finish, then Sha1ToText on the result. Blocks go through the
// processor's SHA instructions where it has them (see sha_kernel.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sha_kernel.h"

struct TSha1Context {
    std::uint32_t state[5];   // H0 to H4: the chaining value
    std::uint64_t length;     // bytes fed so far
    std::uint8_t buffer[64];  // the first length % 64 bytes start a block not yet compressed
};

// H0 to H4, each most significant byte first.
using TSha1Digest = std::array<std::uint8_t, 20>;

void Sha1Start(TSha1Context& context);
void Sha1Feed(TSha1Context& context, const void* data, std::size_t length);
// Writes the digest and zeroes the whole context; start it again before feeding it more.
void Sha1Finish(TSha1Digest& digest, TSha1Context& context);
// 40 lower-case hexadecimal digits, two per digest byte, high nibble first.
std::string Sha1ToText(const TSha1Digest& digest);

// Folds `count` consecutive 64-byte blocks into a chaining value, with ShaKernelInUse().
void Sha1CompressBlocks(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count);
