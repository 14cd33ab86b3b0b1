// The AVX2 kernel: 8 messages per register. Compiled with -mavx2 alone, so that the compiler
// cannot slip AVX-512 in (as -march=native does on a processor that has it).
#include "md5_lanes_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

struct TAvx2 {
    using R = __m256i;
    static constexpr std::size_t Lanes = 8;
    static constexpr bool HasTernary = false;
    static constexpr bool HasAndNot = true;

    static R Add(R x, R y) { return _mm256_add_epi32(x, y); }
    static R Sub(R x, R y) { return _mm256_sub_epi32(x, y); }
    static R Broadcast(const std::uint32_t* word) { return _mm256_set1_epi32(int(*word)); }
    static R And(R x, R y) { return _mm256_and_si256(x, y); }
    static R AndNot(R x, R y) { return _mm256_andnot_si256(x, y); }
    static R Or(R x, R y) { return _mm256_or_si256(x, y); }
    static R Xor(R x, R y) { return _mm256_xor_si256(x, y); }
    template <int S>
    static R Rotl(R x) {
        // A half-word turn is a byte shuffle: one operation instead of three.
        if constexpr (S == 16) {
            const R swapHalves =
                _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1,
                                 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
            return _mm256_shuffle_epi8(x, swapHalves);
        }
        return _mm256_or_si256(_mm256_slli_epi32(x, S), _mm256_srli_epi32(x, 32 - S));
    }
    static R Barrier(R x) {
        asm("" : "+x"(x));
        return x;
    }
    static R LoadWords(const std::uint32_t* words) {
        return _mm256_loadu_si256(reinterpret_cast<const R*>(words));
    }
    static void StoreWords(R x, std::uint32_t* words) {
        _mm256_storeu_si256(reinterpret_cast<R*>(words), x);
    }

    // Each message's block is two 32-byte rows; two 8 x 8 transposes of 32-bit words turn them
    // into x[k] = word k of every message.
    static void LoadBlocks(const std::uint8_t* const data[], std::size_t offset, R x[16]) {
        for (int half = 0; half < 2; ++half) {
            R r[8], t[8];
            for (int i = 0; i < 8; ++i) {
                r[i] = _mm256_loadu_si256(
                    reinterpret_cast<const R*>(data[i] + offset + std::size_t(half) * 32));
            }
            // r[4 * i + m] ends up holding, in its 128-bit half L, word 4 * L + m of rows
            // 4 * i to 4 * i + 3.
            for (int i = 0; i < 8; i += 2) {
                t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
                t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
            }
            for (int i = 0; i < 8; i += 4) {
                r[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
                r[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
                r[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
                r[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
            }
            R* out = x + half * 8;
            for (int m = 0; m < 4; ++m) {
                out[m] = _mm256_permute2x128_si256(r[m], r[4 + m], 0x20);
                out[4 + m] = _mm256_permute2x128_si256(r[m], r[4 + m], 0x31);
            }
        }
    }
};

}  // namespace

#include "md5_lanes_rounds.h"

void md5_lanes::CompressAvx2(std::uint32_t* const states[], const std::uint8_t* const data[],
                             std::size_t count, std::size_t blocks) {
    CompressLanesUpTo<TAvx2, MaxGroups>(states, data, count, blocks);
}

#endif
