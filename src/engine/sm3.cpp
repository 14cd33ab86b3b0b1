#include "sm3.h"

#include <bit>
#include <cstring>

#include "hex_text.h"
#include "sha_feed.h"

namespace {

constexpr std::uint32_t Initial[8] = {0x7380166f, 0x4914b2b9, 0x172442d7, 0xda8a0600,
                                      0xa96f30bc, 0x163138aa, 0xe38dee4d, 0xb0fb0e4e};

// T_j turned left by j mod 32 bits, as each round adds it.
struct TRoundConstants {
    std::uint32_t values[64];
};

constexpr TRoundConstants MakeRoundConstants() {
    TRoundConstants constants{};
    for (int j = 0; j < 64; ++j)
        constants.values[j] = std::rotl(j < 16 ? 0x79cc4519u : 0x7a879d8au, j % 32);
    return constants;
}

constexpr TRoundConstants RoundConstants = MakeRoundConstants();

inline std::uint32_t P0(std::uint32_t x) { return x ^ std::rotl(x, 9) ^ std::rotl(x, 17); }
inline std::uint32_t P1(std::uint32_t x) { return x ^ std::rotl(x, 15) ^ std::rotl(x, 23); }

// The expanded message in a ring of 16 words: W_j, j >= 16, replaces W_j-16. Expanding it as
// the rounds go, not in a loop before them, keeps the compiler from vectorising the loop into
// loads of words just stored, which stall.
inline void Expand(std::uint32_t (&w)[16], int j) {
    const auto at = [&](int i) { return w[(j - i) % 16]; };
    w[j % 16] = P1(at(16) ^ at(9) ^ std::rotl(at(3), 15)) ^ std::rotl(at(13), 7) ^ at(6);
}

// Round j, which takes W_j and W'_j = W_j ^ W_j+4, expanding W_j+4 first; with the eight words
// passed in their rotated roles: of A to H only B, D, F and H change, B and F turned in place, D
// becoming the new A and H the new E, so rotating the names instead of the values costs no moves.
inline void Round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t& d,
                  std::uint32_t e, std::uint32_t& f, std::uint32_t g, std::uint32_t& h, int j,
                  std::uint32_t (&w)[16]) {
    const bool early = j < 16;
    if (j + 4 >= 16) Expand(w, j + 4);
    const std::uint32_t a12 = std::rotl(a, 12);
    const std::uint32_t ss1 = std::rotl(a12 + e + RoundConstants.values[j], 7);
    const std::uint32_t ss2 = ss1 ^ a12;
    // FF and GG: parity in the first 16 rounds, then majority and choice.
    const std::uint32_t ff = early ? a ^ b ^ c : (a & b) | (c & (a | b));
    const std::uint32_t gg = early ? e ^ f ^ g : g ^ (e & (f ^ g));
    const std::uint32_t tt1 = ff + d + ss2 + (w[j % 16] ^ w[(j + 4) % 16]);
    const std::uint32_t tt2 = gg + h + ss1 + w[j % 16];
    b = std::rotl(b, 9);
    f = std::rotl(f, 19);
    d = tt1;
    h = P0(tt2);
}

}  // namespace

void Sm3CompressBlocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (; count != 0; --count, blocks += 64) {
        std::uint32_t w[16];
        for (int j = 0; j < 16; ++j) w[j] = sha_feed::LoadBE32(blocks + 4 * j);
            // Fully unrolled, each round's j is a constant that picks its functions.
#pragma GCC unroll 16
        for (int j = 0; j < 64; j += 4) {
            Round(a, b, c, d, e, f, g, h, j, w);
            Round(d, a, b, c, h, e, f, g, j + 1, w);
            Round(c, d, a, b, g, h, e, f, j + 2, w);
            Round(b, c, d, a, f, g, h, e, j + 3, w);
        }
        a = state[0] ^= a;
        b = state[1] ^= b;
        c = state[2] ^= c;
        d = state[3] ^= d;
        e = state[4] ^= e;
        f = state[5] ^= f;
        g = state[6] ^= g;
        h = state[7] ^= h;
    }
}

void Sm3Start(TSm3Context& context) {
    std::memcpy(context.state, Initial, sizeof context.state);
    context.length = 0;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

void Sm3Feed(TSm3Context& context, const void* data, std::size_t length) {
    sha_feed::Feed(context.buffer, context.length, data, length,
                   [&](const std::uint8_t* blocks, std::size_t count) {
                       Sm3CompressBlocks(context.state, blocks, count);
                   });
}

void Sm3Finish(TSm3Digest& digest, TSm3Context& context) {
    // The same padding as SHA-256's: a one bit, zeros, the length in bits in 64 bits.
    sha_feed::Pad<64, 8>(context.buffer, context.length,
                         [&](const std::uint8_t* blocks, std::size_t count) {
                             Sm3CompressBlocks(context.state, blocks, count);
                         });
    for (int i = 0; i < 8; ++i) sha_feed::StoreBE32(context.state[i], digest.data() + 4 * i);
    std::memset(&context, 0, sizeof context);
}

std::string Sm3ToText(const TSm3Digest& digest) { return HexText(digest.data(), digest.size()); }
