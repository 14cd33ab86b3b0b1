// SHA-256 on AVX-512: 16 messages per register. Compiled with -mavx512f -mavx512bw and nothing
// else uses these flags, so no instruction from here runs unless the processor was found to
// have them.
#include "sha256_lanes_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start their results from a deliberately undefined register
// (_mm512_undefined_epi32), which its own uninitialised-use warnings then report at every use.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace {

struct TAvx512 {
    using R = __m512i;
    static constexpr std::size_t Lanes = 16;

    static R Add(R x, R y) { return _mm512_add_epi32(x, y); }
    static R Add(R x, std::uint32_t k) { return _mm512_add_epi32(x, _mm512_set1_epi32(int(k))); }
    template <int S>
    static R Rotr(R x) {
        return _mm512_ror_epi32(x, S);
    }
    template <int S>
    static R Shr(R x) {
        return _mm512_srli_epi32(x, S);
    }
    // ternarylogic's index bit 2 comes from the first operand, bit 1 from the second, bit 0
    // from the third.
    static R Xor3(R x, R y, R z) { return _mm512_ternarylogic_epi32(x, y, z, 0x96); }
    static R Choose(R e, R f, R g) { return _mm512_ternarylogic_epi32(e, f, g, 0xca); }
    static R Majority(R a, R b, R c) { return _mm512_ternarylogic_epi32(a, b, c, 0xe8); }
    static R LoadWords(const std::uint32_t* words) { return _mm512_loadu_si512(words); }
    static void StoreWords(R x, std::uint32_t* words) { _mm512_storeu_si512(words, x); }

    // Each message's block is one 64-byte row, its words turned to the processor's byte order;
    // a 16 x 16 transpose of 32-bit words then turns the rows into w[k] = word k of every
    // message.
    static void LoadBlocks(const std::uint8_t* const data[], std::size_t offset, R w[16]) {
        const R swap = _mm512_set4_epi32(0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203);
        R r[16], t[16];
        for (int i = 0; i < 16; ++i)
            r[i] = _mm512_shuffle_epi8(_mm512_loadu_si512(data[i] + offset), swap);
        // Pairs of rows interleaved by word, then by pairs of words: r[4 * i + m] holds, in
        // its 128-bit quarter L, word 4 * L + m of rows 4 * i to 4 * i + 3.
        for (int i = 0; i < 16; i += 2) {
            t[i] = _mm512_unpacklo_epi32(r[i], r[i + 1]);
            t[i + 1] = _mm512_unpackhi_epi32(r[i], r[i + 1]);
        }
        for (int i = 0; i < 16; i += 4) {
            r[i] = _mm512_unpacklo_epi64(t[i], t[i + 2]);
            r[i + 1] = _mm512_unpackhi_epi64(t[i], t[i + 2]);
            r[i + 2] = _mm512_unpacklo_epi64(t[i + 1], t[i + 3]);
            r[i + 3] = _mm512_unpackhi_epi64(t[i + 1], t[i + 3]);
        }
        // Then a 4 x 4 transpose of 128-bit quarters across r[m], r[4 + m], r[8 + m], r[12 + m].
        for (int m = 0; m < 4; ++m) {
            const R v0 = _mm512_shuffle_i32x4(r[m], r[4 + m], 0x44);
            const R v1 = _mm512_shuffle_i32x4(r[m], r[4 + m], 0xee);
            const R v2 = _mm512_shuffle_i32x4(r[8 + m], r[12 + m], 0x44);
            const R v3 = _mm512_shuffle_i32x4(r[8 + m], r[12 + m], 0xee);
            w[m] = _mm512_shuffle_i32x4(v0, v2, 0x88);
            w[4 + m] = _mm512_shuffle_i32x4(v0, v2, 0xdd);
            w[8 + m] = _mm512_shuffle_i32x4(v1, v3, 0x88);
            w[12 + m] = _mm512_shuffle_i32x4(v1, v3, 0xdd);
        }
    }
};

}  // namespace

#include "sha256_lanes_rounds.h"

void sha256_lanes::CompressAvx512(std::uint32_t* const states[], const std::uint8_t* const data[],
                                  std::size_t count, std::size_t blocks) {
    CompressLanesUpTo<TAvx512, MaxGroups>(states, data, count, blocks);
}

#endif
