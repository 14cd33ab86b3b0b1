#include "md5_lanes.h"

#include <bit>
#include <cassert>

#include "forced_kernel.h"
#include "lane_passes.h"
#include "md5_lanes_kernels.h"

namespace {

// A plain 32-bit word as a lane type of one lane: the interleaved kernel, and the fallback on
// processors without vector kernels. Built with the project's default flags.
struct TScalarLane {
    using R = std::uint32_t;
    static constexpr std::size_t Lanes = 1;
    static constexpr bool HasTernary = false;
    static constexpr bool HasAndNot = false;  // not without BMI, which plain x86-64 lacks

    static R Add(R x, R y) { return x + y; }
    static R Sub(R x, R y) { return x - y; }
    static R Broadcast(const std::uint32_t* word) { return *word; }
    static R And(R x, R y) { return x & y; }
    static R AndNot(R x, R y) { return ~x & y; }
    static R Or(R x, R y) { return x | y; }
    static R Xor(R x, R y) { return x ^ y; }
    static R Not(R x) { return ~x; }
    template <int S>
    static R Rotl(R x) {
        return std::rotl(x, S);
    }
    static R Barrier(R x) {
#if defined(__GNUC__)
        asm("" : "+r"(x));
#endif
        return x;
    }
    static R LoadWords(const std::uint32_t* words) { return *words; }
    static void StoreWords(R x, std::uint32_t* words) { *words = x; }
    static void LoadBlocks(const std::uint8_t* const data[], std::size_t offset, R x[16]) {
        LoadWordsLE(data[0] + offset, x, 64);
    }
};

}  // namespace

#include "md5_lanes_rounds.h"

void md5_lanes::CompressPortable(std::uint32_t* const states[], const std::uint8_t* const data[],
                                 std::size_t count, std::size_t blocks) {
    CompressLanesUpTo<TScalarLane, MaxGroups>(states, data, count, blocks);
}

namespace {

using lane_passes::TKernelInfo;

void CompressOneByOne(std::uint32_t* const states[], const std::uint8_t* const data[],
                      std::size_t count, std::size_t blocks) {
    for (std::size_t i = 0; i < count; ++i) Md5CompressBlocks(states[i], data[i], blocks);
}

// The group counts were measured with bench/lanes_bench.sh (Groups) on a Zen 5 core, where
// every vector integer operation takes two cycles: one group waits on its own chain of steps
// at a third of the vector units' pace; with three or four groups the units are nearly full.
// Two or three scalar streams fill the integer units; a fourth no longer fits the registers.
TKernelInfo Info(TMd5LaneKernel kernel) {
    switch (kernel) {
        case TMd5LaneKernel::Scalar: return {"scalar", CompressOneByOne, 1, 1};
        case TMd5LaneKernel::Interleaved:
            return {"interleaved", md5_lanes::CompressPortable, md5_lanes::PortableLanes, 3};
#if defined(__x86_64__) || defined(__i386__)
        case TMd5LaneKernel::Avx2:
            return {"avx2", md5_lanes::CompressAvx2, md5_lanes::Avx2Lanes, 4};
        case TMd5LaneKernel::Avx512:
            return {"avx512", md5_lanes::CompressAvx512, md5_lanes::Avx512Lanes, 4};
#else
        case TMd5LaneKernel::Avx2: return {"avx2", nullptr, 8, 0};
        case TMd5LaneKernel::Avx512: return {"avx512", nullptr, 16, 0};
#endif
    }
    return {"?", nullptr, 1, 0};
}

TForcedKernel<TMd5LaneKernel> forced;

}  // namespace

bool Md5LaneKernelSupported(TMd5LaneKernel kernel) {
    switch (kernel) {
        case TMd5LaneKernel::Scalar:
        case TMd5LaneKernel::Interleaved: return true;
#if defined(__x86_64__) || defined(__i386__)
        // These also ask whether the operating system saves the wider registers.
        case TMd5LaneKernel::Avx2: return __builtin_cpu_supports("avx2");
        case TMd5LaneKernel::Avx512: return __builtin_cpu_supports("avx512f");
#else
        case TMd5LaneKernel::Avx2:
        case TMd5LaneKernel::Avx512: return false;
#endif
    }
    return false;
}

TMd5LaneKernel BestMd5LaneKernel() {
    static const TMd5LaneKernel best = [] {
        for (TMd5LaneKernel kernel : {TMd5LaneKernel::Avx512, TMd5LaneKernel::Avx2})
            if (Md5LaneKernelSupported(kernel)) return kernel;
        return TMd5LaneKernel::Interleaved;
    }();
    return best;
}

bool ForceMd5LaneKernel(std::optional<TMd5LaneKernel> kernel) {
    return forced.Force(kernel, Md5LaneKernelSupported);
}

TMd5LaneKernel Md5LaneKernelFor(std::size_t count) {
    if (const std::optional<TMd5LaneKernel> kernel = forced.Get()) return *kernel;
    // Crossovers measured with bench/lanes_bench.sh (table) on a Zen 5 core: one group of
    // vector lanes runs at a third of its full pace, so a half-empty one loses to two or three
    // scalar streams. Processors with faster vector operations would cross over sooner.
    const TMd5LaneKernel best = BestMd5LaneKernel();
    if (count <= 1) return TMd5LaneKernel::Scalar;
    if (best == TMd5LaneKernel::Avx512 && count >= 4) return best;
    if (best == TMd5LaneKernel::Avx2 && count >= 7) return best;
    return TMd5LaneKernel::Interleaved;
}

std::size_t Md5LaneKernelWidth(TMd5LaneKernel kernel) {
    const TKernelInfo info = Info(kernel);
    return info.lanes * info.groups;
}

const char* Md5LaneKernelName(TMd5LaneKernel kernel) { return Info(kernel).name; }

void Md5FeedLanes(TMd5Context* const contexts[], const std::uint8_t* const data[],
                  std::size_t count, std::size_t blocks) {
    if (blocks == 0 || count == 0) return;
    const std::uint64_t bits = std::uint64_t(blocks) * 512;
    for (std::size_t i = 0; i < count; ++i) {
        TMd5Context& context = *contexts[i];
        assert(context.count[0] % 512 == 0);
        const std::uint64_t total =
            (std::uint64_t(context.count[1]) << 32 | context.count[0]) + bits;
        context.count[0] = std::uint32_t(total);
        context.count[1] = std::uint32_t(total >> 32);
    }
    lane_passes::CompressInPasses<md5_lanes::MaxGroups * 16>(Info(Md5LaneKernelFor(count)),
                                                             contexts, data, count, blocks);
}
