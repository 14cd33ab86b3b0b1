// The AVX-512 kernel: 16 messages per register. Compiled with -mavx512f and nothing else uses
// these flags, so no instruction from here runs unless the processor was found to have them.
#include "md5_lanes_kernels.h"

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
    static constexpr bool HasTernary = true;
    static constexpr bool HasAndNot = true;

    static R Add(R x, R y) { return _mm512_add_epi32(x, y); }
    static R Broadcast(const std::uint32_t* word) { return _mm512_set1_epi32(int(*word)); }
    template <int Imm>
    static R Ternary(R b, R c, R d) {
        return _mm512_ternarylogic_epi32(b, c, d, Imm);
    }
    template <int S>
    static R Rotl(R x) {
        return _mm512_rol_epi32(x, S);
    }
    static R Barrier(R x) {
        asm("" : "+v"(x));
        return x;
    }
    static R LoadWords(const std::uint32_t* words) { return _mm512_loadu_si512(words); }
    static void StoreWords(R x, std::uint32_t* words) { _mm512_storeu_si512(words, x); }

    // Each message's block is one 64-byte row; a 16 x 16 transpose of 32-bit words turns the
    // rows into x[k] = word k of every message. Plain loads and shuffles: a gather of the same
    // words was slower.
    static void LoadBlocks(const std::uint8_t* const data[], std::size_t offset, R x[16]) {
        R r[16], t[16];
        for (int i = 0; i < 16; ++i) r[i] = _mm512_loadu_si512(data[i] + offset);
        // Pairs of rows interleaved by word, then by pairs of words: u[4 * i + m] holds, in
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
            x[m] = _mm512_shuffle_i32x4(v0, v2, 0x88);
            x[4 + m] = _mm512_shuffle_i32x4(v0, v2, 0xdd);
            x[8 + m] = _mm512_shuffle_i32x4(v1, v3, 0x88);
            x[12 + m] = _mm512_shuffle_i32x4(v1, v3, 0xdd);
        }
    }
};

}  // namespace

#include "md5_lanes_rounds.h"

void md5_lanes::CompressAvx512(std::uint32_t* const states[], const std::uint8_t* const data[],
                               std::size_t count, std::size_t blocks) {
    CompressLanesUpTo<TAvx512, MaxGroups>(states, data, count, blocks);
}

#endif
