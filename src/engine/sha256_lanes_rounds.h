// The 64 rounds of SHA-256 over a "lane type", one message per lane, so that vector kernels of
// any width share one schedule. Each kernel's source file includes this after defining its
// lane type, and is compiled for its own instruction set.
//
// Everything here has internal linkage on purpose: an inline function or template with
// external linkage, compiled in a vector kernel's file and in a plain one, is one symbol to the
// linker, which may keep the vector copy for the plain callers too, and that copy would then
// fault on a processor without those instructions.
//
// A lane type V provides:
//   using R                      a register of V::Lanes 32-bit words, one per message
//   Lanes                        messages per register
//   Add(R, R), Add(R, uint32)    lane-wise sums (the second broadcasts a constant)
//   Rotr<S>(R), Shr<S>(R)
//   Xor3(x, y, z)                x ^ y ^ z
//   Choose(e, f, g)              (e & f) | (~e & g)
//   Majority(a, b, c)            (a & b) | (a & c) | (b & c)
//   LoadWords(p), StoreWords(R, p)
//   LoadBlocks(data, offset, w)  big-endian word k of the block at data[i] + offset into lane i
//                                of w[k]
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "sha_constants.h"

namespace {

// The rounds must melt into one straight run of instructions per block; left to its own
// judgement over a function this large, the compiler stops inlining them.
#define CHECKMD5_ALWAYS_INLINE [[gnu::always_inline]] inline
#define CHECKMD5_LAMBDA_INLINE __attribute__((always_inline))

// One round, with the eight working variables passed in their rotated roles: only d and h
// change, d becoming the new e and h the new a. The chain from one round to the next runs
// through e and a; h + K + W and the choice are summed into d first, so that the new e waits
// only for one sum after sigma1(e).
template <class V>
CHECKMD5_ALWAYS_INLINE void Round(typename V::R a, typename V::R b, typename V::R c,
                                  typename V::R& d, typename V::R e, typename V::R f,
                                  typename V::R g, typename V::R& h, typename V::R kw) {
    const auto sigma1 =
        V::Xor3(V::template Rotr<6>(e), V::template Rotr<11>(e), V::template Rotr<25>(e));
    const auto t1 = V::Add(V::Add(V::Add(h, kw), V::Choose(e, f, g)), sigma1);
    d = V::Add(d, t1);
    const auto sigma0 =
        V::Xor3(V::template Rotr<2>(a), V::template Rotr<13>(a), V::template Rotr<22>(a));
    h = V::Add(V::Add(t1, V::Majority(a, b, c)), sigma0);
}

// Word t of the message schedule, t >= 16, in a ring of 16 words where it replaces word t - 16.
template <class V, int T>
CHECKMD5_ALWAYS_INLINE typename V::R Schedule(typename V::R (&w)[16]) {
    const auto w15 = w[(T - 15) & 15], w2 = w[(T - 2) & 15];
    const auto s0 =
        V::Xor3(V::template Rotr<7>(w15), V::template Rotr<18>(w15), V::template Shr<3>(w15));
    const auto s1 =
        V::Xor3(V::template Rotr<17>(w2), V::template Rotr<19>(w2), V::template Shr<10>(w2));
    return w[T & 15] = V::Add(V::Add(w[T & 15], s0), V::Add(w[(T - 7) & 15], s1));
}

// Compresses `blocks` consecutive blocks of G * V::Lanes messages. Lane i of group g reads
// data[g * V::Lanes + i]; state[g][j] holds word j (H0 to H7) of every lane of group g. The
// groups are independent chains, woven round by round so that the processor always has
// another group's round to issue while one waits.
template <class V, int G>
void CompressGroups(typename V::R (&state)[G][8], const std::uint8_t* const data[],
                    std::size_t blocks) {
    using R = typename V::R;
    for (std::size_t n = 0; n < blocks; ++n) {
        R w[G][16], s[G][8];
        for (int g = 0; g < G; ++g) {
            V::LoadBlocks(data + g * V::Lanes, n * 64, w[g]);
            for (int j = 0; j < 8; ++j) s[g][j] = state[g][j];
        }
        // The eight variables trade roles every round: round T's a is the one round T - 1
        // made, which lives in s[(8 - T) % 8].
        const auto round = [&]<int T>() CHECKMD5_LAMBDA_INLINE {
#pragma GCC unroll 4
            for (int g = 0; g < G; ++g) {
                const R word = T < 16 ? w[g][T] : Schedule<V, T>(w[g]);
                // With more than one group the rings of message words no longer fit the
                // registers beside the working variables; left to itself the compiler spills
                // working variables, which lie on the rounds' chain. Held in memory on purpose,
                // each word costs a load off the chain: twice as fast with two AVX-512 groups.
                if constexpr (G > 1) asm volatile("" : : "m"(w[g][T & 15]));
                const R kw = V::Add(word, Sha256K[T]);
                constexpr int a = (64 - T) % 8;
                Round<V>(s[g][a], s[g][(a + 1) % 8], s[g][(a + 2) % 8], s[g][(a + 3) % 8],
                         s[g][(a + 4) % 8], s[g][(a + 5) % 8], s[g][(a + 6) % 8], s[g][(a + 7) % 8],
                         kw);
            }
        };
        [&]<int... T>(std::integer_sequence<int, T...>) CHECKMD5_LAMBDA_INLINE {
            (round.template operator()<T>(), ...);
        }
        (std::make_integer_sequence<int, 64>());
        // After 64 rounds, a multiple of 8, every variable is back in its own place.
        for (int g = 0; g < G; ++g)
            for (int j = 0; j < 8; ++j) state[g][j] = V::Add(state[g][j], s[g][j]);
    }
}

// Compresses `blocks` blocks into each of `count` messages, 1 <= count <= G * V::Lanes,
// states[i] being message i's chaining value. Lanes past count compress a copy of message 0's
// data into a scratch state, which is as cheap as leaving them idle.
template <class V, int G>
void CompressLanes(std::uint32_t* const states[], const std::uint8_t* const data[],
                   std::size_t count, std::size_t blocks) {
    constexpr std::size_t lanes = std::size_t(G) * V::Lanes;
    const std::uint8_t* padded[lanes];
    std::uint32_t words[8][lanes];
    for (std::size_t i = 0; i < lanes; ++i) {
        padded[i] = data[i < count ? i : 0];
        for (int j = 0; j < 8; ++j) words[j][i] = i < count ? states[i][j] : 0;
    }
    typename V::R state[G][8];
    for (int g = 0; g < G; ++g)
        for (int j = 0; j < 8; ++j) state[g][j] = V::LoadWords(&words[j][g * V::Lanes]);
    CompressGroups<V, G>(state, padded, blocks);
    for (int g = 0; g < G; ++g)
        for (int j = 0; j < 8; ++j) V::StoreWords(state[g][j], &words[j][g * V::Lanes]);
    for (std::size_t i = 0; i < count; ++i)
        for (int j = 0; j < 8; ++j) states[i][j] = words[j][i];
}

// CompressLanes with as few groups as the count needs, up to MaxGroups.
template <class V, int MaxGroups>
void CompressLanesUpTo(std::uint32_t* const states[], const std::uint8_t* const data[],
                       std::size_t count, std::size_t blocks) {
    if constexpr (MaxGroups > 1) {
        if (count <= std::size_t(MaxGroups - 1) * V::Lanes)
            return CompressLanesUpTo<V, MaxGroups - 1>(states, data, count, blocks);
    }
    CompressLanes<V, MaxGroups>(states, data, count, blocks);
}

}  // namespace
