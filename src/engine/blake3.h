// BLAKE3 with its 32-byte default output, as b3sum prints it, over the official C code
// (third_party/blake3), whose dispatch picks SSE2, SSE4.1, AVX2 or AVX-512 at run time. The
// caller owns the context, nothing is allocated and nothing fails. Per message: Blake3Start,
// any number of Blake3Feed or Blake3FeedOnThreads calls, Blake3Finish, then Blake3ToText.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "blake3/blake3.h"

struct TBlake3Context {
    blake3_hasher hasher;
};

using TBlake3Digest = std::array<std::uint8_t, 32>;

void Blake3Start(TBlake3Context& context);
void Blake3Feed(TBlake3Context& context, const void* data, std::size_t length);
// Feeds the bytes as Blake3Feed does, with the same result, hashing the subtrees of the
// message's tree that lie within them on up to `threads` threads (this one among them), the
// others kept for the purpose, one fewer than the cores. Pays for itself on pieces of 128 KiB
// and more: a subtree under 128 KiB stays on one thread.
void Blake3FeedOnThreads(TBlake3Context& context, const void* data, std::size_t length,
                         unsigned threads);
// Brings the bytes of a piece where they are not in memory yet: called with where in the piece's
// buffer they go and how many, each byte of the piece in exactly one call, on the thread that
// is about to hash them and before it does.
using TBlake3Fill = std::function<void(std::uint8_t* at, std::size_t length)>;
// Feeds a piece as Blake3FeedOnThreads does, with the same result, but each thread first brings
// with `fill` the part of the piece it hashes, so that bringing the bytes (a file's read) is
// shared out too. A piece of 2^k whole 1 KiB chunks at a multiple of its own length in the
// message is one subtree whose halves go to two threads; any other is brought whole here first.
void Blake3FeedFilling(TBlake3Context& context, std::uint8_t* piece, std::size_t length,
                       unsigned threads, const TBlake3Fill& fill);
// Writes the digest and zeroes the whole context; start it again before feeding it more.
void Blake3Finish(TBlake3Digest& digest, TBlake3Context& context);
// 64 lower-case hexadecimal digits.
std::string Blake3ToText(const TBlake3Digest& digest);

// The instruction sets the official code has kernels for, each taking the ones before it along.
enum class TBlake3Kernel { Portable, Sse2, Sse41, Avx2, Avx512 };

// Whether this processor can run the kernel.
bool Blake3KernelSupported(TBlake3Kernel kernel);
// The kernel BLAKE3 uses: the forced one, else the fastest this processor has.
TBlake3Kernel Blake3KernelInUse();
// Makes BLAKE3 use the kernel from now on, in every thread, or with std::nullopt the fastest
// again. Returns false, changing nothing, when the processor cannot run the kernel. For tests
// and benchmarks.
bool ForceBlake3Kernel(std::optional<TBlake3Kernel> kernel);
const char* Blake3KernelName(TBlake3Kernel kernel);
