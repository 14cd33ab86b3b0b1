// MD5 (RFC 1321) over a message that arrives in pieces.
//
// Plain routines over a plain record: the caller owns the context, nothing is allocated and
// nothing fails. Per message: Md5Start, any number of Md5Feed calls, Md5Finish, then
// Md5ToText on the result.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hex_text.h"

struct TMd5Context {
    std::uint32_t state[4];   // A, B, C, D: the chaining value
    std::uint32_t count[2];   // message length in bits modulo 2^64, low word first
    std::uint8_t buffer[64];  // the first count[0] / 8 % 64 bytes start a block not yet compressed
};

// The digest in RFC 1321 byte order: A, B, C, D, each least significant byte first.
using TMd5Digest = std::array<std::uint8_t, 16>;

void Md5Start(TMd5Context& context);
void Md5Feed(TMd5Context& context, const void* data, std::uint32_t length);
// Writes the digest and zeroes the whole context; start it again before feeding it more.
void Md5Finish(TMd5Digest& digest, TMd5Context& context);
// 32 lower-case hexadecimal digits, two per digest byte, high nibble first.
std::string Md5ToText(TMd5Digest digest);

// The building blocks, exposed for tests and benchmarks.
void Md5CompressBlock(std::uint32_t state[4], const std::uint8_t block[64]);
void Md5CompressBlocks(std::uint32_t state[4], const std::uint8_t* blocks, std::size_t count);
void LoadWordsLE(const std::uint8_t* bytes, std::uint32_t* words, std::size_t byteCount);
void StoreWordsLE(const std::uint32_t* words, std::uint8_t* bytes, std::size_t wordCount);
