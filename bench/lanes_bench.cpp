// The multi-lane engine on one core: each kernel against OpenSSL's MD5 over 32 cached
// messages of 64 KiB (the run's read size), the throughput of each kernel by the number of
// messages in flight, the number of groups woven together in each vector kernel, and where
// the messages' buffers lie in memory.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "BenchSupport.h"
#include "md5.h"
#include "md5_lanes.h"
#include "md5_lanes_kernels.h"

namespace {

using TMd5Messages = TMessages<TMd5Context, Md5Start>;

// Forces the kernel for the benchmark's life; the benchmark lets it go at its end.
bool UseKernel(benchmark::State& state, std::optional<TMd5LaneKernel> kernel) {
    if (ForceMd5LaneKernel(kernel)) return true;
    state.SkipWithError("this processor cannot run the kernel");
    return false;
}

// Md5FeedLanes over state.range(0) messages of 64 KiB each, all in flight together.
// With no kernel forced, Md5FeedLanes picks one by the count, as in the program.
void InFlight(benchmark::State& state, std::optional<TMd5LaneKernel> kernel) {
    if (!UseKernel(state, kernel)) return;
    const auto count = std::size_t(state.range(0));
    TMd5Messages messages(TLayout::Staggered);
    for (auto _ : state) {
        Md5FeedLanes(messages.contexts(), messages.data(), count, Blocks);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * count * MessageSize));
    ForceMd5LaneKernel(std::nullopt);
}

// The kernels below the public interface with their groups all full, range(0) groups woven
// together, so the widths in md5_lanes.cpp come from measurement.
void Groups(benchmark::State& state, TMd5LaneKernel kernel) {
    if (!Md5LaneKernelSupported(kernel)) {
        state.SkipWithError("this processor cannot run the kernel");
        return;
    }
    const auto groups = std::size_t(state.range(0));
    std::size_t lanes = md5_lanes::PortableLanes;
    auto compress = md5_lanes::CompressPortable;
#if defined(__x86_64__) || defined(__i386__)
    if (kernel == TMd5LaneKernel::Avx2) {
        lanes = md5_lanes::Avx2Lanes;
        compress = md5_lanes::CompressAvx2;
    } else if (kernel == TMd5LaneKernel::Avx512) {
        lanes = md5_lanes::Avx512Lanes;
        compress = md5_lanes::CompressAvx512;
    }
#endif
    const std::size_t count = groups * lanes;
    TMd5Messages messages(TLayout::Staggered);
    std::uint32_t* states[MostMessages];
    for (std::size_t i = 0; i < count; ++i) states[i] = messages.contexts()[i]->state;
    for (auto _ : state) {
        compress(states, messages.data(), count, Blocks);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * count * MessageSize));
}

// The kernel chosen for 32 messages, whose buffers lie in different ways.
void Layout(benchmark::State& state, TLayout layout) {
    constexpr std::size_t Count = 32;
    TMd5Messages messages(layout);
    for (auto _ : state) {
        Md5FeedLanes(messages.contexts(), messages.data(), Count, Blocks);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * Count * MessageSize));
}

// 32 messages of 64 KiB through the kernel against the same 32 through OpenSSL's MD5 one after
// the other, in alternating turns.
void SideBySide(benchmark::State& state, TMd5LaneKernel kernel) {
    constexpr std::size_t Count = 32;
    if (!UseKernel(state, kernel)) return;
    TMd5Messages messages(TLayout::Staggered);
    std::vector<EVP_MD_CTX*> openssl(Count);
    for (auto& context : openssl) {
        context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    }
    TakeTurns(
        state, Count * MessageSize,
        [&] { Md5FeedLanes(messages.contexts(), messages.data(), Count, Blocks); },
        [&] {
            for (std::size_t i = 0; i < Count; ++i)
                EVP_DigestUpdate(openssl[i], messages.data()[i], MessageSize);
        });
    for (auto* context : openssl) EVP_MD_CTX_free(context);
    ForceMd5LaneKernel(std::nullopt);
}

void InFlightCounts(benchmark::internal::Benchmark* b) {
    for (int count : {1, 2, 3, 4, 8, 16, 32, 48, 64}) b->Arg(count);
}

}  // namespace

BENCHMARK_CAPTURE(SideBySide, scalar, TMd5LaneKernel::Scalar);
BENCHMARK_CAPTURE(SideBySide, interleaved, TMd5LaneKernel::Interleaved);
BENCHMARK_CAPTURE(SideBySide, avx2, TMd5LaneKernel::Avx2);
BENCHMARK_CAPTURE(SideBySide, avx512, TMd5LaneKernel::Avx512);

BENCHMARK_CAPTURE(InFlight, scalar, TMd5LaneKernel::Scalar)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, interleaved, TMd5LaneKernel::Interleaved)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, avx2, TMd5LaneKernel::Avx2)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, avx512, TMd5LaneKernel::Avx512)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, automatic, std::nullopt)->Apply(InFlightCounts);

BENCHMARK_CAPTURE(Groups, interleaved, TMd5LaneKernel::Interleaved)
    ->DenseRange(1, md5_lanes::MaxGroups);
BENCHMARK_CAPTURE(Groups, avx2, TMd5LaneKernel::Avx2)->DenseRange(1, md5_lanes::MaxGroups);
BENCHMARK_CAPTURE(Groups, avx512, TMd5LaneKernel::Avx512)->DenseRange(1, md5_lanes::MaxGroups);

BENCHMARK_CAPTURE(Layout, staggered, TLayout::Staggered);
BENCHMARK_CAPTURE(Layout, page_aligned, TLayout::PageAligned);
BENCHMARK_CAPTURE(Layout, contiguous, TLayout::Contiguous);

BENCHMARK_MAIN();
