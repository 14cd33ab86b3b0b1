#include "sha256_lanes.h"

#include <cassert>

#include "forced_kernel.h"
#include "lane_passes.h"
#include "sha256_lanes_kernels.h"
#include "sha_kernels.h"

namespace {

using lane_passes::TKernelInfo;

void CompressOneByOne(std::uint32_t* const states[], const std::uint8_t* const data[],
                      std::size_t count, std::size_t blocks) {
    for (std::size_t i = 0; i < count; ++i) Sha256CompressBlocks(states[i], data[i], blocks);
}

// The widths were measured with bench/sha_bench.sh groups on a Zen 5 core: woven streams
// through the SHA instructions go at 1, 1.5, 1.7 and 1.75 times one stream for one to four
// (a fourth hardly gains, as those instructions reach only 16 registers, but four pack
// messages better than three); two AVX-512 groups go 8 % faster than one, a third spills.
TKernelInfo Info(TSha256LaneKernel kernel) {
    switch (kernel) {
        case TSha256LaneKernel::Single: return {"single", CompressOneByOne, 1, 1};
#if defined(__x86_64__) || defined(__i386__)
        case TSha256LaneKernel::ShaStreams:
            return {"sha_streams", sha_kernels::Sha256CompressShaNiStreams, 1,
                    sha_kernels::ShaNiMaxStreams};
        case TSha256LaneKernel::Avx512:
            return {"avx512", sha256_lanes::CompressAvx512, sha256_lanes::Avx512Lanes, 2};
#else
        case TSha256LaneKernel::ShaStreams: return {"sha_streams", nullptr, 1, 0};
        case TSha256LaneKernel::Avx512: return {"avx512", nullptr, 16, 0};
#endif
    }
    return {"?", nullptr, 1, 0};
}

TForcedKernel<TSha256LaneKernel> forced;

bool ShaStreamsInUse() { return ShaKernelInUse() == TShaKernel::ShaInstructions; }

// Fewer messages than this leave an AVX-512 group slower than the same messages woven through
// the SHA instructions: a group runs at 2.3 times one SHA stream whatever its lanes hold, woven
// streams at 1.7 times. Without the SHA instructions a group beats the portable code from two
// messages on. Measured with bench/sha_bench.sh table.
std::size_t Avx512FromCount() { return ShaStreamsInUse() ? 12 : 2; }

void FeedInPasses(const TKernelInfo& kernel, TSha256Context* const contexts[],
                  const std::uint8_t* const data[], std::size_t count, std::size_t blocks) {
    lane_passes::CompressInPasses<sha256_lanes::MaxGroups * 16>(kernel, contexts, data, count,
                                                                blocks);
}

}  // namespace

bool Sha256LaneKernelSupported(TSha256LaneKernel kernel) {
    switch (kernel) {
        case TSha256LaneKernel::Single: return true;
        case TSha256LaneKernel::ShaStreams: return ShaKernelSupported(TShaKernel::ShaInstructions);
#if defined(__x86_64__) || defined(__i386__)
        // This also asks whether the operating system saves the AVX-512 registers.
        case TSha256LaneKernel::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
        case TSha256LaneKernel::Avx512: return false;
#endif
    }
    return false;
}

TSha256LaneKernel BestSha256LaneKernel() {
    static const bool avx512 = Sha256LaneKernelSupported(TSha256LaneKernel::Avx512);
    if (avx512) return TSha256LaneKernel::Avx512;
    return ShaStreamsInUse() ? TSha256LaneKernel::ShaStreams : TSha256LaneKernel::Single;
}

bool ForceSha256LaneKernel(std::optional<TSha256LaneKernel> kernel) {
    return forced.Force(kernel, Sha256LaneKernelSupported);
}

TSha256LaneKernel Sha256LaneKernelFor(std::size_t count) {
    if (const std::optional<TSha256LaneKernel> kernel = forced.Get()) return *kernel;
    if (count <= 1) return TSha256LaneKernel::Single;
    const TSha256LaneKernel best = BestSha256LaneKernel();
    if (best == TSha256LaneKernel::Avx512 && count >= Avx512FromCount()) return best;
    return ShaStreamsInUse() ? TSha256LaneKernel::ShaStreams : TSha256LaneKernel::Single;
}

std::size_t Sha256LaneKernelWidth(TSha256LaneKernel kernel) {
    const TKernelInfo info = Info(kernel);
    return info.lanes * info.groups;
}

const char* Sha256LaneKernelName(TSha256LaneKernel kernel) { return Info(kernel).name; }

void Sha256FeedLanes(TSha256Context* const contexts[], const std::uint8_t* const data[],
                     std::size_t count, std::size_t blocks) {
    if (blocks == 0 || count == 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        assert(contexts[i]->length % 64 == 0);
        contexts[i]->length += std::uint64_t(blocks) * 64;
    }
    const TSha256LaneKernel kernel = Sha256LaneKernelFor(count);
    std::size_t vectorCount = count;
    if (kernel == TSha256LaneKernel::Avx512 && !forced.Get() &&
        count % sha256_lanes::Avx512Lanes < Avx512FromCount()) {
        // A last group this empty goes faster through the SHA instructions, or alone.
        vectorCount -= count % sha256_lanes::Avx512Lanes;
    }
    FeedInPasses(Info(kernel), contexts, data, vectorCount, blocks);
    const std::size_t rest = count - vectorCount;
    const TSha256LaneKernel restKernel =
        rest > 1 && ShaStreamsInUse() ? TSha256LaneKernel::ShaStreams : TSha256LaneKernel::Single;
    FeedInPasses(Info(restKernel), contexts + vectorCount, data + vectorCount, rest, blocks);
}
