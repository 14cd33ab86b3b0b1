// SHA-512 with its message schedule on AVX2 and its rounds on BMI2's non-destructive rotate.
// Compiled with -mavx2 -mbmi -mbmi2 and nothing else uses these flags, so no instruction from
// here runs unless the processor was found to have them.
//
// The rounds are one chain through e and a, four or five dependent operations each; the
// schedule, a third of the work when done alongside in the integer units, has no such chain. So
// the schedule of the next two blocks is worked out in vector registers, two words of each
// block per register, woven in between the rounds of the current two, where it runs in the
// vector units while the integer units do the rounds.
#include "sha512_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <bit>
#include <utility>

#include "sha_constants.h"

namespace {

#define CHECKMD5_ALWAYS_INLINE [[gnu::always_inline]] inline
#define CHECKMD5_LAMBDA_INLINE __attribute__((always_inline))

// Words 2k and 2k + 1 of a block pair's schedule plus their constants: lanes 0 and 1 for the
// first block, lanes 2 and 3 for the second.
using TWords = std::uint64_t[40][4];

// Works out a pair of blocks' schedule two words at a time: p[k % 8] holds words 2k and 2k + 1
// of both blocks, one block per 128-bit half.
struct TSchedule {
    __m256i p[8];
    const std::uint8_t* first;
    const std::uint8_t* second;
    TWords* out;
};

CHECKMD5_ALWAYS_INLINE __m256i Rotr(__m256i x, int s) {
    return _mm256_or_si256(_mm256_srli_epi64(x, s), _mm256_slli_epi64(x, 64 - s));
}

template <int K>
CHECKMD5_ALWAYS_INLINE void ScheduleStep(TSchedule& s) {
    __m256i x;
    if constexpr (K < 8) {
        const __m256i swap = _mm256_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL,
                                               0x08090a0b0c0d0e0fLL, 0x0001020304050607LL);
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.first + 16 * K));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.second + 16 * K));
        x = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1),
                                swap);
    } else {
        // Word t = sigma1(w[t - 2]) + w[t - 7] + sigma0(w[t - 15]) + w[t - 16]; for t = 2k and
        // 2k + 1 those are pair k - 1, pairs k - 4 and k - 3 shifted by a word, pairs k - 8 and
        // k - 7 shifted by a word, and pair k - 8.
        const __m256i p16 = s.p[K % 8], p15 = s.p[(K + 1) % 8];
        const __m256i p8 = s.p[(K + 4) % 8], p7 = s.p[(K + 5) % 8], p2 = s.p[(K + 7) % 8];
        const __m256i w15 = _mm256_alignr_epi8(p15, p16, 8);
        const __m256i w7 = _mm256_alignr_epi8(p7, p8, 8);
        const __m256i sigma0 = _mm256_xor_si256(_mm256_xor_si256(Rotr(w15, 1), Rotr(w15, 8)),
                                                _mm256_srli_epi64(w15, 7));
        const __m256i sigma1 = _mm256_xor_si256(_mm256_xor_si256(Rotr(p2, 19), Rotr(p2, 61)),
                                                _mm256_srli_epi64(p2, 6));
        x = _mm256_add_epi64(_mm256_add_epi64(p16, sigma0), _mm256_add_epi64(w7, sigma1));
    }
    s.p[K % 8] = x;
    const __m256i k =
        _mm256_set_epi64x(std::int64_t(Sha512K[2 * K + 1]), std::int64_t(Sha512K[2 * K]),
                          std::int64_t(Sha512K[2 * K + 1]), std::int64_t(Sha512K[2 * K]));
    _mm256_store_si256(reinterpret_cast<__m256i*>((*s.out)[K]), _mm256_add_epi64(x, k));
}

template <int... K>
CHECKMD5_ALWAYS_INLINE void ScheduleSteps(TSchedule& s, std::integer_sequence<int, K...>) {
    (ScheduleStep<K>(s), ...);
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

// The 80 rounds of one block, whose schedule is in lanes Lane and Lane + 1 of `words`; with
// Weave, steps First to First + 19 of the next pair's schedule go in between, two every eight
// rounds.
template <int Lane, bool Weave, int First>
CHECKMD5_ALWAYS_INLINE void CompressBlock(std::uint64_t (&v)[8], const TWords& words,
                                          TSchedule& next) {
    std::uint64_t a = v[0], b = v[1], c = v[2], d = v[3], e = v[4], f = v[5], g = v[6], h = v[7];
    // Rounds 8R to 8R + 7 take words 8R to 8R + 7, pairs 4R to 4R + 3.
    const auto eightRounds = [&]<int R>() CHECKMD5_LAMBDA_INLINE {
        constexpr int k = 4 * R;
        if constexpr (Weave) ScheduleStep<First + 2 * R>(next);
        Round(a, b, c, d, e, f, g, h, words[k][Lane]);
        Round(h, a, b, c, d, e, f, g, words[k][Lane + 1]);
        Round(g, h, a, b, c, d, e, f, words[k + 1][Lane]);
        Round(f, g, h, a, b, c, d, e, words[k + 1][Lane + 1]);
        if constexpr (Weave) ScheduleStep<First + 2 * R + 1>(next);
        Round(e, f, g, h, a, b, c, d, words[k + 2][Lane]);
        Round(d, e, f, g, h, a, b, c, words[k + 2][Lane + 1]);
        Round(c, d, e, f, g, h, a, b, words[k + 3][Lane]);
        Round(b, c, d, e, f, g, h, a, words[k + 3][Lane + 1]);
    };
    [&]<int... R>(std::integer_sequence<int, R...>) CHECKMD5_LAMBDA_INLINE {
        (eightRounds.template operator()<R>(), ...);
    }
    (std::make_integer_sequence<int, 10>());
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
    alignas(32) TWords words[2];
    std::uint64_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = state[i];
    // A lone last block is scheduled as a pair with itself.
    const auto pairAt = [&](std::size_t i, TWords& out) {
        return TSchedule{{}, blocks + 128 * i, blocks + 128 * (i + 1 < count ? i + 1 : i), &out};
    };
    TSchedule schedule = pairAt(0, words[0]);
    ScheduleSteps(schedule, std::make_integer_sequence<int, 40>());
    for (std::size_t i = 0, n = 0; i < count; i += 2, n ^= 1) {
        const TWords& now = words[n];
        if (i + 2 < count) {
            schedule = pairAt(i + 2, words[n ^ 1]);
            CompressBlock<0, true, 0>(v, now, schedule);
            CompressBlock<2, true, 20>(v, now, schedule);
        } else {
            CompressBlock<0, false, 0>(v, now, schedule);
            if (i + 1 < count) CompressBlock<2, false, 0>(v, now, schedule);
        }
    }
    for (int i = 0; i < 8; ++i) state[i] = v[i];
}

#endif
