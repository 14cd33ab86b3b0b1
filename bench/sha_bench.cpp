// The SHA engines (SHA-224 and SHA-384 too) on one core against OpenSSL's EVP digests, side by side in one binary so that
// both see the same machine state; and the multi-message SHA-256 kernels against the single
// SHA-instruction stream over the same messages.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <optional>

#include "BenchSupport.h"
#include "CachedPieces.h"
#include "sha1.h"
#include "sha256.h"
#include "sha256_lanes.h"
#include "sha256_lanes_kernels.h"
#include "sha512.h"
#include "sha_kernels.h"

namespace {

// Forces the SHA kernel for the benchmark's life.
bool UseShaKernel(benchmark::State& state, std::optional<TShaKernel> kernel) {
    if (ForceShaKernel(kernel)) return true;
    state.SkipWithError("this processor cannot run the kernel");
    return false;
}

void Sha1(benchmark::State& state, std::optional<TShaKernel> kernel) {
    if (!UseShaKernel(state, kernel)) return;
    AgainstOpenSsl<TSha1Context, Sha1Start, Sha1Feed>(state, EVP_sha1());
    ForceShaKernel(std::nullopt);
}

void Sha256(benchmark::State& state, std::optional<TShaKernel> kernel) {
    if (!UseShaKernel(state, kernel)) return;
    AgainstOpenSsl<TSha256Context, Sha256Start, Sha256Feed>(state, EVP_sha256());
    ForceShaKernel(std::nullopt);
}

void Sha512(benchmark::State& state, std::optional<TSha512Kernel> kernel) {
    if (!ForceSha512Kernel(kernel)) {
        state.SkipWithError("this processor cannot run the kernel");
        return;
    }
    AgainstOpenSsl<TSha512Context, Sha512Start, Sha512Feed>(state, EVP_sha512());
    ForceSha512Kernel(std::nullopt);
}

// SHA-224 and SHA-384 run through their bases' kernels and should match their speed.
void Sha224(benchmark::State& state) {
    AgainstOpenSsl<TSha256Context, Sha224Start, Sha256Feed>(state, EVP_sha224());
}

void Sha384(benchmark::State& state) {
    AgainstOpenSsl<TSha512Context, Sha384Start, Sha512Feed>(state, EVP_sha384());
}

// Buffer i starts i cache lines past a page boundary.
using TSha256Messages = TMessages<TSha256Context, Sha256Start>;

// Forces the lane kernel for the benchmark's life.
bool UseLaneKernel(benchmark::State& state, std::optional<TSha256LaneKernel> kernel) {
    if (ForceSha256LaneKernel(kernel)) return true;
    state.SkipWithError("this processor cannot run the kernel");
    return false;
}

// 32 messages of 64 KiB through Sha256FeedLanes with the kernel (or the one chosen for 32),
// against the same 32 one after another through a single stream of the SHA instructions.
void LanesAgainstOneStream(benchmark::State& state, std::optional<TSha256LaneKernel> kernel) {
    constexpr std::size_t Count = 32;
    if (!UseLaneKernel(state, kernel)) return;
    if (!ShaKernelSupported(TShaKernel::ShaInstructions)) {
        state.SkipWithError("no SHA instructions to compare with");
        return;
    }
    TSha256Messages messages;
    std::uint32_t single[Count][8] = {};
    TakeTurns(
        state, Count * MessageSize,
        [&] { Sha256FeedLanes(messages.contexts(), messages.data(), Count, Blocks); },
        [&] {
            for (std::size_t i = 0; i < Count; ++i)
                sha_kernels::Sha256CompressShaNi(single[i], messages.data()[i], Blocks);
        });
    ForceSha256LaneKernel(std::nullopt);
}

// Sha256FeedLanes over state.range(0) messages of 64 KiB each, all in flight together. With no
// kernel forced, Sha256FeedLanes picks one by the count, as in the program.
void InFlight(benchmark::State& state, std::optional<TSha256LaneKernel> kernel) {
    if (!UseLaneKernel(state, kernel)) return;
    const auto count = std::size_t(state.range(0));
    TSha256Messages messages;
    for (auto _ : state) {
        Sha256FeedLanes(messages.contexts(), messages.data(), count, Blocks);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * count * MessageSize));
    ForceSha256LaneKernel(std::nullopt);
}

// The kernels below the public interface with their groups all full, range(0) of them woven
// together, so that the widths in sha256_lanes.cpp come from measurement.
void Groups(benchmark::State& state, TSha256LaneKernel kernel) {
    if (!Sha256LaneKernelSupported(kernel)) {
        state.SkipWithError("this processor cannot run the kernel");
        return;
    }
    const auto groups = std::size_t(state.range(0));
    std::size_t lanes = 1;
    auto compress = sha_kernels::Sha256CompressShaNiStreams;
    if (kernel == TSha256LaneKernel::Avx512) {
        lanes = sha256_lanes::Avx512Lanes;
        compress = sha256_lanes::CompressAvx512;
    }
    const std::size_t count = groups * lanes;
    TSha256Messages messages;
    std::uint32_t* states[MostMessages];
    for (std::size_t i = 0; i < count; ++i) states[i] = messages.contexts()[i]->state;
    for (auto _ : state) {
        compress(states, messages.data(), count, Blocks);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * count * MessageSize));
}

void InFlightCounts(benchmark::internal::Benchmark* b) {
    for (int count : {1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 48, 64}) b->Arg(count);
}

}  // namespace

BENCHMARK_CAPTURE(Sha1, automatic, std::nullopt)->Iterations(TurnsPerGiB);
BENCHMARK_CAPTURE(Sha1, portable, TShaKernel::Portable)->Iterations(TurnsPerGiB / 4);
BENCHMARK_CAPTURE(Sha256, automatic, std::nullopt)->Iterations(TurnsPerGiB);
BENCHMARK_CAPTURE(Sha256, portable, TShaKernel::Portable)->Iterations(TurnsPerGiB / 4);
BENCHMARK_CAPTURE(Sha512, automatic, std::nullopt)->Iterations(TurnsPerGiB);
BENCHMARK_CAPTURE(Sha512, portable, TSha512Kernel::Portable)->Iterations(TurnsPerGiB / 4);
BENCHMARK(Sha224)->Name("Sha224/automatic")->Iterations(TurnsPerGiB);
BENCHMARK(Sha384)->Name("Sha384/automatic")->Iterations(TurnsPerGiB);

BENCHMARK_CAPTURE(LanesAgainstOneStream, single, TSha256LaneKernel::Single);
BENCHMARK_CAPTURE(LanesAgainstOneStream, sha_streams, TSha256LaneKernel::ShaStreams);
BENCHMARK_CAPTURE(LanesAgainstOneStream, avx512, TSha256LaneKernel::Avx512);
BENCHMARK_CAPTURE(LanesAgainstOneStream, automatic, std::nullopt);

BENCHMARK_CAPTURE(InFlight, single, TSha256LaneKernel::Single)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, sha_streams, TSha256LaneKernel::ShaStreams)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, avx512, TSha256LaneKernel::Avx512)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, automatic, std::nullopt)->Apply(InFlightCounts);

BENCHMARK_CAPTURE(Groups, sha_streams, TSha256LaneKernel::ShaStreams)
    ->DenseRange(1, int(sha_kernels::ShaNiMaxStreams));
BENCHMARK_CAPTURE(Groups, avx512, TSha256LaneKernel::Avx512)
    ->DenseRange(1, sha256_lanes::MaxGroups);

BENCHMARK_MAIN();
