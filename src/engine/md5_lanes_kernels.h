// The kernels behind Md5FeedLanes, each in a source file of its own compiled for its own
// instruction set. Each compresses `blocks` blocks into `count` messages, 1 <= count <=
// MaxGroups * lanes, using as many groups of lanes as the count needs; states[i] is message
// i's chaining value, data[i] its blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace md5_lanes {

// Enough groups in one kernel to find the best number by measuring; the chosen widths are in
// md5_lanes.cpp.
inline constexpr int MaxGroups = 4;

inline constexpr std::size_t PortableLanes = 1;
void CompressPortable(std::uint32_t* const states[], const std::uint8_t* const data[],
                      std::size_t count, std::size_t blocks);

#if defined(__x86_64__) || defined(__i386__)
inline constexpr std::size_t Avx2Lanes = 8;
void CompressAvx2(std::uint32_t* const states[], const std::uint8_t* const data[],
                  std::size_t count, std::size_t blocks);

inline constexpr std::size_t Avx512Lanes = 16;
void CompressAvx512(std::uint32_t* const states[], const std::uint8_t* const data[],
                    std::size_t count, std::size_t blocks);
#endif

}  // namespace md5_lanes
