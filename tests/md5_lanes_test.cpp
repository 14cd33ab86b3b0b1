// The multi-lane engine: every kernel the processor can run, on every lane, against a digest
// made without it (OpenSSL's, or on Windows the single-stream engine's), with messages that
// leave the lanes at different times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "md5.h"
#include "md5_lanes.h"
#include "md5_lanes_kernels.h"
#ifndef CHECKMD5_NO_OPENSSL  // a cross build for Windows has no OpenSSL to compare with
#include "ReferenceDigest.h"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t size, std::mt19937& random) {
    Bytes bytes(size);
    for (auto& byte : bytes) byte = std::uint8_t(random());
    return bytes;
}

std::string ExpectedDigest(const std::uint8_t* message, std::size_t size) {
#ifndef CHECKMD5_NO_OPENSSL
    return ReferenceDigestOf(message, size);
#else
    TMd5Context context;
    Md5Start(context);
    for (std::size_t at = 0; at < size; at += 1 << 20)
        Md5Feed(context, message + at, std::uint32_t(std::min<std::size_t>(1 << 20, size - at)));
    TMd5Digest digest;
    Md5Finish(digest, context);
    return Md5ToText(digest);
#endif
}

// Each kernel forced, and none: chosen by the number of messages, as the program runs.
const std::optional<TMd5LaneKernel> AllKernels[] = {
    TMd5LaneKernel::Scalar, TMd5LaneKernel::Interleaved, TMd5LaneKernel::Avx2,
    TMd5LaneKernel::Avx512, std::nullopt};

std::string KernelName(std::optional<TMd5LaneKernel> kernel) {
    return kernel ? Md5LaneKernelName(*kernel) : "automatic";
}

class EachKernel : public testing::TestWithParam<std::optional<TMd5LaneKernel>> {
protected:
    void SetUp() override {
        if (!ForceMd5LaneKernel(GetParam()))
            GTEST_SKIP() << "this processor cannot run " << KernelName(GetParam());
    }
    void TearDown() override { ForceMd5LaneKernel(std::nullopt); }
};

struct TBatch {
    const char* name;
    std::vector<std::size_t> lengths;
    std::size_t chunkBlocks;  // blocks fed per round to every lane that still has that many
};

std::vector<std::size_t> Range(std::size_t first, std::size_t last) {
    std::vector<std::size_t> lengths;
    for (std::size_t n = first; n <= last; ++n) lengths.push_back(n);
    return lengths;
}

std::vector<std::size_t> RandomLengths(std::size_t count, std::size_t max, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::size_t> lengths(count);
    for (auto& length : lengths) length = random() % (max + 1);
    return lengths;
}

std::vector<std::size_t> BlockEdgeLengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t blocks = 0; blocks <= 40; ++blocks)
        for (std::size_t extra : {0, 1, 55, 56, 63}) lengths.push_back(blocks * 64 + extra);
    return lengths;
}

const std::vector<TBatch>& Batches() {
    static const std::vector<TBatch> batches = {
        {"EveryLengthTo300", Range(0, 300), 1},
        {"BlockEdges", BlockEdgeLengths(), 3},
        {"RandomTo1MiB", RandomLengths(37, 1 << 20, 7), 1024},
        {"MixedSmallAndLarge", RandomLengths(70, 40000, 8), 7},
        {"OneMessage", {100000}, 16},
        {"TwoMessages", {5000, 70000}, 64},
        {"FiveMessages", RandomLengths(5, 300000, 9), 256},
    };
    return batches;
}

// Digests the batch the way the file-reading run does: a few blocks of some messages go
// through the single-stream engine first; then round by round, every message that still has
// chunkBlocks whole blocks is fed that much through the lanes, each from its own buffer,
// starting 0 to 6 bytes past an aligned address; a message with less left is finished alone.
TEST_P(EachKernel, EveryLaneMatchesTheReference) {
    std::mt19937 random(2024);
    for (const TBatch& batch : Batches()) {
        const std::size_t count = batch.lengths.size();
        std::vector<Bytes> buffers(count);
        std::vector<TMd5Context> contexts(count);
        std::vector<std::size_t> fed(count);
        for (std::size_t i = 0; i < count; ++i) {
            buffers[i] = RandomBytes(batch.lengths[i] + i % 7, random);
            Md5Start(contexts[i]);
            fed[i] = std::min(i % 3, batch.lengths[i] / 64) * 64;
            Md5Feed(contexts[i], buffers[i].data() + i % 7, std::uint32_t(fed[i]));
        }
        const auto message = [&](std::size_t i) { return buffers[i].data() + i % 7; };
        std::vector<std::string> digests(count);
        const auto finish = [&](std::size_t i) {
            Md5Feed(contexts[i], message(i) + fed[i], std::uint32_t(batch.lengths[i] - fed[i]));
            TMd5Digest digest;
            Md5Finish(digest, contexts[i]);
            digests[i] = Md5ToText(digest);
        };
        std::vector<std::size_t> active(count);
        for (std::size_t i = 0; i < count; ++i) active[i] = i;
        const std::size_t chunk = batch.chunkBlocks * 64;
        while (!active.empty()) {
            std::vector<std::size_t> still;
            for (std::size_t i : active) {
                if (batch.lengths[i] - fed[i] >= chunk) {
                    still.push_back(i);
                } else {
                    finish(i);
                }
            }
            std::vector<TMd5Context*> lanes;
            std::vector<const std::uint8_t*> data;
            for (std::size_t i : still) {
                lanes.push_back(&contexts[i]);
                data.push_back(message(i) + fed[i]);
                fed[i] += chunk;
            }
            Md5FeedLanes(lanes.data(), data.data(), lanes.size(), batch.chunkBlocks);
            active = still;
        }
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(digests[i], ExpectedDigest(message(i), batch.lengths[i]))
                << batch.name << ": message " << i << " of " << count << ", length "
                << batch.lengths[i];
        }
    }
}

// The bit count is kept across lanes as the single-stream engine keeps it, carrying into the
// high word: contexts set just short of a wrap must end with the same count and digest.
TEST_P(EachKernel, BitCountCarriesLikeTheSingleStream) {
    std::mt19937 random(77);
    const Bytes data = RandomBytes(64 * 5, random);
    const std::uint32_t lows[] = {0xfffffe00, 0xfffff600, 0x80000000, 0};
    const std::uint32_t highs[] = {0, 7, 0xffffffff, 3};
    TMd5Context lanes[4], single[4];
    TMd5Context* pointers[4];
    const std::uint8_t* sources[4];
    for (int i = 0; i < 4; ++i) {
        Md5Start(lanes[i]);
        lanes[i].count[0] = lows[i];
        lanes[i].count[1] = highs[i];
        single[i] = lanes[i];
        Md5Feed(single[i], data.data(), std::uint32_t(data.size()));
        pointers[i] = &lanes[i];
        sources[i] = data.data();
    }
    Md5FeedLanes(pointers, sources, 4, 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lanes[i].count[0], single[i].count[0]) << i;
        EXPECT_EQ(lanes[i].count[1], single[i].count[1]) << i;
        TMd5Digest fromLanes, fromSingle;
        Md5Finish(fromLanes, lanes[i]);
        Md5Finish(fromSingle, single[i]);
        EXPECT_EQ(fromLanes, fromSingle) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lanes, EachKernel, testing::ValuesIn(AllKernels),
                         [](const auto& info) { return KernelName(info.param); });

// Below the public interface: each kernel at every group count it has, with every number of
// lanes filled, from random chaining values, against the single-stream compression.
struct TRawKernel {
    const char* name;
    TMd5LaneKernel kernel;
    void (*compress)(std::uint32_t* const[], const std::uint8_t* const[], std::size_t, std::size_t);
    std::size_t lanes;
};

const TRawKernel RawKernels[] = {
    {"portable", TMd5LaneKernel::Interleaved, md5_lanes::CompressPortable,
     md5_lanes::PortableLanes},
#if defined(__x86_64__) || defined(__i386__)
    {"avx2", TMd5LaneKernel::Avx2, md5_lanes::CompressAvx2, md5_lanes::Avx2Lanes},
    {"avx512", TMd5LaneKernel::Avx512, md5_lanes::CompressAvx512, md5_lanes::Avx512Lanes},
#endif
};

void PrintTo(const TRawKernel& kernel, std::ostream* out) { *out << kernel.name; }

class EachRawKernel : public testing::TestWithParam<TRawKernel> {};

TEST_P(EachRawKernel, EveryCountUpToAllGroupsFull) {
    const TRawKernel& kernel = GetParam();
    if (!Md5LaneKernelSupported(kernel.kernel)) GTEST_SKIP() << "not on this processor";
    std::mt19937 random(31337);
    constexpr std::size_t Blocks = 3;
    const std::size_t most = kernel.lanes * md5_lanes::MaxGroups;
    for (std::size_t count = 1; count <= most; ++count) {
        std::vector<Bytes> data(count);
        std::vector<std::uint32_t> states(count * 4), expected(count * 4);
        std::vector<std::uint32_t*> statePointers(count);
        std::vector<const std::uint8_t*> dataPointers(count);
        for (std::size_t i = 0; i < count; ++i) {
            data[i] = RandomBytes(Blocks * 64, random);
            for (int j = 0; j < 4; ++j) states[i * 4 + j] = std::uint32_t(random());
            statePointers[i] = &states[i * 4];
            dataPointers[i] = data[i].data();
            std::copy_n(&states[i * 4], 4, &expected[i * 4]);
            Md5CompressBlocks(&expected[i * 4], data[i].data(), Blocks);
        }
        kernel.compress(statePointers.data(), dataPointers.data(), count, Blocks);
        ASSERT_EQ(states, expected) << count << " messages";
    }
}

INSTANTIATE_TEST_SUITE_P(Lanes, EachRawKernel, testing::ValuesIn(RawKernels),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
