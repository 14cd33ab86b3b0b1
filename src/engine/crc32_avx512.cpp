// CRC-32 folded 256 bytes a step with AVX-512's VPCLMULQDQ: the same folding as
// crc32_pclmul.cpp, four 128-bit accumulators to each 512-bit register and four registers, so
// each 128-bit lane moves 2048 bits forward per step. Compiled with -mavx512f -mvpclmulqdq
// -mpclmul and nothing else uses these flags, so no instruction from here runs unless the
// processor was found to have them.
#include "crc32_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
// GCC 12 takes the AVX-512 intrinsics' deliberately undefined inputs for uninitialised ones.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "crc32_fold.h"

namespace {

inline __m512i Load512(const std::uint8_t* bytes) { return _mm512_loadu_si512(bytes); }

// Every 128-bit lane moved forward by the distance its multipliers stand for, plus `next`.
inline __m512i FoldInto(__m512i accumulator, __m512i multipliers, __m512i next) {
    const __m512i low = _mm512_clmulepi64_epi128(accumulator, multipliers, 0x00);
    const __m512i high = _mm512_clmulepi64_epi128(accumulator, multipliers, 0x11);
    return _mm512_ternarylogic_epi64(low, high, next, 0x96);  // low ^ high ^ next
}

}  // namespace

std::uint32_t crc32_kernels::UpdateAvx512(std::uint32_t remainder, const std::uint8_t* data,
                                          std::size_t size) {
    __m512i a =
        _mm512_xor_si512(Load512(data), _mm512_zextsi128_si512(_mm_cvtsi32_si128(int(remainder))));
    __m512i b = Load512(data + 64), c = Load512(data + 128), d = Load512(data + 192);
    data += 256;
    size -= 256;

    const __m512i by2048 = _mm512_broadcast_i32x4(Pair(Fold(2048 - 32), Fold(2048 + 32)));
    for (; size >= 256; size -= 256, data += 256) {
        a = FoldInto(a, by2048, Load512(data));
        b = FoldInto(b, by2048, Load512(data + 64));
        c = FoldInto(c, by2048, Load512(data + 128));
        d = FoldInto(d, by2048, Load512(data + 192));
    }

    const __m512i by512 = _mm512_broadcast_i32x4(Pair(Fold512Low, Fold512High));
    a = FoldInto(a, by512, b);
    a = FoldInto(a, by512, c);
    a = FoldInto(a, by512, d);

    // The first three lanes moved onto the last by 384, 256 and 128 bits; the last one's
    // multipliers are zero.
    const __m512i toLast = _mm512_set_epi64(0, 0, Fold(128 - 32), Fold(128 + 32), Fold(256 - 32),
                                            Fold(256 + 32), Fold(384 - 32), Fold(384 + 32));
    const __m512i moved = FoldInto(a, toLast, _mm512_setzero_si512());
    const __m128i last = _mm_xor_si128(
        _mm_xor_si128(_mm512_extracti32x4_epi32(a, 3), _mm512_castsi512_si128(moved)),
        _mm_xor_si128(_mm512_extracti32x4_epi32(moved, 1), _mm512_extracti32x4_epi32(moved, 2)));
    return Reduce(last, data, size);
}

#endif
