// CRC-32 by folding with carry-less multiplication (Intel's "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction", for reflected bit order). Compiled with -mpclmul
// -msse4.1 and nothing else uses these flags, so no instruction from here runs unless the
// processor was found to have them.
//
// Four 128-bit accumulators each move 512 bits forward per step: a product by x^(512 +- 32)
// mod P shifts a 64-bit half by that much without changing its remainder, and the products of
// both halves and the next 128 bits of message add up (xor) to the new accumulator. At the end
// the four fold into one, that one to 64 and then 32 bits, and Barrett reduction gives the
// remainder.
#include "crc32_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include "crc32_fold.h"

std::uint32_t crc32_kernels::UpdatePclmul(std::uint32_t remainder, const std::uint8_t* data,
                                          std::size_t size) {
    // The register's bits stand for the first 32 of the message, so they go in by xor.
    __m128i a = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(int(remainder)));
    __m128i b = Load(data + 16), c = Load(data + 32), d = Load(data + 48);
    data += 64;
    size -= 64;

    const __m128i by512 = Pair(Fold512Low, Fold512High);
    for (; size >= 64; size -= 64, data += 64) {
        a = FoldInto(a, by512, Load(data));
        b = FoldInto(b, by512, Load(data + 16));
        c = FoldInto(c, by512, Load(data + 32));
        d = FoldInto(d, by512, Load(data + 48));
    }

    const __m128i by128 = Pair(Fold128Low, Fold128High);
    a = FoldInto(a, by128, b);
    a = FoldInto(a, by128, c);
    a = FoldInto(a, by128, d);
    return Reduce(a, data, size);
}

#endif
