/*
 * Runs XXH64 through xxHash's streaming calls, treating the caller's byte array as an
 * XXH64_state_t, which the assertions on size and alignment below make possible.
 */
#include "xxh64.h"

#include <cstring>

#include "hex_text.h"

// Static and inline here as in xxh3.cpp: the static Windows build links no libxxhash.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

static_assert(sizeof(TXxh64Context::state) == sizeof(XXH64_state_t));
static_assert(alignof(TXxh64Context) >= alignof(XXH64_state_t));

XXH64_state_t* StateOf(TXxh64Context& context) {
    return reinterpret_cast<XXH64_state_t*>(context.state);
}

}  // namespace

void Xxh64Start(TXxh64Context& context) { XXH64_reset(StateOf(context), 0); }

void Xxh64Feed(TXxh64Context& context, const void* data, std::size_t length) {
    if (length != 0) XXH64_update(StateOf(context), data, length);
}

void Xxh64Finish(TXxh64Digest& digest, TXxh64Context& context) {
    // The canonical form fixes the byte order whatever the processor's own. Zeroing afterwards
    // does not restart the context: Xxh64Start sets accumulators that are not zero.
    XXH64_canonical_t canonical;
    XXH64_canonicalFromHash(&canonical, XXH64_digest(StateOf(context)));
    std::memcpy(digest.data(), canonical.digest, digest.size());
    std::memset(&context, 0, sizeof context);
}

std::string Xxh64ToText(const TXxh64Digest& digest) {
    return HexText(digest.data(), digest.size());
}
