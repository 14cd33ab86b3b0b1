// What the lanes of MD5 and SHA-256 share above their kernels: a kernel's description, and the
// messages shared out over its passes. Included by the engines' plain source files only, with
// internal linkage like everything in the lanes' objects (see sha256_lanes_rounds.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace lane_passes {
namespace {

// Compresses `blocks` blocks into each of `count` messages, 1 <= count <= lanes * groups;
// states[i] is message i's chaining value, data[i] its blocks.
using TCompress = void (*)(std::uint32_t* const states[], const std::uint8_t* const data[],
                           std::size_t count, std::size_t blocks);

struct TKernelInfo {
    const char* name;
    TCompress compress;
    std::size_t lanes;   // messages per group
    std::size_t groups;  // groups per pass, as many as measured fastest
};

// Compresses the messages' chaining values in passes of whole groups of the kernel, shared out
// evenly: 80 messages in groups of 16, 4 at most per pass, go as 48 and 32, not as 64 and a
// lone group of 16, which would run at half the pace; 6 messages through four woven streams go
// as 3 and 3, not as 4 and 2. MostPerPass bounds lanes * groups of every kernel.
template <std::size_t MostPerPass, class Context>
void CompressInPasses(const TKernelInfo& kernel, Context* const contexts[],
                      const std::uint8_t* const data[], std::size_t count, std::size_t blocks) {
    if (count == 0) return;
    const std::size_t groups = (count + kernel.lanes - 1) / kernel.lanes;
    const std::size_t passes = (groups + kernel.groups - 1) / kernel.groups;
    std::uint32_t* states[MostPerPass];
    std::size_t first = 0;
    for (std::size_t pass = 0; pass < passes; ++pass) {
        const std::size_t passGroups = groups / passes + (pass < groups % passes ? 1 : 0);
        const std::size_t n = std::min(passGroups * kernel.lanes, count - first);
        for (std::size_t i = 0; i < n; ++i) states[i] = contexts[first + i]->state;
        kernel.compress(states, data + first, n, blocks);
        first += n;
    }
}

}  // namespace
}  // namespace lane_passes
