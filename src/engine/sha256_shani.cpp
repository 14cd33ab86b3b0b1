// SHA-256 through the SHA instructions. Compiled with -msha -msse4.1 and nothing else uses
// these flags, so no instruction from here runs unless the processor was found to have them.
//
// SHA256RNDS2 does two rounds on the state split as ABEF and CDGH; the two halves trade places
// every two rounds. SHA256MSG1 and SHA256MSG2 compute the message schedule four words at a
// time. A block is one chain of 32 SHA256RNDS2, each waiting for the one before, so a single
// message leaves the unit idle most of the time; several independent messages woven together
// fill it.
#include "sha_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <utility>

#include "sha_constants.h"

namespace {

#define CHECKMD5_ALWAYS_INLINE [[gnu::always_inline]] inline

// Loads 16 bytes of a block as four big-endian words, word 0 in the low lane.
CHECKMD5_ALWAYS_INLINE __m128i LoadWords(const std::uint8_t* bytes) {
    const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), swap);
}

// Rounds 4g to 4g + 3 of every stream, and the schedule's next words. m[s][g % 4] holds words
// 4g to 4g + 3 of stream s; the other three registers hold words on their way: two rounds of
// MSG1 and MSG2 later, the register that held words 4g - 4 onwards holds words 4g + 12 on.
template <int G, int N>
CHECKMD5_ALWAYS_INLINE void Rounds(__m128i (&abef)[N], __m128i (&cdgh)[N], __m128i (&m)[N][4]) {
    const __m128i k = _mm_set_epi32(int(Sha256K[4 * G + 3]), int(Sha256K[4 * G + 2]),
                                    int(Sha256K[4 * G + 1]), int(Sha256K[4 * G]));
    constexpr int now = G % 4, next = (G + 1) % 4, last = (G + 3) % 4;
#pragma GCC unroll 4
    for (int s = 0; s < N; ++s) {
        __m128i wk = _mm_add_epi32(m[s][now], k);
        // After these two, the variable named cdgh holds the new ABEF and abef the new CDGH;
        // the second call puts each back under its name.
        cdgh[s] = _mm_sha256rnds2_epu32(cdgh[s], abef[s], wk);
        if constexpr (G >= 3 && G <= 14) {
            // Words 4g + 4 on: W[t - 16] + sigma0(W[t - 15]) are there already (MSG1 below,
            // two groups back); add W[t - 7], then MSG2 adds sigma1(W[t - 2]).
            const __m128i w7 = _mm_alignr_epi8(m[s][now], m[s][last], 4);
            m[s][next] = _mm_sha256msg2_epu32(_mm_add_epi32(m[s][next], w7), m[s][now]);
        }
        wk = _mm_shuffle_epi32(wk, 0x0e);
        abef[s] = _mm_sha256rnds2_epu32(abef[s], cdgh[s], wk);
        if constexpr (G >= 1 && G <= 12) m[s][last] = _mm_sha256msg1_epu32(m[s][last], m[s][now]);
    }
}

// Compresses `blocks` blocks of each of N streams, stream s reading data[s].
template <int N>
void CompressStreams(std::uint32_t* const states[], const std::uint8_t* const data[],
                     std::size_t blocks) {
    __m128i abef[N], cdgh[N];
    for (int s = 0; s < N; ++s) {
        // From H0..H3 and H4..H7 in memory order to ABEF and CDGH, A and C in the top lanes.
        const __m128i abcd = _mm_shuffle_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(states[s])), 0xb1);  // B A D C
        const __m128i efgh = _mm_shuffle_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(states[s] + 4)), 0x1b);  // H G F E
        abef[s] = _mm_alignr_epi8(abcd, efgh, 8);
        cdgh[s] = _mm_blend_epi16(efgh, abcd, 0xf0);
    }
    for (std::size_t n = 0; n < blocks; ++n) {
        __m128i m[N][4], abef0[N], cdgh0[N];
        for (int s = 0; s < N; ++s) {
            const std::uint8_t* block = data[s] + n * 64;
            for (int j = 0; j < 4; ++j) m[s][j] = LoadWords(block + 16 * j);
            abef0[s] = abef[s];
            cdgh0[s] = cdgh[s];
        }
        [&]<int... G>(std::integer_sequence<int, G...>) { (Rounds<G, N>(abef, cdgh, m), ...); }
        (std::make_integer_sequence<int, 16>());
        for (int s = 0; s < N; ++s) {
            abef[s] = _mm_add_epi32(abef[s], abef0[s]);
            cdgh[s] = _mm_add_epi32(cdgh[s], cdgh0[s]);
        }
    }
    for (int s = 0; s < N; ++s) {
        const __m128i feba = _mm_shuffle_epi32(abef[s], 0x1b);  // A B E F from the low lane
        const __m128i dchg = _mm_shuffle_epi32(cdgh[s], 0xb1);  // G H C D
        _mm_storeu_si128(reinterpret_cast<__m128i*>(states[s]), _mm_blend_epi16(feba, dchg, 0xf0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(states[s] + 4), _mm_alignr_epi8(dchg, feba, 8));
    }
}

}  // namespace

void sha_kernels::Sha256CompressShaNi(std::uint32_t state[8], const std::uint8_t* blocks,
                                      std::size_t count) {
    std::uint32_t* const states[1] = {state};
    const std::uint8_t* const data[1] = {blocks};
    CompressStreams<1>(states, data, count);
}

void sha_kernels::Sha256CompressShaNiStreams(std::uint32_t* const states[],
                                             const std::uint8_t* const data[], std::size_t count,
                                             std::size_t blocks) {
    switch (count) {
        case 1: return CompressStreams<1>(states, data, blocks);
        case 2: return CompressStreams<2>(states, data, blocks);
        case 3: return CompressStreams<3>(states, data, blocks);
        default: return CompressStreams<4>(states, data, blocks);
    }
}

#endif
