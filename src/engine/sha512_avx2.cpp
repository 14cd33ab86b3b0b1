// SHA-512 with its message schedule on AVX2 and its rounds on BMI2's non-destructive rotate.
// Compiled with -mavx2 -mbmi -mbmi2 and nothing else uses these flags, so no instruction from
// here runs unless the processor was found to have them.
//
// The rounds are one chain through e and a, four or five dependent operations each; the
// schedule, a third of the work when done alongside in the integer units, has no such chain. So
// the schedule of the next two blocks is worked out in vector registers, two words of each
// block per register, woven in between the rounds of the current two, where it runs in the
// vector units while the integer units do the rounds.
//
// The code stays in loops of eight rounds: unrolled over whole blocks it was seven times the
// size and no faster.
#include "sha512_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <bit>

#include "sha_constants.h"

namespace {

#define CHECKMD5_ALWAYS_INLINE [[gnu::always_inline]] inline
#define CHECKMD5_LAMBDA_INLINE __attribute__((always_inline))

// The schedule of a pair of blocks, two words at a time: pair k is words 2k and 2k + 1 of both
// blocks, lanes 0 and 1 for the first block and 2 and 3 for the second.
struct alignas(32) TPairs {
    std::uint64_t words[40][4];  // the schedule's words plus the round constants
    __m256i plain[40];           // the words alone, which later words are made from
};

CHECKMD5_ALWAYS_INLINE __m256i Rotr(__m256i x, int s) {
    return _mm256_or_si256(_mm256_srli_epi64(x, s), _mm256_slli_epi64(x, 64 - s));
}

CHECKMD5_ALWAYS_INLINE void Store(TPairs& out, std::size_t k, __m256i x) {
    out.plain[k] = x;
    const __m256i constants = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(Sha512K + 2 * k)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.words[k]), _mm256_add_epi64(x, constants));
}

// Pairs 0 to 7: the blocks' own words, each turned to the processor's byte order.
CHECKMD5_ALWAYS_INLINE __m256i LoadPair(TPairs& out, std::size_t k, const std::uint8_t* first,
                                        const std::uint8_t* second) {
    const __m256i swap = _mm256_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL,
                                           0x08090a0b0c0d0e0fLL, 0x0001020304050607LL);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * k));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16 * k));
    const __m256i x =
        _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), swap);
    Store(out, k, x);
    return x;
}

// Pairs 8 to 39: word t = sigma1(w[t - 2]) + w[t - 7] + sigma0(w[t - 15]) + w[t - 16]; for
// t = 2k and 2k + 1 those are pair k - 1, pairs k - 4 and k - 3 shifted by a word, pairs k - 8
// and k - 7 shifted by a word, and pair k - 8. Pair k - 1, just made, comes in a register: read
// back from memory so soon it would wait for the store, and every pair waits for the one before.
CHECKMD5_ALWAYS_INLINE __m256i ComputePair(TPairs& out, std::size_t k, __m256i p2) {
    const __m256i p16 = out.plain[k - 8];
    const __m256i w15 = _mm256_alignr_epi8(out.plain[k - 7], p16, 8);
    const __m256i w7 = _mm256_alignr_epi8(out.plain[k - 3], out.plain[k - 4], 8);
    const __m256i sigma0 =
        _mm256_xor_si256(_mm256_xor_si256(Rotr(w15, 1), Rotr(w15, 8)), _mm256_srli_epi64(w15, 7));
    const __m256i sigma1 =
        _mm256_xor_si256(_mm256_xor_si256(Rotr(p2, 19), Rotr(p2, 61)), _mm256_srli_epi64(p2, 6));
    const __m256i x = _mm256_add_epi64(_mm256_add_epi64(p16, sigma0), _mm256_add_epi64(w7, sigma1));
    Store(out, k, x);
    return x;
}

// Returns x unchanged, but hides from the optimiser how it was computed, so that the sum
// that produced it is done as written.
CHECKMD5_ALWAYS_INLINE std::uint64_t Opaque(std::uint64_t x) {
    asm("" : "+r"(x));
    return x;
}

// One round, with the eight working variables passed in their rotated roles: only d and h
// change, d becoming the new e and h the new a. The barriers keep the sums in the order
// written, h + wk and the choice before sigma1: left free, GCC orders them in a way measured
// 10 % slower on a Zen 5 core; an order with shorter chains still keeps more values alive than
// the 15 registers hold, and its spills made it slower yet.
CHECKMD5_ALWAYS_INLINE void Round(std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                  std::uint64_t& d, std::uint64_t e, std::uint64_t f,
                                  std::uint64_t g, std::uint64_t& h, std::uint64_t wk) {
    const std::uint64_t sigma1 = std::rotr(e, 14) ^ std::rotr(e, 18) ^ std::rotr(e, 41);
    const std::uint64_t choose = (e & f) ^ (~e & g);
    const std::uint64_t early = Opaque(h + wk);
    const std::uint64_t t0 = Opaque(early + choose);
    const std::uint64_t sigma0 = std::rotr(a, 28) ^ std::rotr(a, 34) ^ std::rotr(a, 39);
    // Majority as b ^ ((a ^ b) & (b ^ c)): the next round's b ^ c is this round's a ^ b.
    const std::uint64_t majority = b ^ ((a ^ b) & (b ^ c));
    d = Opaque(d + t0) + sigma1;
    h = Opaque(t0 + sigma1) + Opaque(sigma0 + majority);
}

// The 80 rounds of one block, whose schedule is in lanes `lane` and lane + 1 of `now`, eight
// rounds at a time; between each eight, weave(r) for r = 0 to 9 does its share of other work.
template <class Weave>
CHECKMD5_ALWAYS_INLINE void CompressBlock(std::uint64_t (&v)[8], const TPairs& now,
                                          std::size_t lane, Weave weave) {
    std::uint64_t a = v[0], b = v[1], c = v[2], d = v[3], e = v[4], f = v[5], g = v[6], h = v[7];
    for (std::size_t r = 0; r < 10; ++r) {
        const std::uint64_t(*words)[4] = now.words + 4 * r;
        weave(r);
        Round(a, b, c, d, e, f, g, h, words[0][lane]);
        Round(h, a, b, c, d, e, f, g, words[0][lane + 1]);
        Round(g, h, a, b, c, d, e, f, words[1][lane]);
        Round(f, g, h, a, b, c, d, e, words[1][lane + 1]);
        Round(e, f, g, h, a, b, c, d, words[2][lane]);
        Round(d, e, f, g, h, a, b, c, words[2][lane + 1]);
        Round(c, d, e, f, g, h, a, b, words[3][lane]);
        Round(b, c, d, e, f, g, h, a, words[3][lane + 1]);
    }
    v[0] += a;
    v[1] += b;
    v[2] += c;
    v[3] += d;
    v[4] += e;
    v[5] += f;
    v[6] += g;
    v[7] += h;
}

}  // namespace

void sha512_kernels::CompressAvx2(std::uint64_t state[8], const std::uint8_t* blocks,
                                  std::size_t count) {
    if (count == 0) return;
    TPairs pairs[2];
    std::uint64_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = state[i];
    // The pair of blocks from block i on; a lone last block is scheduled as a pair with itself.
    const auto second = [&](std::size_t i) { return blocks + 128 * (i + 1 < count ? i + 1 : i); };
    __m256i last;
    for (std::size_t k = 0; k < 8; ++k) last = LoadPair(pairs[0], k, blocks, second(0));
    for (std::size_t k = 8; k < 40; ++k) last = ComputePair(pairs[0], k, last);
    for (std::size_t i = 0, n = 0; i < count; i += 2, n ^= 1) {
        const TPairs& now = pairs[n];
        if (i + 2 < count) {
            // The next pair's 40 steps, two between each eight rounds of the current two blocks.
            TPairs& next = pairs[n ^ 1];
            const std::uint8_t* first = blocks + 128 * (i + 2);
            const std::uint8_t* other = second(i + 2);
            CompressBlock(v, now, 0, [&](std::size_t r) CHECKMD5_LAMBDA_INLINE {
                if (r < 4) {
                    LoadPair(next, 2 * r, first, other);
                    last = LoadPair(next, 2 * r + 1, first, other);
                } else {
                    last = ComputePair(next, 2 * r, last);
                    last = ComputePair(next, 2 * r + 1, last);
                }
            });
            CompressBlock(v, now, 2, [&](std::size_t r) CHECKMD5_LAMBDA_INLINE {
                last = ComputePair(next, 20 + 2 * r, last);
                last = ComputePair(next, 21 + 2 * r, last);
            });
        } else {
            CompressBlock(v, now, 0, [](std::size_t) {});
            if (i + 1 < count) CompressBlock(v, now, 2, [](std::size_t) {});
        }
    }
    for (int i = 0; i < 8; ++i) state[i] = v[i];
}

#endif
