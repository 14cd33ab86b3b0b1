// SHA-256 over many independent messages at once, the counterpart of Md5FeedLanes for MD5.
//
// A single SHA-256 stream, even through the SHA instructions, is one chain of dependent rounds
// and leaves most of a core idle; independent messages fill it: a few streams woven through
// the SHA instructions, or 16 messages per AVX-512 register.
//
// Only whole blocks go through here. A message's first bytes and its tail, padding included,
// still go through Sha256Feed and Sha256Finish, which pick up where the lanes left off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sha256.h"

enum class TSha256LaneKernel {
    Single,      // Sha256CompressBlocks, one message after another
    ShaStreams,  // a few messages woven through the SHA instructions
    Avx512,      // 16 messages per register, x86-64 with AVX-512F and AVX-512BW
};

// The fastest kernel for many messages in flight on this processor, with the SHA kernel now in
// use (a forced portable SHA kernel leaves out the SHA instructions here too).
TSha256LaneKernel BestSha256LaneKernel();
// Whether this processor can run the kernel.
bool Sha256LaneKernelSupported(TSha256LaneKernel kernel);
// Makes Sha256FeedLanes use the kernel for any count from now on, in every thread, or with
// std::nullopt choose by the count again. Returns false, changing nothing, when the processor
// cannot run the kernel. For tests and benchmarks.
bool ForceSha256LaneKernel(std::optional<TSha256LaneKernel> kernel);
// The kernel Sha256FeedLanes uses for `count` messages: the forced one, else the fastest for
// that many on this processor.
TSha256LaneKernel Sha256LaneKernelFor(std::size_t count);
// How many messages the kernel takes in one pass at its best; fewer leave lanes idle, more are
// done in several passes.
std::size_t Sha256LaneKernelWidth(TSha256LaneKernel kernel);
const char* Sha256LaneKernelName(TSha256LaneKernel kernel);

// Compresses `blocks` whole 64-byte blocks from data[i] into contexts[i] for every i < count,
// all together, with Sha256LaneKernelFor(count). Every context must be on a block boundary
// (started, or fed a multiple of 64 bytes so far). Any count works; each data[i] must hold
// blocks * 64 bytes, at any alignment.
void Sha256FeedLanes(TSha256Context* const contexts[], const std::uint8_t* const data[],
                     std::size_t count, std::size_t blocks);
