/*
 * Turns a message fed in pieces into a SHA-1 digest. Feeding and padding both hand blocks to
 * Sha1CompressBlocks, which folds them into the context's chaining value through the SHA
 * instructions or the portable rounds. The portable path mixes each block through 80 rounds in
 * four stages of 20, deriving schedule words as the rounds ask for them. Finishing pads first,
 * because only then is the chaining value the digest.
 */
#include "sha1.h"

#include <bit>
#include <cstring>

#include "hex_text.h"
#include "sha_constants.h"
#include "sha_feed.h"
#include "sha_kernels.h"

namespace {

// One round with the five working variables passed in their rotated roles: b is rotated in
// place and e takes the new a, so rotating the names instead of the values costs no moves.
template <int Stage>
inline void Round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t& e, std::uint32_t w) {
    std::uint32_t f;
    if constexpr (Stage == 0) {
        f = d ^ (b & (c ^ d));  // (b & c) | (~b & d)
    } else if constexpr (Stage == 2) {
        f = (b & c) | (d & (b | c));  // the majority
    } else {
        // Stages 1 and 3 share this parity function and differ only in their constant.
        f = b ^ c ^ d;
    }
    e += std::rotl(a, 5) + f + Sha1K[Stage] + w;
    // The sum above needs b as it was, so this rotation has to come last.
    b = std::rotl(b, 30);
}

}  // namespace

void sha_kernels::Sha1CompressPortable(std::uint32_t state[5], const std::uint8_t* blocks,
                                       std::size_t count) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (; count != 0; --count, blocks += 64) {
        // The schedule in a ring of 16 words: word t replaces word t - 16.
        std::uint32_t w[16];
        for (int t = 0; t < 16; ++t) w[t] = sha_feed::LoadBE32(blocks + 4 * t);
        const auto word = [&](int t) {
            if (t < 16) return w[t];
            // For t = 16 this reads slots 13, 8, 2 and 0; slot 0 still holds word 0 and then takes
            // word 16. Words must therefore be asked for once each, in rising order.
            return w[t & 15] = std::rotl(
                       w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
        };
        const auto stage = [&]<int Stage>() {
#pragma GCC unroll 4
            // Five rounds bring the names back to their own roles, so each pass can start with the
            // same argument order.
            for (int t = 20 * Stage; t < 20 * Stage + 20; t += 5) {
                Round<Stage>(a, b, c, d, e, word(t));
                Round<Stage>(e, a, b, c, d, word(t + 1));
                Round<Stage>(d, e, a, b, c, word(t + 2));
                Round<Stage>(c, d, e, a, b, word(t + 3));
                Round<Stage>(b, c, d, e, a, word(t + 4));
            }
        };
        stage.template operator()<0>();
        stage.template operator()<1>();
        stage.template operator()<2>();
        stage.template operator()<3>();
        // Both the state and the working variable take the sum, so the next block starts from the
        // new chaining value.
        a = state[0] += a;
        b = state[1] += b;
        c = state[2] += c;
        d = state[3] += d;
        e = state[4] += e;
    }
}

void Sha1CompressBlocks(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count) {
#if defined(__x86_64__) || defined(__i386__)
    if (ShaKernelInUse() == TShaKernel::ShaInstructions)
        return sha_kernels::Sha1CompressShaNi(state, blocks, count);
#endif
    sha_kernels::Sha1CompressPortable(state, blocks, count);
}

void Sha1Start(TSha1Context& context) {
    std::memcpy(context.state, Sha1Initial, sizeof context.state);
    context.length = 0;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

void Sha1Feed(TSha1Context& context, const void* data, std::size_t length) {
    sha_feed::Feed(context.buffer, context.length, data, length,
                   [&](const std::uint8_t* blocks, std::size_t count) {
                       Sha1CompressBlocks(context.state, blocks, count);
                   });
}

void Sha1Finish(TSha1Digest& digest, TSha1Context& context) {
    sha_feed::Pad<64, 8>(context.buffer, context.length,
                         [&](const std::uint8_t* blocks, std::size_t count) {
                             Sha1CompressBlocks(context.state, blocks, count);
                         });
    for (int i = 0; i < 5; ++i) sha_feed::StoreBE32(context.state[i], digest.data() + 4 * i);
    std::memset(&context, 0, sizeof context);
}

std::string Sha1ToText(const TSha1Digest& digest) { return HexText(digest.data(), digest.size()); }
