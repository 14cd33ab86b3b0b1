// The 64 steps of MD5, written once over a "lane type" so that the scalar, AVX2 and AVX-512
// kernels share one schedule. Each kernel's source file includes this after defining its lane
// type, and is compiled for its own instruction set.
//
// Everything here has internal linkage on purpose: an inline function or template with
// external linkage, compiled in the AVX-512 file and in the plain one, is one symbol to the
// linker, which may keep the AVX-512 copy for the plain callers too, and that copy would then
// fault on a processor without AVX-512.
//
// A lane type V provides:
//   using R                      a register of V::Lanes 32-bit words, one per message
//   Lanes, HasTernary            messages per register; whether Ternary<imm> exists
//   Add(R, R), Sub(R, R)         lane-wise sums and differences
//   Broadcast(const uint32_t*)   the word at the address in every lane
//   And, AndNot(x, y) = ~x & y, Or, Xor
//   HasAndNot                    whether AndNot is one operation; Not(R) where it is not
//   Ternary<imm>(b, c, d)        any bitwise function of three inputs in one operation
//   Rotl<S>(R)
//   Barrier(R)                   returns its input, which the compiler may not rewrite through
//   LoadBlocks(data, offset, x)  word k of the block at data[i] + offset into lane i of x[k]
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// The steps must melt into one straight run of instructions per block; left to its own
// judgement over a function this large, the compiler stops inlining them.
#define CHECKMD5_ALWAYS_INLINE [[gnu::always_inline]] inline
#define CHECKMD5_LAMBDA_INLINE __attribute__((always_inline))

struct TStepParams {
    int word;   // which of the block's 16 words
    int shift;  // the rotation
    std::uint32_t constant;
};

// RFC 1321's table, step by step.
constexpr TStepParams StepParams[64] = {
    {0, 7, 0xd76aa478},  {1, 12, 0xe8c7b756},  {2, 17, 0x242070db},  {3, 22, 0xc1bdceee},
    {4, 7, 0xf57c0faf},  {5, 12, 0x4787c62a},  {6, 17, 0xa8304613},  {7, 22, 0xfd469501},
    {8, 7, 0x698098d8},  {9, 12, 0x8b44f7af},  {10, 17, 0xffff5bb1}, {11, 22, 0x895cd7be},
    {12, 7, 0x6b901122}, {13, 12, 0xfd987193}, {14, 17, 0xa679438e}, {15, 22, 0x49b40821},
    {1, 5, 0xf61e2562},  {6, 9, 0xc040b340},   {11, 14, 0x265e5a51}, {0, 20, 0xe9b6c7aa},
    {5, 5, 0xd62f105d},  {10, 9, 0x02441453},  {15, 14, 0xd8a1e681}, {4, 20, 0xe7d3fbc8},
    {9, 5, 0x21e1cde6},  {14, 9, 0xc33707d6},  {3, 14, 0xf4d50d87},  {8, 20, 0x455a14ed},
    {13, 5, 0xa9e3e905}, {2, 9, 0xfcefa3f8},   {7, 14, 0x676f02d9},  {12, 20, 0x8d2a4c8a},
    {5, 4, 0xfffa3942},  {8, 11, 0x8771f681},  {11, 16, 0x6d9d6122}, {14, 23, 0xfde5380c},
    {1, 4, 0xa4beea44},  {4, 11, 0x4bdecfa9},  {7, 16, 0xf6bb4b60},  {10, 23, 0xbebfbc70},
    {13, 4, 0x289b7ec6}, {0, 11, 0xeaa127fa},  {3, 16, 0xd4ef3085},  {6, 23, 0x04881d05},
    {9, 4, 0xd9d4d039},  {12, 11, 0xe6db99e5}, {15, 16, 0x1fa27cf8}, {2, 23, 0xc4ac5665},
    {0, 6, 0xf4292244},  {7, 10, 0x432aff97},  {14, 15, 0xab9423a7}, {5, 21, 0xfc93a039},
    {12, 6, 0x655b59c3}, {3, 10, 0x8f0ccc92},  {10, 15, 0xffeff47d}, {1, 21, 0x85845dd1},
    {8, 6, 0x6fa87e4f},  {15, 10, 0xfe2ce6e0}, {6, 15, 0xa3014314},  {13, 21, 0x4e0811a1},
    {4, 6, 0xf7537e82},  {11, 10, 0xbd3af235}, {2, 15, 0x2ad7d2bb},  {9, 21, 0xeb86d391},
};

// The last round's I(b, c, d) = c ^ (b | ~d) is also ~(c ^ (~b & d)), and adding ~y is
// subtracting y + 1: with a one-operation and-not that form needs no separate NOT, and the 1
// comes off the round's constants.
template <class V>
constexpr bool SubtractsLastRound = !V::HasTernary && V::HasAndNot;

template <class V>
constexpr std::array<std::uint32_t, 64> MakeStepConstants() {
    std::array<std::uint32_t, 64> constants{};
    for (int i = 0; i < 64; ++i)
        constants[i] = StepParams[i].constant - (SubtractsLastRound<V> && i >= 48 ? 1 : 0);
    return constants;
}

template <class V>
alignas(64) constexpr std::array<std::uint32_t, 64> StepConstants = MakeStepConstants<V>();

// One step, a = base + rotl(a + f(b, c, d) + x[k] + t, s), with base = b except in the very
// last step. As in the single-stream engine, a block is one chain of 64 steps each waiting for
// the b of the one before, so whatever does not need b is summed into a first, behind a
// barrier that keeps the compiler from moving those additions after f(b, c, d). With a
// ternary-logic instruction f is one operation; without it, each round keeps the b-free terms
// of f off the chain.
template <class V, int I>
CHECKMD5_ALWAYS_INLINE void Step(typename V::R& a, typename V::R b, typename V::R c,
                                 typename V::R d, typename V::R word, typename V::R base,
                                 const std::uint32_t* constants) {
    constexpr TStepParams p = StepParams[I];
    constexpr int round = I / 16;
    auto early = V::Add(V::Add(a, word), V::Broadcast(constants + I));
    typename V::R f;
    if constexpr (V::HasTernary) {
        // ternarylogic's index bit 2 comes from b, bit 1 from c, bit 0 from d.
        constexpr int table[4] = {0xca, 0xe4, 0x96, 0x39};  // F, G, H, I of RFC 1321
        f = V::template Ternary<table[round]>(b, c, d);
    } else if constexpr (round == 0) {
        f = V::Xor(d, V::And(b, V::Xor(c, d)));  // (b & c) | (~b & d)
    } else if constexpr (round == 1) {
        // (b & d) | (c & ~d): the two terms have no bit in common, so the OR is a sum, and
        // c & ~d joins the early sum.
        early = V::Add(early, V::AndNot(d, c));
        f = V::And(b, d);
    } else if constexpr (round == 2) {
        f = V::Xor(b, V::Xor(c, d));
    } else if constexpr (SubtractsLastRound<V>) {
        const auto notF = V::Xor(c, V::AndNot(b, d));
        a = V::Add(V::template Rotl<p.shift>(V::Sub(V::Barrier(early), notF)), base);
        return;
    } else {
        f = V::Xor(c, V::Or(b, V::Not(d)));
    }
    a = V::Add(V::template Rotl<p.shift>(V::Add(V::Barrier(early), f)), base);
}

// Compresses `blocks` consecutive blocks of G * V::Lanes messages. Lane i of group g reads
// data[g * V::Lanes + i]; state[g][j] holds word j (A, B, C, D) of every lane of group g.
// The groups are independent chains, woven step by step so that the processor always has
// another group's step to issue while one waits.
template <class V, int G>
void CompressGroups(typename V::R (&state)[G][4], const std::uint8_t* const data[],
                    std::size_t blocks) {
    using R = typename V::R;
    R a[G], b[G], c[G], d[G];
    for (int g = 0; g < G; ++g) {
        a[g] = state[g][0];
        b[g] = state[g][1];
        c[g] = state[g][2];
        d[g] = state[g][3];
    }
    for (std::size_t n = 0; n < blocks; ++n) {
        // Hidden from the compiler, so that a vector kernel takes each step's constant from
        // the table as a memory operand rather than building it from an immediate with two
        // more operations. A scalar addition takes the immediate as it is.
        const std::uint32_t* constants = StepConstants<V>.data();
        if constexpr (V::Lanes > 1) asm("" : "+r"(constants));
        R x[G][16];
        for (int g = 0; g < G; ++g) V::LoadBlocks(data + g * V::Lanes, n * 64, x[g]);
        R a0[G], b0[G], c0[G], d0[G];
        for (int g = 0; g < G; ++g) {
            a0[g] = a[g];
            b0[g] = b[g];
            c0[g] = c[g];
            d0[g] = d[g];
        }
        // The four registers trade roles every step: step I's a is the one step I - 1 made.
        const auto step = [&]<int I>() CHECKMD5_LAMBDA_INLINE {
            constexpr int k = StepParams[I].word;
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) {
                if constexpr (I % 4 == 0) {
                    Step<V, I>(a[g], b[g], c[g], d[g], x[g][k], b[g], constants);
                } else if constexpr (I % 4 == 1) {
                    Step<V, I>(d[g], a[g], b[g], c[g], x[g][k], a[g], constants);
                } else if constexpr (I % 4 == 2) {
                    Step<V, I>(c[g], d[g], a[g], b[g], x[g][k], d[g], constants);
                } else if constexpr (I != 63) {
                    Step<V, I>(b[g], c[g], d[g], a[g], x[g][k], c[g], constants);
                } else {
                    // The block's last step: the chaining value's b0 is added to its base
                    // while the step is under way rather than to its result afterwards,
                    // which saves the next block one addition's wait.
                    Step<V, I>(b[g], c[g], d[g], a[g], x[g][k], V::Barrier(V::Add(c[g], b0[g])),
                               constants);
                }
            }
        };
        [&]<int... I>(std::integer_sequence<int, I...>) CHECKMD5_LAMBDA_INLINE {
            (step.template operator()<I>(), ...);
        }
        (std::make_integer_sequence<int, 64>());
        for (int g = 0; g < G; ++g) {
            a[g] = V::Add(a[g], a0[g]);
            c[g] = V::Add(c[g], c0[g]);
            d[g] = V::Add(d[g], d0[g]);
        }
    }
    for (int g = 0; g < G; ++g) {
        state[g][0] = a[g];
        state[g][1] = b[g];
        state[g][2] = c[g];
        state[g][3] = d[g];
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
    std::uint32_t words[4][lanes];
    for (std::size_t i = 0; i < lanes; ++i) {
        padded[i] = data[i < count ? i : 0];
        for (int j = 0; j < 4; ++j) words[j][i] = i < count ? states[i][j] : 0;
    }
    typename V::R state[G][4];
    for (int g = 0; g < G; ++g)
        for (int j = 0; j < 4; ++j) state[g][j] = V::LoadWords(&words[j][g * V::Lanes]);
    CompressGroups<V, G>(state, padded, blocks);
    for (int g = 0; g < G; ++g)
        for (int j = 0; j < 4; ++j) V::StoreWords(state[g][j], &words[j][g * V::Lanes]);
    for (std::size_t i = 0; i < count; ++i)
        for (int j = 0; j < 4; ++j) states[i][j] = words[j][i];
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
