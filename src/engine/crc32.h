// CRC-32 of IEEE 802.3 (the reflected polynomial 0xedb88320, register started and ended
// inverted), the checksum .sfv files hold, over a message that arrives in pieces: the caller
// owns the context, nothing is allocated and nothing fails. Per message: Crc32Start, any number
// of Crc32Feed calls, Crc32Finish, then Crc32ToText. Long pieces are folded with carry-less
// multiplication where the processor has it (in 512-bit registers where it has VPCLMULQDQ),
// else eight bytes at a time through tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct TCrc32Context {
    std::uint32_t remainder;  // the register, still inverted
};

// The checksum most significant byte first, the order its hexadecimal form is written in.
using TCrc32Digest = std::array<std::uint8_t, 4>;

void Crc32Start(TCrc32Context& context);
void Crc32Feed(TCrc32Context& context, const void* data, std::size_t length);
// Writes the digest and zeroes the context; start it again before feeding it more.
void Crc32Finish(TCrc32Digest& digest, TCrc32Context& context);
// 8 lower-case hexadecimal digits.
std::string Crc32ToText(const TCrc32Digest& digest);

enum class TCrc32Kernel {
    Portable,  // tables, eight bytes a step, any processor
    Pclmul,    // folding 64 bytes a step with PCLMULQDQ; x86 with PCLMULQDQ and SSE4.1
    Avx512,    // folding 256 bytes a step with VPCLMULQDQ on AVX-512, shorter pieces as Pclmul
};

// Whether this processor can run the kernel.
bool Crc32KernelSupported(TCrc32Kernel kernel);
// The kernel CRC-32 uses: the forced one, else the fastest this processor has.
TCrc32Kernel Crc32KernelInUse();
// Makes CRC-32 use the kernel from now on, in every thread, or with std::nullopt the fastest
// again. Returns false, changing nothing, when the processor cannot run the kernel. For tests
// and benchmarks.
bool ForceCrc32Kernel(std::optional<TCrc32Kernel> kernel);
const char* Crc32KernelName(TCrc32Kernel kernel);
