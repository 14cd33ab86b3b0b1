// SM3 (GB/T 32905-2016), the hash of China's national cryptography standards, over a message
// that arrives in pieces. The caller owns the context, nothing is allocated and nothing fails.
// Per message: Sm3Start, any number of Sm3Feed calls, Sm3Finish, then Sm3ToText.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct TSm3Context {
    std::uint32_t state[8];   // the chaining value V, A to H
    std::uint64_t length;     // bytes fed so far
    std::uint8_t buffer[64];  // the first length % 64 bytes start a block not yet compressed
};

// A to H, each most significant byte first.
using TSm3Digest = std::array<std::uint8_t, 32>;

void Sm3Start(TSm3Context& context);
void Sm3Feed(TSm3Context& context, const void* data, std::size_t length);
// Writes the digest and zeroes the whole context; start it again before feeding it more.
void Sm3Finish(TSm3Digest& digest, TSm3Context& context);
// 64 lower-case hexadecimal digits.
std::string Sm3ToText(const TSm3Digest& digest);

// Folds `count` consecutive 64-byte blocks into a chaining value.
void Sm3CompressBlocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);
