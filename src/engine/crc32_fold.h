// What the carry-less multiplication kernels of CRC-32 share: the multipliers, worked out from
// the generator at compile time, one 128-bit fold, and the reduction of the last 128 bits to
// the remainder. Included by those kernels' source files only, with internal linkage, each
// compiling it for its own instruction set.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

// In normal bit order: the generator x^32 + x^26 + ... + 1 with its x^32 term.
constexpr std::uint64_t Generator = 0x104c11db7;

// x^n mod P, 32 bits in normal order.
constexpr std::uint64_t PowerModulo(int n) {
    std::uint64_t remainder = 1;
    for (int i = 0; i < n; ++i) {
        remainder <<= 1;
        if (remainder >> 32) remainder ^= Generator;
    }
    return remainder;
}

// The quotient x^64 / P, 33 bits in normal order.
constexpr std::uint64_t Quotient64() {
    unsigned __int128 dividend = (unsigned __int128)1 << 64;
    std::uint64_t quotient = 0;
    for (int shift = 32; shift >= 0; --shift) {
        if (dividend >> (shift + 32) & 1) {
            quotient |= std::uint64_t(1) << shift;
            dividend ^= (unsigned __int128)Generator << shift;
        }
    }
    return quotient;
}

constexpr std::uint64_t Reflect(std::uint64_t value, int bits) {
    std::uint64_t reflected = 0;
    for (int i = 0; i < bits; ++i) reflected |= (value >> i & 1) << (bits - 1 - i);
    return reflected;
}

// A multiplier in reflected order: the product of two reflected 64-bit numbers comes out one
// bit short of its place, which the extra shift puts right.
constexpr std::uint64_t Fold(int n) { return Reflect(PowerModulo(n), 32) << 1; }

constexpr std::uint64_t Fold512High = Fold(4 * 128 + 32), Fold512Low = Fold(4 * 128 - 32);
constexpr std::uint64_t Fold128High = Fold(128 + 32), Fold128Low = Fold(128 - 32);
constexpr std::uint64_t Fold64 = Fold(64);
constexpr std::uint64_t ReflectedGenerator = Reflect(Generator, 33);
constexpr std::uint64_t ReflectedQuotient = Reflect(Quotient64(), 33);

static_assert(Fold512High == 0x154442bd4 && Fold128Low == 0xccaa009e);
static_assert(ReflectedGenerator == 0x1db710641 && ReflectedQuotient == 0x1f7011641);

inline __m128i Load(const std::uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline __m128i Pair(std::uint64_t high, std::uint64_t low) {
    return _mm_set_epi64x(std::int64_t(high), std::int64_t(low));
}

// The accumulator moved forward by the distance the multipliers stand for, plus `next`.
inline __m128i FoldInto(__m128i accumulator, __m128i multipliers, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(accumulator, multipliers, 0x00);
    const __m128i high = _mm_clmulepi64_si128(accumulator, multipliers, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// The remainder of the message that the accumulator stands for, with the 16-byte blocks still
// left folded in first.
inline std::uint32_t Reduce(__m128i a, const std::uint8_t* data, std::size_t size) {
    const __m128i by128 = Pair(Fold128Low, Fold128High);
    for (; size >= 16; size -= 16, data += 16) a = FoldInto(a, by128, Load(data));
    // 128 bits to 96: the first 64 moved onto the last 64 by a product with x^96 mod P.
    const __m128i low32 = _mm_cvtsi32_si128(-1);
    a = _mm_xor_si128(_mm_srli_si128(a, 8), _mm_clmulepi64_si128(a, by128, 0x10));
    // 96 bits to 64: the first 32 moved onto the last 64 by a product with x^64 mod P.
    const __m128i by64 = _mm_cvtsi64_si128(std::int64_t(Fold64));
    a = _mm_xor_si128(_mm_srli_si128(a, 4),
                      _mm_clmulepi64_si128(_mm_and_si128(a, low32), by64, 0x00));
    // Barrett: the quotient's estimate from the low 32 bits times x^64 / P, and the remainder
    // what is left after subtracting that many P; it lands in the second 32-bit lane.
    const __m128i barrett = Pair(ReflectedQuotient, ReflectedGenerator);
    __m128i estimate = _mm_clmulepi64_si128(_mm_and_si128(a, low32), barrett, 0x10);
    estimate = _mm_clmulepi64_si128(_mm_and_si128(estimate, low32), barrett, 0x00);
    return std::uint32_t(_mm_extract_epi32(_mm_xor_si128(a, estimate), 1));
}

}  // namespace
