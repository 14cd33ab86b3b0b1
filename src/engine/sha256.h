// SHA-256 (FIPS 180-4) over a message that arrives in pieces, in the MD5 engine's shape: the
// caller owns the context, nothing is allocated and nothing fails. Per message: Sha256Start,
// any number of Sha256Feed calls, Sha256Finish, then Sha256ToText on the result. Blocks go
// through the processor's SHA instructions where it has them (see sha_kernel.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sha_kernel.h"

struct TSha256Context {
    std::uint32_t state[8];   // H0 to H7: the chaining value
    std::uint64_t length;     // bytes fed so far
    std::uint8_t buffer[64];  // the first length % 64 bytes start a block not yet compressed
};

// H0 to H7, each most significant byte first.
using TSha256Digest = std::array<std::uint8_t, 32>;

void Sha256Start(TSha256Context& context);
void Sha256Feed(TSha256Context& context, const void* data, std::size_t length);
// Writes the digest and zeroes the whole context; start it again before feeding it more.
void Sha256Finish(TSha256Digest& digest, TSha256Context& context);
// 64 lower-case hexadecimal digits, two per digest byte, high nibble first.
std::string Sha256ToText(const TSha256Digest& digest);

// SHA-224: SHA-256 from other initial values, its digest the first 28 bytes of the final
// chaining value. Per message: Sha224Start, any number of Sha256Feed calls, Sha224Finish.
using TSha224Digest = std::array<std::uint8_t, 28>;
void Sha224Start(TSha256Context& context);
void Sha224Finish(TSha224Digest& digest, TSha256Context& context);
// 56 lower-case hexadecimal digits.
std::string Sha224ToText(const TSha224Digest& digest);

// Folds `count` consecutive 64-byte blocks into a chaining value, with ShaKernelInUse().
void Sha256CompressBlocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);
