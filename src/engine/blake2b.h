// BLAKE2b (RFC 7693) without a key, with a digest of 1 to 64 bytes (b2sum -l 8 to 512), over
// the official reference code (third_party/blake2). The caller owns the context, nothing is
// allocated and nothing fails. Per message: Blake2bStart, any number of Blake2bFeed calls,
// Blake2bFinish, then Blake2bToText.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "blake2/blake2.h"

struct TBlake2bContext {
    blake2b_state state;  // holds the digest's size too
};

inline constexpr std::size_t Blake2bMaxDigestSize = 64;

// The digest's first `size` bytes; the rest are zero.
struct TBlake2bDigest {
    std::array<std::uint8_t, Blake2bMaxDigestSize> bytes;
    std::size_t size;
};

// Starts a message whose digest has `digestSize` bytes, 1 to 64; another size is taken as 64.
void Blake2bStart(TBlake2bContext& context, std::size_t digestSize);
void Blake2bFeed(TBlake2bContext& context, const void* data, std::size_t length);
// Writes the digest and zeroes the whole context; start it again before feeding it more.
void Blake2bFinish(TBlake2bDigest& digest, TBlake2bContext& context);
// 2 * size lower-case hexadecimal digits.
std::string Blake2bToText(const TBlake2bDigest& digest);
