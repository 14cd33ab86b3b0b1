/*
 * Keeps a CRC-32 register across the pieces of a message and turns it into a big-endian digest at
 * the end. Each non-empty feed asks which kernel is in use, gives the folding kernels the longest
 * prefix they can take, and leaves the tail, or the whole piece, to the table code. The register
 * has the same form between kernels, so one message may pass through several of them.
 */
#include "crc32.h"

#include <cstring>

#include "crc32_kernels.h"
#include "forced_kernel.h"
#include "hex_text.h"

namespace {

// The reflected generator: bit i is the coefficient of x^(31 - i) in x^32 + x^26 + ... + 1.
constexpr std::uint32_t Polynomial = 0xedb88320;

// Slicing by eight: table k gives the register's change for a byte followed by k zero bytes, so
// that eight bytes take eight independent look-ups instead of a chain of eight.
struct TTables {
    std::uint32_t entries[8][256];
};

constexpr TTables MakeTables() {
    TTables tables{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t remainder = byte;
        // Eight steps divide one byte by the generator, low bit first: 0x80 shifts down to 1 in
        // seven steps, and the eighth gives 0xedb88320.
        for (int bit = 0; bit < 8; ++bit)
            remainder = remainder & 1 ? remainder >> 1 ^ Polynomial : remainder >> 1;
        tables.entries[0][byte] = remainder;
    }
    for (int k = 1; k < 8; ++k) {
        for (int byte = 0; byte < 256; ++byte) {
            // One more zero byte is an ordinary byte step with no data mixed in, so each table is
            // built from the one before it and k must ascend.
            const std::uint32_t before = tables.entries[k - 1][byte];
            tables.entries[k][byte] = before >> 8 ^ tables.entries[0][before & 0xff];
        }
    }
    return tables;
}

constexpr TTables Tables = MakeTables();

inline std::uint32_t LoadLE32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

TForcedKernel<TCrc32Kernel> forced;

}  // namespace

std::uint32_t crc32_kernels::UpdatePortable(std::uint32_t remainder, const std::uint8_t* data,
                                            std::size_t size) {
    const auto& t = Tables.entries;
    for (; size >= 8; size -= 8, data += 8) {
        // The register overlaps only the first four bytes. The first byte has seven more after it
        // in the step and so uses table 7; the eighth has none and uses table 0.
        const std::uint32_t low = remainder ^ LoadLE32(data), high = LoadLE32(data + 4);
        remainder = t[7][low & 0xff] ^ t[6][low >> 8 & 0xff] ^ t[5][low >> 16 & 0xff] ^
                    t[4][low >> 24] ^ t[3][high & 0xff] ^ t[2][high >> 8 & 0xff] ^
                    t[1][high >> 16 & 0xff] ^ t[0][high >> 24];
    }
    for (; size != 0; --size, ++data) remainder = remainder >> 8 ^ t[0][(remainder ^ *data) & 0xff];
    return remainder;
}

bool Crc32KernelSupported(TCrc32Kernel kernel) {
    switch (kernel) {
        case TCrc32Kernel::Portable: return true;
#if defined(__x86_64__) || defined(__i386__)
        case TCrc32Kernel::Pclmul:
            return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
        // This also asks whether the operating system saves the 512-bit registers.
        case TCrc32Kernel::Avx512:
            // PCLMULQDQ is required here too because Crc32Feed hands pieces of 64 to 255 bytes to
            // that kernel even when Avx512 is in use.
            return Crc32KernelSupported(TCrc32Kernel::Pclmul) &&
                   __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
#else
        case TCrc32Kernel::Pclmul:
        case TCrc32Kernel::Avx512: return false;
#endif
    }
    return false;
}

TCrc32Kernel Crc32KernelInUse() {
    // Detected once, on the first call; the forced choice is read on every call.
    static const TCrc32Kernel best =
        Crc32KernelSupported(TCrc32Kernel::Avx512)   ? TCrc32Kernel::Avx512
        : Crc32KernelSupported(TCrc32Kernel::Pclmul) ? TCrc32Kernel::Pclmul
                                                     : TCrc32Kernel::Portable;
    return forced.Get().value_or(best);
}

bool ForceCrc32Kernel(std::optional<TCrc32Kernel> kernel) {
    return forced.Force(kernel, Crc32KernelSupported);
}

const char* Crc32KernelName(TCrc32Kernel kernel) {
    switch (kernel) {
        case TCrc32Kernel::Portable: return "portable";
        case TCrc32Kernel::Pclmul: return "pclmul";
        case TCrc32Kernel::Avx512: return "avx512";
    }
    return "?";
}

void Crc32Start(TCrc32Context& context) { context.remainder = 0xffffffff; }

void Crc32Feed(TCrc32Context& context, const void* data, std::size_t length) {
    // A null pointer may come with a zero length.
    if (length == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
#if defined(__x86_64__) || defined(__i386__)
    const TCrc32Kernel kernel = Crc32KernelInUse();
    // Rounding down to 16 cannot drop below either kernel's minimum, as 64 and 256 are multiples
    // of 16. With Avx512, 300 bytes split into 288 folded and 12 for the tables.
    const std::size_t folded = length - length % crc32_kernels::PclmulGrain;
    if (kernel == TCrc32Kernel::Avx512 && length >= crc32_kernels::Avx512Least) {
        context.remainder = crc32_kernels::UpdateAvx512(context.remainder, bytes, folded);
        bytes += folded;
        length -= folded;
    } else if (kernel != TCrc32Kernel::Portable && length >= crc32_kernels::PclmulLeast) {
        context.remainder = crc32_kernels::UpdatePclmul(context.remainder, bytes, folded);
        bytes += folded;
        length -= folded;
    }
#endif
    context.remainder = crc32_kernels::UpdatePortable(context.remainder, bytes, length);
}

void Crc32Finish(TCrc32Digest& digest, TCrc32Context& context) {
    const std::uint32_t checksum = ~context.remainder;
    // The shifts run 24, 16, 8, 0, so checksum 0xcbf43926 is stored as cb f4 39 26.
    for (int i = 0; i < 4; ++i) digest[i] = std::uint8_t(checksum >> (24 - 8 * i));
    std::memset(&context, 0, sizeof context);
}

std::string Crc32ToText(const TCrc32Digest& digest) {
    return HexText(digest.data(), digest.size());
}
