// What the engine benchmarks share: pseudo-random sample data, many cached messages for the
// lanes, two contenders timed in alternating turns, and the clock estimate that turns bytes per
// second into cycles per byte.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

// The same bytes in every run: a linear congruential generator's high bytes.
class TSampleBytes {
public:
    std::uint8_t Next() {
        x_ = x_ * 1664525u + 1013904223u;
        return std::uint8_t(x_ >> 24);
    }

private:
    std::uint32_t x_ = 0x12345678;
};

inline std::vector<std::uint8_t> SampleBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    TSampleBytes sample;
    for (auto& byte : bytes) byte = sample.Next();
    return bytes;
}

// The processor time of the calling thread: on a machine shared with other work, the time the
// thread waits for a core counts for neither contender, so figures stay per core.
struct TThreadClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<TThreadClock>;
    static constexpr bool is_steady = true;
    static time_point now() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return time_point(std::chrono::seconds(now.tv_sec) + duration(now.tv_nsec));
    }
};

// Two contenders timed in alternating turns, each turn on its own clock. Whatever else the
// machine is doing falls on both almost equally, so their ratio holds far steadier than that of
// two benchmarks run one after the other. Which one goes first alternates, because the one
// after the switch was seen to lose about 1 %. Reports MB/s (10^6 bytes per second) of each and
// their ratio. Contenders that run processes of their own, or threads, are timed by the wall
// clock instead (Clock = std::chrono::steady_clock): the calling thread's clock sees none of it.
template <class Clock = TThreadClock, class Ours, class Theirs>
void TakeTurns(benchmark::State& state, double bytesPerTurn, Ours ours, Theirs theirs) {
    typename Clock::duration oursTime{}, theirTime{};
    const auto timed = [](auto& turn, typename Clock::duration& total) {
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

// Many messages of 64 KiB (the run's read size) in 64-byte blocks, for the lanes.
inline constexpr std::size_t MessageSize = 64 * 1024;
inline constexpr std::size_t Blocks = MessageSize / 64;
inline constexpr std::size_t MostMessages = 64;

enum class TLayout {
    Staggered,    // buffer i starts i cache lines past a page boundary
    PageAligned,  // every buffer on a page boundary, like separate large allocations
    Contiguous,   // one buffer after the other
};

// MostMessages messages of MessageSize sample bytes, laid out as asked, each with a context
// started by Start.
template <class Context, void (*Start)(Context&)>
class TMessages {
public:
    explicit TMessages(TLayout layout = TLayout::Staggered) {
        const std::size_t stride = MessageSize + (layout == TLayout::Contiguous ? 0 : 4096);
        memory_.reset(
            static_cast<std::uint8_t*>(std::aligned_alloc(4096, stride * MostMessages + 4096 * 2)));
        TSampleBytes sample;
        for (std::size_t i = 0; i < MostMessages; ++i) {
            std::uint8_t* message = memory_.get() + i * stride;
            if (layout == TLayout::Staggered) message += (i * 64) % 4096;
            for (std::size_t j = 0; j < MessageSize; ++j) message[j] = sample.Next();
            pointers_.push_back(message);
            Start(contexts_[i]);
            contextPointers_.push_back(&contexts_[i]);
        }
    }
    const std::uint8_t* const* data() const { return pointers_.data(); }
    Context* const* contexts() { return contextPointers_.data(); }

private:
    struct TFree {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], TFree> memory_;
    std::vector<const std::uint8_t*> pointers_;
    Context contexts_[MostMessages];
    std::vector<Context*> contextPointers_;
};

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// A chain of dependent register additions retires one per core clock, so adds per second is
// the clock the other benchmarks ran at; it turns their bytes per second into cycles per byte.
inline void ClockCalibration(benchmark::State& state) {
    std::uint32_t x = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            asm volatile(".rept 64\n\taddl $1, %0\n\t.endr" : "+r"(x));
        }
    }
    benchmark::DoNotOptimize(x);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 64000);
}
// Registered here, so that every benchmark binary, one source file each, measures it.
BENCHMARK(ClockCalibration);
#endif
