// The multi-lane engine on one core: each kernel against OpenSSL's MD5 over 32 cached
// messages of 64 KiB (the run's read size), the throughput of each kernel by the number of
// messages in flight, the number of groups woven together in each vector kernel, and where
// the messages' buffers lie in memory.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "md5.h"
#include "md5_lanes.h"
#include "md5_lanes_kernels.h"

namespace {

constexpr std::size_t MessageSize = 64 * 1024;
constexpr std::size_t Blocks = MessageSize / 64;
constexpr std::size_t MostMessages = 64;

enum class TLayout {
    Staggered,    // buffer i starts i cache lines past a page boundary
    PageAligned,  // every buffer on a page boundary, like separate large allocations
    Contiguous,   // one buffer after the other
};

// MostMessages messages of MessageSize pseudo-random bytes, laid out as asked.
class TMessages {
public:
    explicit TMessages(TLayout layout) {
        const std::size_t stride = MessageSize + (layout == TLayout::Contiguous ? 0 : 4096);
        memory_.reset(
            static_cast<std::uint8_t*>(std::aligned_alloc(4096, stride * MostMessages + 4096 * 2)));
        std::uint32_t x = 0x12345678;
        for (std::size_t i = 0; i < MostMessages; ++i) {
            std::uint8_t* message = memory_.get() + i * stride;
            if (layout == TLayout::Staggered) message += (i * 64) % 4096;
            for (std::size_t j = 0; j < MessageSize; ++j) {
                x = x * 1664525u + 1013904223u;
                message[j] = std::uint8_t(x >> 24);
            }
            pointers_.push_back(message);
            DigestStart(contexts_[i]);
            contextPointers_.push_back(&contexts_[i]);
        }
    }
    const std::uint8_t* const* data() const { return pointers_.data(); }
    TDigestContext* const* contexts() { return contextPointers_.data(); }

private:
    struct TFree {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], TFree> memory_;
    std::vector<const std::uint8_t*> pointers_;
    TDigestContext contexts_[MostMessages];
    std::vector<TDigestContext*> contextPointers_;
};

// Forces the kernel for the benchmark's life; the benchmark lets it go at its end.
bool UseKernel(benchmark::State& state, std::optional<TLaneKernel> kernel) {
    if (ForceLaneKernel(kernel)) return true;
    state.SkipWithError("this processor cannot run the kernel");
    return false;
}

// DigestFeedLanes over state.range(0) messages of 64 KiB each, all in flight together.
// With no kernel forced, DigestFeedLanes picks one by the count, as in the program.
void InFlight(benchmark::State& state, std::optional<TLaneKernel> kernel) {
    if (!UseKernel(state, kernel)) return;
    const auto count = std::size_t(state.range(0));
    TMessages messages(TLayout::Staggered);
    for (auto _ : state) {
        DigestFeedLanes(messages.contexts(), messages.data(), count, Blocks);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * count * MessageSize));
    ForceLaneKernel(std::nullopt);
}

// The kernels below the public interface with their groups all full, range(0) groups woven
// together, so the widths in md5_lanes.cpp come from measurement.
void Groups(benchmark::State& state, TLaneKernel kernel) {
    if (!LaneKernelSupported(kernel)) {
        state.SkipWithError("this processor cannot run the kernel");
        return;
    }
    const auto groups = std::size_t(state.range(0));
    std::size_t lanes = md5_lanes::PortableLanes;
    auto compress = md5_lanes::CompressPortable;
#if defined(__x86_64__) || defined(__i386__)
    if (kernel == TLaneKernel::Avx2) {
        lanes = md5_lanes::Avx2Lanes;
        compress = md5_lanes::CompressAvx2;
    } else if (kernel == TLaneKernel::Avx512) {
        lanes = md5_lanes::Avx512Lanes;
        compress = md5_lanes::CompressAvx512;
    }
#endif
    const std::size_t count = groups * lanes;
    TMessages messages(TLayout::Staggered);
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
    TMessages messages(layout);
    for (auto _ : state) {
        DigestFeedLanes(messages.contexts(), messages.data(), Count, Blocks);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * Count * MessageSize));
}

// 32 messages of 64 KiB through the kernel, then the same 32 through OpenSSL's MD5 one after
// the other, in alternating order, each turn timed on its own, so that whatever else the
// machine does falls on both alike. Reports MB/s (10^6 bytes per second) of each and the ratio.
void SideBySide(benchmark::State& state, TLaneKernel kernel) {
    using Clock = std::chrono::steady_clock;
    constexpr std::size_t Count = 32;
    if (!UseKernel(state, kernel)) return;
    TMessages messages(TLayout::Staggered);
    std::vector<EVP_MD_CTX*> openssl(Count);
    for (auto& context : openssl) {
        context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    }
    Clock::duration oursTime{}, opensslTime{};
    const auto oursTurn = [&] {
        const auto start = Clock::now();
        DigestFeedLanes(messages.contexts(), messages.data(), Count, Blocks);
        benchmark::ClobberMemory();
        oursTime += Clock::now() - start;
    };
    const auto opensslTurn = [&] {
        const auto start = Clock::now();
        for (std::size_t i = 0; i < Count; ++i)
            EVP_DigestUpdate(openssl[i], messages.data()[i], MessageSize);
        benchmark::ClobberMemory();
        opensslTime += Clock::now() - start;
    };
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            oursTurn();
            opensslTurn();
        } else {
            opensslTurn();
            oursTurn();
        }
        oursFirst = !oursFirst;
    }
    const double megabytes = double(state.iterations()) * Count * MessageSize / 1e6;
    const double oursSeconds = std::chrono::duration<double>(oursTime).count();
    const double opensslSeconds = std::chrono::duration<double>(opensslTime).count();
    state.counters["ours_MBps"] = megabytes / oursSeconds;
    state.counters["openssl_MBps"] = megabytes / opensslSeconds;
    state.counters["ratio"] = opensslSeconds / oursSeconds;
    for (auto* context : openssl) EVP_MD_CTX_free(context);
    ForceLaneKernel(std::nullopt);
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
    for (int count : {1, 2, 3, 4, 8, 16, 32, 48, 64}) b->Arg(count);
}

}  // namespace

BENCHMARK_CAPTURE(SideBySide, scalar, TLaneKernel::Scalar);
BENCHMARK_CAPTURE(SideBySide, interleaved, TLaneKernel::Interleaved);
BENCHMARK_CAPTURE(SideBySide, avx2, TLaneKernel::Avx2);
BENCHMARK_CAPTURE(SideBySide, avx512, TLaneKernel::Avx512);

BENCHMARK_CAPTURE(InFlight, scalar, TLaneKernel::Scalar)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, interleaved, TLaneKernel::Interleaved)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, avx2, TLaneKernel::Avx2)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, avx512, TLaneKernel::Avx512)->Apply(InFlightCounts);
BENCHMARK_CAPTURE(InFlight, automatic, std::nullopt)->Apply(InFlightCounts);

BENCHMARK_CAPTURE(Groups, interleaved, TLaneKernel::Interleaved)
    ->DenseRange(1, md5_lanes::MaxGroups);
BENCHMARK_CAPTURE(Groups, avx2, TLaneKernel::Avx2)->DenseRange(1, md5_lanes::MaxGroups);
BENCHMARK_CAPTURE(Groups, avx512, TLaneKernel::Avx512)->DenseRange(1, md5_lanes::MaxGroups);

BENCHMARK_CAPTURE(Layout, staggered, TLayout::Staggered);
BENCHMARK_CAPTURE(Layout, page_aligned, TLayout::PageAligned);
BENCHMARK_CAPTURE(Layout, contiguous, TLayout::Contiguous);

BENCHMARK_MAIN();
