// SHA-512 (FIPS 180-4) over a message that arrives in pieces, in the MD5 engine's shape: the
// caller owns the context, nothing is allocated and nothing fails. Per message: Sha512Start,
// any number of Sha512Feed calls, Sha512Finish, then Sha512ToText on the result. Blocks go
// through a kernel with its message schedule on AVX2 where the processor has it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct TSha512Context {
    std::uint64_t state[8];    // H0 to H7: the chaining value
    std::uint64_t length;      // bytes fed so far
    std::uint8_t buffer[128];  // the first length % 128 bytes start a block not yet compressed
};

// H0 to H7, each most significant byte first.
using TSha512Digest = std::array<std::uint8_t, 64>;

void Sha512Start(TSha512Context& context);
void Sha512Feed(TSha512Context& context, const void* data, std::size_t length);
// Writes the digest and zeroes the whole context; start it again before feeding it more.
void Sha512Finish(TSha512Digest& digest, TSha512Context& context);
// 128 lower-case hexadecimal digits, two per digest byte, high nibble first.
std::string Sha512ToText(const TSha512Digest& digest);

// SHA-384: SHA-512 from other initial values, its digest the first 48 bytes of the final
// chaining value. Per message: Sha384Start, any number of Sha512Feed calls, Sha384Finish.
using TSha384Digest = std::array<std::uint8_t, 48>;
void Sha384Start(TSha512Context& context);
void Sha384Finish(TSha384Digest& digest, TSha512Context& context);
// 96 lower-case hexadecimal digits.
std::string Sha384ToText(const TSha384Digest& digest);

enum class TSha512Kernel {
    Portable,  // plain C++, any processor
    Avx2,      // the message schedule on AVX2 beside the rounds; x86-64 with AVX2 and BMI2
};

// Whether this processor can run the kernel.
bool Sha512KernelSupported(TSha512Kernel kernel);
// The kernel SHA-512 uses: the forced one, else the fastest this processor has.
TSha512Kernel Sha512KernelInUse();
// Makes SHA-512 use the kernel from now on, in every thread, or with std::nullopt the fastest
// again. Returns false, changing nothing, when the processor cannot run the kernel. For tests
// and benchmarks.
bool ForceSha512Kernel(std::optional<TSha512Kernel> kernel);
const char* Sha512KernelName(TSha512Kernel kernel);

// Folds `count` consecutive 128-byte blocks into a chaining value, with Sha512KernelInUse().
void Sha512CompressBlocks(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t count);
