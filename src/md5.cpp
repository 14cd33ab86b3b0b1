/*
 * Computes MD5 over a message that arrives in pieces. DigestStart sets the chaining value and a
 * zero bit count, DigestFeed gathers bytes into 64-byte blocks, and DigestCompressBlock folds each
 * full block into the chaining value. DigestFinish sends the padding and the length down the same
 * path before it writes the digest. The bit count also gives the position in the buffer, so the
 * two must move together.
 */
#include "md5.h"

#include <cstring>

namespace {

// The 0x80 byte that ends the message, then zeros; 64 bytes cover the longest padding DigestFinish
// asks for.
constexpr std::uint8_t PaddingBlock[64] = {0x80};

// s must lie between 1 and 31, as shifting by 32 is undefined; the steps below use 4 to 23.
constexpr std::uint32_t rotl(std::uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

}  // namespace

// Built from shifts, so neither the processor's byte order nor the alignment of bytes matters: 01
// 02 03 04 becomes 0x04030201. Bytes beyond the last multiple of four are ignored.
void LoadWordsLE(const std::uint8_t* bytes, std::uint32_t* words, std::size_t byteCount) {
    for (std::size_t i = 0; i < byteCount / 4; ++i, bytes += 4) {
        words[i] = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                   std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    }
}

void StoreWordsLE(const std::uint32_t* words, std::uint8_t* bytes, std::size_t wordCount) {
    for (std::size_t i = 0; i < wordCount; ++i, bytes += 4) {
        bytes[0] = std::uint8_t(words[i]);
        bytes[1] = std::uint8_t(words[i] >> 8);
        bytes[2] = std::uint8_t(words[i] >> 16);
        bytes[3] = std::uint8_t(words[i] >> 24);
    }
}

void DigestCompressBlock(std::uint32_t state[4], const std::uint8_t block[64]) {
    std::uint32_t x[16];
    LoadWordsLE(block, x, 64);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

// Replaces w using its old value, and the next line takes that result as its x1, so the steps
// cannot be reordered. The parameter is called x1 because one called x would also replace the
// array's name in x[k].
#define STEP(f, w, x1, y, z, k, t, s) w = x1 + rotl(w + f(x1, y, z) + x[k] + t, s)
#define F(x, y, z) (((x) & (y)) | (~(x) & (z)))
#define G(x, y, z) (((x) & (z)) | ((y) & ~(z)))
#define H(x, y, z) ((x) ^ (y) ^ (z))
#define I(x, y, z) ((y) ^ ((x) | ~(z)))
    STEP(F, a, b, c, d, 0, 0xd76aa478, 7);
    STEP(F, d, a, b, c, 1, 0xe8c7b756, 12);
    STEP(F, c, d, a, b, 2, 0x242070db, 17);
    STEP(F, b, c, d, a, 3, 0xc1bdceee, 22);
    STEP(F, a, b, c, d, 4, 0xf57c0faf, 7);
    STEP(F, d, a, b, c, 5, 0x4787c62a, 12);
    STEP(F, c, d, a, b, 6, 0xa8304613, 17);
    STEP(F, b, c, d, a, 7, 0xfd469501, 22);
    STEP(F, a, b, c, d, 8, 0x698098d8, 7);
    STEP(F, d, a, b, c, 9, 0x8b44f7af, 12);
    STEP(F, c, d, a, b, 10, 0xffff5bb1, 17);
    STEP(F, b, c, d, a, 11, 0x895cd7be, 22);
    STEP(F, a, b, c, d, 12, 0x6b901122, 7);
    STEP(F, d, a, b, c, 13, 0xfd987193, 12);
    STEP(F, c, d, a, b, 14, 0xa679438e, 17);
    STEP(F, b, c, d, a, 15, 0x49b40821, 22);

    // The later rounds visit the same sixteen words in other orders, moving the index by 5, 3 and
    // 7 modulo 16: here 1, 6, 11, 0.
    STEP(G, a, b, c, d, 1, 0xf61e2562, 5);
    STEP(G, d, a, b, c, 6, 0xc040b340, 9);
    STEP(G, c, d, a, b, 11, 0x265e5a51, 14);
    STEP(G, b, c, d, a, 0, 0xe9b6c7aa, 20);
    STEP(G, a, b, c, d, 5, 0xd62f105d, 5);
    STEP(G, d, a, b, c, 10, 0x02441453, 9);
    STEP(G, c, d, a, b, 15, 0xd8a1e681, 14);
    STEP(G, b, c, d, a, 4, 0xe7d3fbc8, 20);
    STEP(G, a, b, c, d, 9, 0x21e1cde6, 5);
    STEP(G, d, a, b, c, 14, 0xc33707d6, 9);
    STEP(G, c, d, a, b, 3, 0xf4d50d87, 14);
    STEP(G, b, c, d, a, 8, 0x455a14ed, 20);
    STEP(G, a, b, c, d, 13, 0xa9e3e905, 5);
    STEP(G, d, a, b, c, 2, 0xfcefa3f8, 9);
    STEP(G, c, d, a, b, 7, 0x676f02d9, 14);
    STEP(G, b, c, d, a, 12, 0x8d2a4c8a, 20);

    STEP(H, a, b, c, d, 5, 0xfffa3942, 4);
    STEP(H, d, a, b, c, 8, 0x8771f681, 11);
    STEP(H, c, d, a, b, 11, 0x6d9d6122, 16);
    STEP(H, b, c, d, a, 14, 0xfde5380c, 23);
    STEP(H, a, b, c, d, 1, 0xa4beea44, 4);
    STEP(H, d, a, b, c, 4, 0x4bdecfa9, 11);
    STEP(H, c, d, a, b, 7, 0xf6bb4b60, 16);
    STEP(H, b, c, d, a, 10, 0xbebfbc70, 23);
    STEP(H, a, b, c, d, 13, 0x289b7ec6, 4);
    STEP(H, d, a, b, c, 0, 0xeaa127fa, 11);
    STEP(H, c, d, a, b, 3, 0xd4ef3085, 16);
    STEP(H, b, c, d, a, 6, 0x04881d05, 23);
    STEP(H, a, b, c, d, 9, 0xd9d4d039, 4);
    STEP(H, d, a, b, c, 12, 0xe6db99e5, 11);
    STEP(H, c, d, a, b, 15, 0x1fa27cf8, 16);
    STEP(H, b, c, d, a, 2, 0xc4ac5665, 23);

    STEP(I, a, b, c, d, 0, 0xf4292244, 6);
    STEP(I, d, a, b, c, 7, 0x432aff97, 10);
    STEP(I, c, d, a, b, 14, 0xab9423a7, 15);
    STEP(I, b, c, d, a, 5, 0xfc93a039, 21);
    STEP(I, a, b, c, d, 12, 0x655b59c3, 6);
    STEP(I, d, a, b, c, 3, 0x8f0ccc92, 10);
    STEP(I, c, d, a, b, 10, 0xffeff47d, 15);
    STEP(I, b, c, d, a, 1, 0x85845dd1, 21);
    STEP(I, a, b, c, d, 8, 0x6fa87e4f, 6);
    STEP(I, d, a, b, c, 15, 0xfe2ce6e0, 10);
    STEP(I, c, d, a, b, 6, 0xa3014314, 15);
    STEP(I, b, c, d, a, 13, 0x4e0811a1, 21);
    STEP(I, a, b, c, d, 4, 0xf7537e82, 6);
    STEP(I, d, a, b, c, 11, 0xbd3af235, 10);
    STEP(I, c, d, a, b, 2, 0x2ad7d2bb, 15);
    STEP(I, b, c, d, a, 9, 0xeb86d391, 21);
#undef STEP
#undef F
#undef G
#undef H
#undef I

    // Adding the incoming value keeps the block's step from being simply run backwards.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void DigestStart(TDigestContext& context) {
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
    context.count[0] = context.count[1] = 0;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

void DigestFeed(TDigestContext& context, const void* data, std::uint32_t length) {
    // A null pointer may come with a zero length, and must not reach memcpy.
    if (length == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::uint32_t index = (context.count[0] >> 3) & 63;

    // A 64-bit count of bits in two halves. A sum smaller than before means the low half wrapped;
    // length >> 29 is what length << 3 pushed out. A piece of 2^29 bytes adds 0 to the low half
    // and 1 to the high.
    const std::uint32_t oldLow = context.count[0];
    context.count[0] += length << 3;
    if (context.count[0] < oldLow) ++context.count[1];
    context.count[1] += length >> 29;

    const std::uint32_t room = 64 - index;
    std::uint32_t i = 0;
    // With 60 bytes waiting and 100 arriving, 4 complete the buffer, 64 are compressed straight
    // from the input, and the last 32 go to the buffer's start, where the updated count expects
    // them.
    if (length >= room) {
        std::memcpy(context.buffer + index, bytes, room);
        DigestCompressBlock(context.state, context.buffer);
        for (i = room; i + 63 < length; i += 64) DigestCompressBlock(context.state, bytes + i);
        std::memcpy(context.buffer, bytes + i, length - i);
    } else {
        std::memcpy(context.buffer + index, bytes, length);
    }
}

void DigestFinish(TDigest& digest, TDigestContext& context) {
    std::uint8_t lengthField[8];
    // Taken before the padding is fed, since DigestFeed would count the padding as message.
    StoreWordsLE(context.count, lengthField, 2);
    const std::uint32_t index = (context.count[0] >> 3) & 63;
    // Pads to 56 modulo 64, leaving room for the 8 length bytes, and always by at least one byte.
    // An index of 55 takes 1 byte; 56 takes 64 and so spills into another block.
    const std::uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    DigestFeed(context, PaddingBlock, padLength);
    DigestFeed(context, lengthField, 8);
    StoreWordsLE(context.state, digest.data(), 4);
    std::memset(&context, 0, sizeof context);
}

std::string DigestToText(TDigest digest) {
    std::string text;
    text.reserve(32);
    for (std::uint8_t byte : digest) {
        text += HexDigits[byte >> 4];
        text += HexDigits[byte & 15];
    }
    return text;
}
