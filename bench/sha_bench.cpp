// The SHA engines on one core against OpenSSL's EVP digests, side by side in one binary so that
// both see the same machine state; and the multi-message SHA-256 kernels against the single
// SHA-instruction stream over the same messages.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "sha1.h"
#include "sha256.h"
#include "sha256_lanes.h"
#include "sha256_lanes_kernels.h"
#include "sha512.h"
#include "sha_kernels.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> SampleBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = 0x12345678;
    for (auto& byte : bytes) {
        x = x * 1664525u + 1013904223u;
        byte = std::uint8_t(x >> 24);
    }
    return bytes;
}

// Two contenders timed in alternating turns, each turn on its own clock. Whatever else the
// machine is doing falls on both almost equally, so their ratio holds far steadier than that of
// two benchmarks run one after the other. Which one goes first alternates, because the one
// after the switch was seen to lose about 1 %. Reports MB/s (10^6 bytes per second) of each and
// their ratio.
template <class Ours, class Theirs>
void TakeTurns(benchmark::State& state, double bytesPerTurn, Ours ours, Theirs theirs) {
    Clock::duration oursTime{}, theirTime{};
    const auto timed = [](auto& turn, Clock::duration& total) {
        const auto start = Clock::now();
        turn();
        benchmark::ClobberMemory();
        total += Clock::now() - start;
    };
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            timed(ours, oursTime);
            timed(theirs, theirTime);
        } else {
            timed(theirs, theirTime);
            timed(ours, oursTime);
        }
        oursFirst = !oursFirst;
    }
    const double megabytes = double(state.iterations()) * bytesPerTurn / 1e6;
    const double oursSeconds = std::chrono::duration<double>(oursTime).count();
    const double theirSeconds = std::chrono::duration<double>(theirTime).count();
    state.counters["ours_MBps"] = megabytes / oursSeconds;
    state.counters["theirs_MBps"] = megabytes / theirSeconds;
    state.counters["ratio"] = theirSeconds / oursSeconds;
}

// The batch run reads 128 KiB chunks and OpenSSL's own tool 8 KiB ones, so the data is fed in
// 16 KiB pieces from a 1 MiB buffer that stays in the core's second-level cache. A turn is 4
// pieces; a repetition is 16384 turns, 1 GiB for each side.
constexpr std::size_t PieceSize = 16384;
constexpr std::size_t PoolSize = 1 << 20;
constexpr int PiecesPerTurn = 4;
constexpr int TurnsPerGiB = (1 << 30) / (PiecesPerTurn * PieceSize);

template <class Context, void (*Start)(Context&), void (*Feed)(Context&, const void*, std::size_t)>
void AgainstOpenSsl(benchmark::State& state, const EVP_MD* (*reference)()) {
    const auto pool = SampleBytes(PoolSize);
    Context ours;
    Start(ours);
    EVP_MD_CTX* openssl = EVP_MD_CTX_new();
    EVP_DigestInit_ex(openssl, reference(), nullptr);
    std::size_t oursAt = 0, theirAt = 0;
    TakeTurns(
        state, PiecesPerTurn * PieceSize,
        [&] {
            for (int i = 0; i < PiecesPerTurn; ++i, oursAt = (oursAt + PieceSize) % PoolSize)
                Feed(ours, pool.data() + oursAt, PieceSize);
        },
        [&] {
            for (int i = 0; i < PiecesPerTurn; ++i, theirAt = (theirAt + PieceSize) % PoolSize)
                EVP_DigestUpdate(openssl, pool.data() + theirAt, PieceSize);
        });
    EVP_MD_CTX_free(openssl);
}

// Forces the SHA kernel for the benchmark's life.
bool UseShaKernel(benchmark::State& state, std::optional<TShaKernel> kernel) {
    if (ForceShaKernel(kernel)) return true;
    state.SkipWithError("this processor cannot run the kernel");
    return false;
}

void Sha1(benchmark::State& state, std::optional<TShaKernel> kernel) {
    if (!UseShaKernel(state, kernel)) return;
    AgainstOpenSsl<TSha1Context, Sha1Start, Sha1Feed>(state, EVP_sha1);
    ForceShaKernel(std::nullopt);
}

void Sha256(benchmark::State& state, std::optional<TShaKernel> kernel) {
    if (!UseShaKernel(state, kernel)) return;
    AgainstOpenSsl<TSha256Context, Sha256Start, Sha256Feed>(state, EVP_sha256);
    ForceShaKernel(std::nullopt);
}

void Sha512(benchmark::State& state, std::optional<TSha512Kernel> kernel) {
    if (!ForceSha512Kernel(kernel)) {
        state.SkipWithError("this processor cannot run the kernel");
        return;
    }
    AgainstOpenSsl<TSha512Context, Sha512Start, Sha512Feed>(state, EVP_sha512);
    ForceSha512Kernel(std::nullopt);
}

// Many messages of 64 KiB (the run's read size), cached, buffer i starting i cache lines past
// a page boundary.
constexpr std::size_t MessageSize = 64 * 1024;
constexpr std::size_t Blocks = MessageSize / 64;
constexpr std::size_t MostMessages = 64;

class TMessages {
public:
    TMessages() {
        const std::size_t stride = MessageSize + 4096;
        memory_.reset(
            static_cast<std::uint8_t*>(std::aligned_alloc(4096, stride * MostMessages + 4096 * 2)));
        std::uint32_t x = 0x12345678;
        for (std::size_t i = 0; i < MostMessages; ++i) {
            std::uint8_t* message = memory_.get() + i * stride + (i * 64) % 4096;
            for (std::size_t j = 0; j < MessageSize; ++j) {
                x = x * 1664525u + 1013904223u;
                message[j] = std::uint8_t(x >> 24);
            }
            pointers_.push_back(message);
            Sha256Start(contexts_[i]);
            contextPointers_.push_back(&contexts_[i]);
        }
    }
    const std::uint8_t* const* data() const { return pointers_.data(); }
    TSha256Context* const* contexts() { return contextPointers_.data(); }

private:
    struct TFree {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], TFree> memory_;
    std::vector<const std::uint8_t*> pointers_;
    TSha256Context contexts_[MostMessages];
    std::vector<TSha256Context*> contextPointers_;
};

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
    TMessages messages;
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
    TMessages messages;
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
    TMessages messages;
    std::uint32_t* states[MostMessages];
    for (std::size_t i = 0; i < count; ++i) states[i] = messages.contexts()[i]->state;
    for (auto _ : state) {
        compress(states, messages.data(), count, Blocks);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * count * MessageSize));
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// A chain of dependent register additions retires one per core clock, so adds per second is
// the clock the other benchmarks ran at; it turns their bytes per second into cycles per byte.
void ClockCalibration(benchmark::State& state) {
    std::uint32_t x = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            asm volatile(".rept 64\n\taddl $1, %0\n\t.endr" : "+r"(x));
        }
    }
    benchmark::DoNotOptimize(x);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 64000);
}
BENCHMARK(ClockCalibration);
#endif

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
