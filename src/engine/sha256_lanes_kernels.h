// The kernels behind Sha256FeedLanes, each in a source file of its own compiled for its own
// instruction set. Each compresses `blocks` blocks into `count` messages, 1 <= count <=
// MaxGroups * lanes, using as many groups of lanes as the count needs; states[i] is message
// i's chaining value, data[i] its blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sha256_lanes {

// Two groups were measured fastest (bench/sha_bench.sh groups); a third only spills.
inline constexpr int MaxGroups = 2;

#if defined(__x86_64__) || defined(__i386__)
inline constexpr std::size_t Avx512Lanes = 16;
void CompressAvx512(std::uint32_t* const states[], const std::uint8_t* const data[],
                    std::size_t count, std::size_t blocks);
#endif

}  // namespace sha256_lanes
