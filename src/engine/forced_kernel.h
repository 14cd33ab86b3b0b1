// A kernel that tests and benchmarks may force over the one the processor's features pick, for
// every thread at once. Included by the engines' plain source files only, with internal linkage
// like everything in the lanes' objects (see sha256_lanes_rounds.h).
#pragma once

#include <atomic>
#include <optional>

namespace {

template <class Kernel>
class TForcedKernel {
public:
    std::optional<Kernel> Get() const {
        const int forced = forced_.load(std::memory_order_relaxed);
        if (forced == NotForced) return std::nullopt;
        return Kernel(forced);
    }

    // Forces the kernel from now on, or with std::nullopt none. Returns false, changing nothing,
    // when supported(kernel) says the processor cannot run it.
    bool Force(std::optional<Kernel> kernel, bool (*supported)(Kernel)) {
        if (kernel && !supported(*kernel)) return false;
        forced_.store(kernel ? int(*kernel) : NotForced, std::memory_order_relaxed);
        return true;
    }

private:
    static constexpr int NotForced = -1;
    std::atomic<int> forced_{NotForced};
};

}  // namespace
