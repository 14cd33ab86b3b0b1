// MD5 over many independent messages at once, one message per lane.
//
// A single MD5 stream is one long chain of dependent steps and leaves most of a core idle;
// messages that do not depend on each other fill it: several scalar streams side by side in
// the integer units, or 8 (AVX2) or 16 (AVX-512) messages per vector register, with several
// registers' worth in flight so the vector units never wait on one chain.
//
// Only whole blocks go through here. A message's first bytes and its tail, padding included,
// still go through Md5Feed and Md5Finish, which pick up where the lanes left off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "md5.h"

enum class TMd5LaneKernel {
    Scalar,       // the single-stream engine, one message after another
    Interleaved,  // a few scalar streams woven into one instruction stream; any processor
    Avx2,         // 8 messages per register, x86-64 with AVX2
    Avx512,       // 16 messages per register, x86-64 with AVX-512F
};

// The fastest kernel this processor (and its operating system) can run when many messages
// are in flight, found once.
TMd5LaneKernel BestMd5LaneKernel();
// Whether this processor can run the kernel.
bool Md5LaneKernelSupported(TMd5LaneKernel kernel);
// Makes Md5FeedLanes use the kernel for any count from now on, in every thread, or with
// std::nullopt choose by the count again. Returns false, changing nothing, when the processor
// cannot run the kernel. For tests and benchmarks.
bool ForceMd5LaneKernel(std::optional<TMd5LaneKernel> kernel);
// The kernel Md5FeedLanes uses for `count` messages: the forced one, else the fastest for
// that many on this processor. With a single message that is the single-stream engine; with
// fewer than a vector kernel fills well, the interleaved scalar streams.
TMd5LaneKernel Md5LaneKernelFor(std::size_t count);
// How many messages the kernel takes in one pass at its best; fewer leave lanes idle, more are
// done in several passes.
std::size_t Md5LaneKernelWidth(TMd5LaneKernel kernel);
const char* Md5LaneKernelName(TMd5LaneKernel kernel);

// Compresses `blocks` whole 64-byte blocks from data[i] into contexts[i] for every i < count,
// all together, with Md5LaneKernelFor(count). Every context must be on a block boundary (started,
// or fed a multiple of 64 bytes so far). Any count works; each data[i] must hold blocks * 64
// bytes, at any alignment, and the buffers may be anywhere, though buffers that all start at
// the same offset in a page compete for the same cache sets (a few per cent here).
void Md5FeedLanes(TMd5Context* const contexts[], const std::uint8_t* const data[],
                  std::size_t count, std::size_t blocks);
