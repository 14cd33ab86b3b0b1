// SHA-1 through the SHA instructions. Compiled with -msha -msse4.1 and nothing else uses these
// flags, so no instruction from here runs unless the processor was found to have them.
//
// SHA1RNDS4 does four rounds on A, B, C and D, given E already added into the first of the four
// message words; SHA1NEXTE derives the next four rounds' E (A of four rounds before, rotated)
// and adds it in the same way. SHA1MSG1 and SHA1MSG2, with a plain XOR between them, compute
// the message schedule four words at a time. The registers hold words in the standard's order
// from the top lane down: A, or word 4g, in the highest 32 bits.
#include "sha_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <utility>

namespace {

#define CHECKMD5_ALWAYS_INLINE [[gnu::always_inline]] inline

// Loads 16 bytes of a block as four big-endian words, the first in the highest lane.
CHECKMD5_ALWAYS_INLINE __m128i LoadWords(const std::uint8_t* bytes) {
    const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), reverse);
}

struct TState {
    __m128i abcd;
    __m128i before;  // abcd as it was before the last four rounds, whose A makes the next E
};

// Rounds 4g to 4g + 3 and the schedule's part in them. m[g % 4] holds words 4g to 4g + 3; the
// other three registers hold words on their way: MSG1 starts words 4g + 12 on in the register
// that held 4g - 4 on, the next group XORs in words 4g + 4 on, and MSG2 finishes them one group
// before they are needed.
template <int G>
CHECKMD5_ALWAYS_INLINE void Rounds(TState& s, __m128i e0, __m128i (&m)[4]) {
    constexpr int now = G % 4, next = (G + 1) % 4, later = (G + 2) % 4, last = (G + 3) % 4;
    const __m128i e = G == 0 ? _mm_add_epi32(e0, m[now]) : _mm_sha1nexte_epu32(s.before, m[now]);
    if constexpr (G >= 3 && G <= 18) m[next] = _mm_sha1msg2_epu32(m[next], m[now]);
    s.before = s.abcd;
    s.abcd = _mm_sha1rnds4_epu32(s.abcd, e, G / 5);
    if constexpr (G >= 1 && G <= 16) m[last] = _mm_sha1msg1_epu32(m[last], m[now]);
    if constexpr (G >= 2 && G <= 17) m[later] = _mm_xor_si128(m[later], m[now]);
}

}  // namespace

void sha_kernels::Sha1CompressShaNi(std::uint32_t state[5], const std::uint8_t* blocks,
                                    std::size_t count) {
    // A in the top lane, E alone in the top lane of its own register.
    TState s{_mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1b),
             _mm_setzero_si128()};
    __m128i e = _mm_set_epi32(int(state[4]), 0, 0, 0);
    for (; count != 0; --count, blocks += 64) {
        const __m128i abcd0 = s.abcd, e0 = e;
        __m128i m[4];
        for (int j = 0; j < 4; ++j) m[j] = LoadWords(blocks + 16 * j);
        [&]<int... G>(std::integer_sequence<int, G...>) { (Rounds<G>(s, e, m), ...); }
        (std::make_integer_sequence<int, 20>());
        // The E after 80 rounds is A of four rounds back, rotated, as SHA1NEXTE makes it.
        e = _mm_sha1nexte_epu32(s.before, e0);
        s.abcd = _mm_add_epi32(s.abcd, abcd0);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(s.abcd, 0x1b));
    state[4] = std::uint32_t(_mm_extract_epi32(e, 3));
}

#endif
