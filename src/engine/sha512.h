// SHA-512 (FIPS 180-4) over a message that arrives in pieces, in the MD5 engine's shape: the
// caller owns the context, nothing is allocated and nothing fails. Per message: Sha512Start,
// any number of Sha512Feed calls, Sha512Finish, then Sha512ToText on the result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct TSha512Context {
    std::uint64_t state[8];    // H0 to H7: the chaining value
    std::uint64_t length;      // bytes fed so far
    std::uint8_t buffer[128];  // the first length % 128 bytes start a block not yet compressed
};

// H0 to H7, each most significant byte first.
using TSha512Digest = std::array<std::uint8_t, 64>;

void Sha512Start(TSha512Context& context);
void Sha512Feed(TSha512Context& context, const void* data, std::size_t length);
// Writes the digest and zeroes the whole context; start it again before feeding it more.
void Sha512Finish(TSha512Digest& digest, TSha512Context& context);
// 128 lower-case hexadecimal digits, two per digest byte, high nibble first.
std::string Sha512ToText(const TSha512Digest& digest);

// Folds `count` consecutive 128-byte blocks into a chaining value.
void Sha512CompressBlocks(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t count);
