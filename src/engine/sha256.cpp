/*
 * Computes SHA-256 and SHA-224 digests with one shared engine: the two differ only in their
 * initial chaining value and in how much of the final one is written out. Feeding and padding pass
 * blocks to Sha256CompressBlocks, which picks the SHA instructions or the portable rounds at each
 * call and updates the context's state. The portable path runs 64 rounds per block over a 16-word
 * ring.
 */
#include "sha256.h"

#include <bit>
#include <cstring>

#include "hex_text.h"
#include "sha_constants.h"
#include "sha_feed.h"
#include "sha_kernels.h"

namespace {

// One round, with the eight working variables passed in their rotated roles: only d and h
// change, d becoming the new e and h the new a, so rotating the names instead of the values
// costs no moves.
inline void Round(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t& d,
                  std::uint32_t e, std::uint32_t f, std::uint32_t g, std::uint32_t& h,
                  std::uint32_t kw) {
    const std::uint32_t sigma1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
    // Takes f's bit where e has a 1 and g's bit where it has a 0: for a 1, g ^ (f ^ g) leaves f.
    const std::uint32_t choose = g ^ (e & (f ^ g));
    const std::uint32_t t1 = h + sigma1 + choose + kw;
    const std::uint32_t sigma0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
    const std::uint32_t majority = (a & b) | (c & (a | b));
    d += t1;
    h = t1 + sigma0 + majority;
}

// The message schedule in a ring of 16 words: word t replaces word t - 16.
inline std::uint32_t Schedule(std::uint32_t (&w)[16], int t) {
    const std::uint32_t w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
    const std::uint32_t s0 = std::rotr(w15, 7) ^ std::rotr(w15, 18) ^ (w15 >> 3);
    const std::uint32_t s1 = std::rotr(w2, 17) ^ std::rotr(w2, 19) ^ (w2 >> 10);
    // The slot still holds word t - 16, the recurrence's fourth term, so += supplies it. For t =
    // 16, slot 0 gains terms from words 14, 9 and 1. Calling this twice for one t, or out of
    // order, would corrupt the ring.
    return w[t & 15] += s1 + w[(t - 7) & 15] + s0;
}

}  // namespace

void sha_kernels::Sha256CompressPortable(std::uint32_t state[8], const std::uint8_t* blocks,
                                         std::size_t count) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (; count != 0; --count, blocks += 64) {
        std::uint32_t w[16];
        for (int t = 0; t < 16; ++t) w[t] = sha_feed::LoadBE32(blocks + 4 * t);
#pragma GCC unroll 8
        for (int t = 0; t < 64; t += 8) {
            const auto word = [&](int i) {
                // Testing the pass's first round is enough, since passes of eight never straddle
                // round 16: t = 8 covers words 8 to 15 as loaded, and t = 16 is the first to
                // extend the schedule.
                return Sha256K[t + i] + (t < 16 ? w[t + i] : Schedule(w, t + i));
            };
            // Eight rounds return each variable to its starting name, and separate statements keep
            // the schedule words in rising order.
            Round(a, b, c, d, e, f, g, h, word(0));
            Round(h, a, b, c, d, e, f, g, word(1));
            Round(g, h, a, b, c, d, e, f, word(2));
            Round(f, g, h, a, b, c, d, e, word(3));
            Round(e, f, g, h, a, b, c, d, word(4));
            Round(d, e, f, g, h, a, b, c, word(5));
            Round(c, d, e, f, g, h, a, b, word(6));
            Round(b, c, d, e, f, g, h, a, word(7));
        }
        a = state[0] += a;
        b = state[1] += b;
        c = state[2] += c;
        d = state[3] += d;
        e = state[4] += e;
        f = state[5] += f;
        g = state[6] += g;
        h = state[7] += h;
    }
}

void Sha256CompressBlocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count) {
#if defined(__x86_64__) || defined(__i386__)
    if (ShaKernelInUse() == TShaKernel::ShaInstructions)
        return sha_kernels::Sha256CompressShaNi(state, blocks, count);
#endif
    sha_kernels::Sha256CompressPortable(state, blocks, count);
}

namespace {

void Start(TSha256Context& context, const std::uint32_t (&initial)[8]) {
    std::memcpy(context.state, initial, sizeof context.state);
    context.length = 0;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

// Pads, writes the first `size` bytes of the chaining value and wipes the context.
void Finish(std::uint8_t* digest, std::size_t size, TSha256Context& context) {
    sha_feed::Pad<64, 8>(context.buffer, context.length,
                         [&](const std::uint8_t* blocks, std::size_t count) {
                             Sha256CompressBlocks(context.state, blocks, count);
                         });
    // All eight words go through a 32-byte buffer because a SHA-224 digest holds only 28: storing
    // the last word straight into it would run four bytes past the end.
    std::uint8_t whole[32];
    for (int i = 0; i < 8; ++i) sha_feed::StoreBE32(context.state[i], whole + 4 * i);
    std::memcpy(digest, whole, size);
    std::memset(&context, 0, sizeof context);
}

}  // namespace

void Sha256Start(TSha256Context& context) { Start(context, Sha256Initial); }
// The context does not record which start was used, so a message begun here must end in
// Sha224Finish.
void Sha224Start(TSha256Context& context) { Start(context, Sha224Initial); }

void Sha256Feed(TSha256Context& context, const void* data, std::size_t length) {
    sha_feed::Feed(context.buffer, context.length, data, length,
                   [&](const std::uint8_t* blocks, std::size_t count) {
                       Sha256CompressBlocks(context.state, blocks, count);
                   });
}

void Sha256Finish(TSha256Digest& digest, TSha256Context& context) {
    Finish(digest.data(), digest.size(), context);
}

void Sha224Finish(TSha224Digest& digest, TSha256Context& context) {
    Finish(digest.data(), digest.size(), context);
}

std::string Sha256ToText(const TSha256Digest& digest) {
    return HexText(digest.data(), digest.size());
}

std::string Sha224ToText(const TSha224Digest& digest) {
    return HexText(digest.data(), digest.size());
}
