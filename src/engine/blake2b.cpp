#include "blake2b.h"

#include <cstring>

#include "hex_text.h"

void Blake2bStart(TBlake2bContext& context, std::size_t digestSize) {
    if (digestSize == 0 || digestSize > Blake2bMaxDigestSize) digestSize = Blake2bMaxDigestSize;
    blake2b_init(&context.state, digestSize);
}

void Blake2bFeed(TBlake2bContext& context, const void* data, std::size_t length) {
    // A null pointer may come with a zero length, and must not reach memcpy.
    if (length == 0) return;
    blake2b_update(&context.state, data, length);
}

void Blake2bFinish(TBlake2bDigest& digest, TBlake2bContext& context) {
    digest.bytes.fill(0);
    digest.size = context.state.outlen;
    blake2b_final(&context.state, digest.bytes.data(), digest.bytes.size());
    std::memset(&context, 0, sizeof context);
}

std::string Blake2bToText(const TBlake2bDigest& digest) {
    return HexText(digest.bytes.data(), digest.size);
}
