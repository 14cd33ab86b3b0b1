// BLAKE2b (RFC 7693) without a key, with a digest of 1 to 64 bytes (b2sum -l 8 to 512), over
// BLAKE2's official code (third_party/blake2): the reference code's start and finish, its rounds
// run over many blocks at a time in blake2b.cpp, and on x86 the official SSE code, chosen at run
// time. The caller owns the context, nothing is allocated and nothing fails. Per message:
// Blake2bStart, any number of Blake2bFeed calls, Blake2bFinish, then Blake2bToText.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "blake2/blake2.h"

struct TBlake2bContext {
    blake2b_state state;  // holds the digest's size too
};

inline constexpr std::size_t Blake2bMaxDigestSize = 64;

// The digest's first `size` bytes; the rest are zero.
struct TBlake2bDigest {
    std::array<std::uint8_t, Blake2bMaxDigestSize> bytes;
    std::size_t size;
};

// Starts a message whose digest has `digestSize` bytes, 1 to 64; another size is taken as 64.
void Blake2bStart(TBlake2bContext& context, std::size_t digestSize);
void Blake2bFeed(TBlake2bContext& context, const void* data, std::size_t length);
// Writes the digest and zeroes the whole context; start it again before feeding it more.
void Blake2bFinish(TBlake2bDigest& digest, TBlake2bContext& context);
// 2 * size lower-case hexadecimal digits.
std::string Blake2bToText(const TBlake2bDigest& digest);

enum class TBlake2bKernel {
    Portable,  // the reference code's rounds, on any processor
    Sse41,     // the official SSE code, on x86 with SSE4.1
};

// Whether this processor can run the kernel.
bool Blake2bKernelSupported(TBlake2bKernel kernel);
// The kernel BLAKE2b uses: the forced one, else the faster here of those this processor has.
TBlake2bKernel Blake2bKernelInUse();
// Makes BLAKE2b use the kernel from now on, in every thread, or with std::nullopt the faster
// again. Returns false, changing nothing, when the processor cannot run the kernel. For tests
// and benchmarks.
bool ForceBlake2bKernel(std::optional<TBlake2bKernel> kernel);
const char* Blake2bKernelName(TBlake2bKernel kernel);
