// SHA-1, SHA-256 and SHA-512, and the one face over them and MD5: the standard's examples and
// NIST's long messages, agreement with OpenSSL over every length to 300 and random lengths to
// 1 MiB fed whole and in random pieces, each through the SHA instructions and the portable
// code; the wiped context and the text form; the lanes of each algorithm with messages that
// leave at different times, each SHA-256 lane kernel forced and chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "FeedInPieces.h"
#include "HexText.h"
#include "any_digest.h"
#include "sha256_lanes.h"
#include "sha256_lanes_kernels.h"
#include "sha_kernels.h"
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

const char* AlgorithmName(TAlgorithm algorithm) {
    switch (algorithm) {
        case TAlgorithm::Md5: return "md5";
        case TAlgorithm::Sha1: return "sha1";
        case TAlgorithm::Sha256: return "sha256";
        case TAlgorithm::Sha512: return "sha512";
    }
    return "?";
}

std::string DigestInPieces(TAlgorithm algorithm, const std::uint8_t* message, std::size_t size,
                           const std::vector<std::size_t>& pieceSizes) {
    TAnyContext context;
    AnyDigestStart(context, algorithm);
    FeedInPieces(message, size, pieceSizes, [&](const std::uint8_t* piece, std::size_t length) {
        AnyDigestFeed(context, piece, length);
    });
    TAnyDigest digest;
    AnyDigestFinish(digest, context);
    EXPECT_EQ(digest.algorithm, algorithm);
    return AnyDigestToText(digest);
}

std::string DigestWhole(TAlgorithm algorithm, const std::uint8_t* message, std::size_t size) {
    return DigestInPieces(algorithm, message, size, {size});
}

// OpenSSL's digest; on Windows, with no OpenSSL, the portable code's, itself held to the known
// digests below.
std::string ExpectedDigest(TAlgorithm algorithm, const std::uint8_t* message, std::size_t size) {
#ifndef CHECKMD5_NO_OPENSSL
    const EVP_MD* reference[] = {EVP_md5(), EVP_sha1(), EVP_sha256(), EVP_sha512()};
    return ReferenceDigestOf(message, size, reference[int(algorithm)]);
#else
    const TShaKernel before = ShaKernelInUse();
    const TSha512Kernel before512 = Sha512KernelInUse();
    ForceShaKernel(TShaKernel::Portable);
    ForceSha512Kernel(TSha512Kernel::Portable);
    const std::string digest = DigestWhole(algorithm, message, size);
    ForceShaKernel(before);
    ForceSha512Kernel(before512);
    return digest;
#endif
}

// An algorithm with one of its kernels forced, or none: the fastest, as the program runs.
struct TEnginePath {
    TAlgorithm algorithm;
    std::optional<TShaKernel> kernel;
    std::optional<TSha512Kernel> sha512Kernel = std::nullopt;
};

std::string PathName(const TEnginePath& path) {
    return std::string(AlgorithmName(path.algorithm)) + "_" +
           (path.kernel         ? ShaKernelName(*path.kernel)
            : path.sha512Kernel ? Sha512KernelName(*path.sha512Kernel)
                                : "automatic");
}

void PrintTo(const TEnginePath& path, std::ostream* out) { *out << PathName(path); }

const TEnginePath EnginePaths[] = {
    {TAlgorithm::Sha1, TShaKernel::Portable},
    {TAlgorithm::Sha1, TShaKernel::ShaInstructions},
    {TAlgorithm::Sha1, std::nullopt},
    {TAlgorithm::Sha256, TShaKernel::Portable},
    {TAlgorithm::Sha256, TShaKernel::ShaInstructions},
    {TAlgorithm::Sha256, std::nullopt},
    {TAlgorithm::Sha512, std::nullopt, TSha512Kernel::Portable},
    {TAlgorithm::Sha512, std::nullopt, TSha512Kernel::Avx2},
    {TAlgorithm::Sha512, std::nullopt},
    {TAlgorithm::Md5, std::nullopt},
};

class EachPath : public testing::TestWithParam<TEnginePath> {
protected:
    void SetUp() override {
        if (!ForceShaKernel(GetParam().kernel) || !ForceSha512Kernel(GetParam().sha512Kernel))
            GTEST_SKIP() << "this processor cannot run " << PathName(GetParam());
    }
    void TearDown() override {
        ForceShaKernel(std::nullopt);
        ForceSha512Kernel(std::nullopt);
    }
};

struct TKnownDigest {
    TAlgorithm algorithm;
    std::string message;
    const char* digest;
};

const std::string Abc = "abc";
// 448 and 896 bits: one block's worth, the second across two.
const std::string Bits448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string Bits896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
    "qrsmnopqrstnopqrstu";
const std::string MillionA(1000000, 'a');

// The standard's examples and NIST's million a; MD5's from RFC 1321.
const std::vector<TKnownDigest>& KnownDigests() {
    static const std::vector<TKnownDigest> digests = {
        {TAlgorithm::Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {TAlgorithm::Sha1, Abc, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {TAlgorithm::Sha1, Bits448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {TAlgorithm::Sha1, Bits896, "a49b2446a02c645bf419f995b67091253a04a259"},
        {TAlgorithm::Sha1, MillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {TAlgorithm::Sha256, "",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {TAlgorithm::Sha256, Abc,
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {TAlgorithm::Sha256, Bits448,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {TAlgorithm::Sha256, Bits896,
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {TAlgorithm::Sha256, MillionA,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {TAlgorithm::Sha512, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {TAlgorithm::Sha512, Abc,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {TAlgorithm::Sha512, Bits448,
         "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c335"
         "96fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
        {TAlgorithm::Sha512, Bits896,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {TAlgorithm::Sha512, MillionA,
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
         "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
        {TAlgorithm::Md5, Abc, "900150983cd24fb0d6963f7d28e17f72"},
        {TAlgorithm::Md5, MillionA, "7707d6ae4e027c70eea2a935c2296f21"},
    };
    return digests;
}

// Every known digest of the algorithm, whole and in pieces, from 0 to 3 bytes past an aligned
// address, so that whole blocks are also compressed from addresses that are not word aligned.
TEST_P(EachPath, KnownDigests) {
    const std::vector<std::vector<std::size_t>> cuts = {
        {1}, {3, 0, 5}, {63}, {64}, {65, 0}, {55, 1, 8}, {127, 2}, {0, 4096}, {1, 128, 13, 200000},
    };
    for (const TKnownDigest& known : KnownDigests()) {
        if (known.algorithm != GetParam().algorithm) continue;
        const std::size_t size = known.message.size();
        AtEachMisalignment(known.message, [&](const std::uint8_t* message, std::size_t offset) {
            EXPECT_EQ(DigestWhole(known.algorithm, message, size), known.digest)
                << size << " bytes from offset " << offset;
            for (const auto& pieces : cuts) {
                EXPECT_EQ(DigestInPieces(known.algorithm, message, size, pieces), known.digest)
                    << size << " bytes from offset " << offset << ", first piece " << pieces[0];
            }
        });
    }
}

// Every length to 300 (all the block and padding edges of both block sizes) and random lengths
// to 1 MiB, each fed whole and in random pieces, empty ones with a null pointer among them.
TEST_P(EachPath, EveryLengthWholeAndInRandomPieces) {
    const TAlgorithm algorithm = GetParam().algorithm;
    std::mt19937 random(20240917);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (int i = 0; i < 20; ++i) lengths.push_back(random() % ((1 << 20) + 1));
    for (std::size_t size : lengths) {
        const Bytes message = RandomBytes(size, random);
        const std::string expected = ExpectedDigest(algorithm, message.data(), size);
        ASSERT_EQ(DigestWhole(algorithm, message.data(), size), expected) << "length " << size;
        std::vector<std::size_t> pieces(5);
        for (auto& piece : pieces) piece = random() % (random() % 4 == 0 ? 70000 : 200);
        ASSERT_EQ(DigestInPieces(algorithm, message.data(), size, pieces), expected)
            << "length " << size << " in pieces of " << pieces[0] << ", " << pieces[1] << "...";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EachPath, testing::ValuesIn(EnginePaths),
                         [](const auto& info) { return PathName(info.param); });

// Each engine through its own functions: the context holds the message's tail and chaining
// value, and nothing of either may remain after the digest is out; the text is lower-case
// hexadecimal, high nibble first, for every byte value.
template <class Context, class Digest, class Start, class Feed, class Finish, class ToText>
void CheckOwnFunctions(const char* name, Start start, Feed feed, Finish finish, ToText toText) {
    std::mt19937 random(5);
    const Bytes message = RandomBytes(300, random);
    for (std::size_t size : {0, 3, 55, 64, 100, 111, 112, 128, 300}) {
        Context context;
        std::memset(&context, 0xa5, sizeof context);
        start(context);
        feed(context, message.data(), size);
        Digest digest;
        finish(digest, context);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&context);
        for (std::size_t i = 0; i < sizeof context; ++i)
            ASSERT_EQ(bytes[i], 0) << name << ": byte " << i << " after " << size << " bytes";
    }
    for (int first = 0; first < 256; first += int(std::tuple_size_v<Digest>)) {
        Digest digest;
        for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = std::uint8_t(first + i);
        EXPECT_EQ(toText(digest), ToHex(digest.data(), digest.size())) << name;
    }
}

TEST(OwnFunctions, FinishWipesTheContextAndTextIsLowerCaseHex) {
    CheckOwnFunctions<TSha1Context, TSha1Digest>("sha1", Sha1Start, Sha1Feed, Sha1Finish,
                                                 Sha1ToText);
    CheckOwnFunctions<TSha256Context, TSha256Digest>("sha256", Sha256Start, Sha256Feed,
                                                     Sha256Finish, Sha256ToText);
    CheckOwnFunctions<TSha512Context, TSha512Digest>("sha512", Sha512Start, Sha512Feed,
                                                     Sha512Finish, Sha512ToText);
    const auto anyStart = [](TAnyContext& context) { AnyDigestStart(context, TAlgorithm::Sha512); };
    const auto anyText = [](const std::array<std::uint8_t, 64>& bytes) {
        return AnyDigestToText(TAnyDigest{TAlgorithm::Sha512, bytes});
    };
    const auto anyFinish = [](std::array<std::uint8_t, 64>& bytes, TAnyContext& context) {
        TAnyDigest digest;
        AnyDigestFinish(digest, context);
        bytes = digest.bytes;
    };
    CheckOwnFunctions<TAnyContext, std::array<std::uint8_t, 64>>("any", anyStart, AnyDigestFeed,
                                                                 anyFinish, anyText);
}

// The lanes as the file-reading run drives them, for one algorithm with, for SHA-256, one lane
// kernel forced or none, and the SHA kernel forced or not.
struct TLanePath {
    const char* name;
    TAlgorithm algorithm;
    std::optional<TSha256LaneKernel> laneKernel;
    std::optional<TShaKernel> shaKernel;
};

void PrintTo(const TLanePath& path, std::ostream* out) { *out << path.name; }

const TLanePath LanePaths[] = {
    {"sha256_single", TAlgorithm::Sha256, TSha256LaneKernel::Single, std::nullopt},
    {"sha256_sha_streams", TAlgorithm::Sha256, TSha256LaneKernel::ShaStreams, std::nullopt},
    {"sha256_avx512", TAlgorithm::Sha256, TSha256LaneKernel::Avx512, std::nullopt},
    {"sha256_automatic", TAlgorithm::Sha256, std::nullopt, std::nullopt},
    {"sha256_automatic_portable", TAlgorithm::Sha256, std::nullopt, TShaKernel::Portable},
    {"sha1_automatic", TAlgorithm::Sha1, std::nullopt, std::nullopt},
    {"sha512_automatic", TAlgorithm::Sha512, std::nullopt, std::nullopt},
    {"md5_automatic", TAlgorithm::Md5, std::nullopt, std::nullopt},
};

class EachLanePath : public testing::TestWithParam<TLanePath> {
protected:
    void SetUp() override {
        if (!ForceShaKernel(GetParam().shaKernel) || !ForceSha256LaneKernel(GetParam().laneKernel))
            GTEST_SKIP() << "this processor cannot run " << GetParam().name;
    }
    void TearDown() override {
        ForceShaKernel(std::nullopt);
        ForceSha256LaneKernel(std::nullopt);
    }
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
        for (std::size_t extra : {0, 1, 55, 56, 63, 64, 111, 112, 127})
            lengths.push_back(blocks * 128 + extra);
    return lengths;
}

const std::vector<TBatch>& Batches() {
    static const std::vector<TBatch> batches = {
        {"EveryLengthTo300", Range(0, 300), 1},
        {"BlockEdges", BlockEdgeLengths(), 3},
        {"RandomTo1MiB", RandomLengths(37, 1 << 20, 7), 512},
        {"MixedSmallAndLarge", RandomLengths(70, 40000, 8), 7},
        {"OneMessage", {100000}, 16},
        {"TwoMessages", {5000, 70000}, 64},
        {"FiveMessages", RandomLengths(5, 300000, 9), 128},
        {"ThirtyTwo", RandomLengths(32, 200000, 10), 100},
    };
    return batches;
}

// Digests each batch the way the file-reading run does: a few blocks of some messages go
// through the single-stream feed first; then round by round, every message that still has
// chunkBlocks whole blocks is fed that much through the lanes, each from its own buffer,
// starting 0 to 6 bytes past an aligned address; a message with less left is finished alone.
TEST_P(EachLanePath, EveryLaneMatchesTheReference) {
    const TAlgorithm algorithm = GetParam().algorithm;
    const std::size_t block = BlockSize(algorithm);
    std::mt19937 random(2024);
    for (const TBatch& batch : Batches()) {
        const std::size_t count = batch.lengths.size();
        std::vector<Bytes> buffers(count);
        std::vector<TAnyContext> contexts(count);
        std::vector<std::size_t> fed(count);
        for (std::size_t i = 0; i < count; ++i) {
            buffers[i] = RandomBytes(batch.lengths[i] + i % 7, random);
            AnyDigestStart(contexts[i], algorithm);
            fed[i] = std::min(i % 3, batch.lengths[i] / block) * block;
            AnyDigestFeed(contexts[i], buffers[i].data() + i % 7, fed[i]);
        }
        const auto message = [&](std::size_t i) { return buffers[i].data() + i % 7; };
        std::vector<std::string> digests(count);
        const auto finish = [&](std::size_t i) {
            AnyDigestFeed(contexts[i], message(i) + fed[i], batch.lengths[i] - fed[i]);
            TAnyDigest digest;
            AnyDigestFinish(digest, contexts[i]);
            digests[i] = AnyDigestToText(digest);
        };
        std::vector<std::size_t> active(count);
        for (std::size_t i = 0; i < count; ++i) active[i] = i;
        const std::size_t chunk = batch.chunkBlocks * block;
        while (!active.empty()) {
            std::vector<std::size_t> still;
            for (std::size_t i : active) {
                if (batch.lengths[i] - fed[i] >= chunk) {
                    still.push_back(i);
                } else {
                    finish(i);
                }
            }
            std::vector<TAnyContext*> lanes;
            std::vector<const std::uint8_t*> data;
            for (std::size_t i : still) {
                lanes.push_back(&contexts[i]);
                data.push_back(message(i) + fed[i]);
                fed[i] += chunk;
            }
            AnyDigestFeedLanes(lanes.data(), data.data(), lanes.size(), batch.chunkBlocks);
            active = still;
        }
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(digests[i], ExpectedDigest(algorithm, message(i), batch.lengths[i]))
                << batch.name << ": message " << i << " of " << count << ", length "
                << batch.lengths[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lanes, EachLanePath, testing::ValuesIn(LanePaths),
                         [](const auto& info) { return std::string(info.param.name); });

#if defined(__x86_64__) || defined(__i386__)
// Below the public interface: each multi-message kernel with every number of messages it takes
// in one call, from random chaining values, against the portable compression.
struct TRawKernel {
    const char* name;
    TSha256LaneKernel kernel;
    void (*compress)(std::uint32_t* const[], const std::uint8_t* const[], std::size_t, std::size_t);
    std::size_t most;
};

void PrintTo(const TRawKernel& kernel, std::ostream* out) { *out << kernel.name; }

const TRawKernel RawKernels[] = {
    {"sha_streams", TSha256LaneKernel::ShaStreams, sha_kernels::Sha256CompressShaNiStreams,
     sha_kernels::ShaNiMaxStreams},
    {"avx512", TSha256LaneKernel::Avx512, sha256_lanes::CompressAvx512,
     std::size_t(sha256_lanes::MaxGroups) * sha256_lanes::Avx512Lanes},
};

class EachRawKernel : public testing::TestWithParam<TRawKernel> {};

TEST_P(EachRawKernel, EveryCountMatchesThePortableCompression) {
    const TRawKernel& kernel = GetParam();
    if (!Sha256LaneKernelSupported(kernel.kernel)) GTEST_SKIP() << "not on this processor";
    std::mt19937 random(31337);
    constexpr std::size_t Blocks = 3;
    for (std::size_t count = 1; count <= kernel.most; ++count) {
        std::vector<Bytes> data(count);
        std::vector<std::uint32_t> states(count * 8), expected(count * 8);
        std::vector<std::uint32_t*> statePointers(count);
        std::vector<const std::uint8_t*> dataPointers(count);
        for (std::size_t i = 0; i < count; ++i) {
            data[i] = RandomBytes(Blocks * 64, random);
            for (int j = 0; j < 8; ++j) states[i * 8 + j] = std::uint32_t(random());
            statePointers[i] = &states[i * 8];
            dataPointers[i] = data[i].data();
            std::copy_n(&states[i * 8], 8, &expected[i * 8]);
            sha_kernels::Sha256CompressPortable(&expected[i * 8], data[i].data(), Blocks);
        }
        kernel.compress(statePointers.data(), dataPointers.data(), count, Blocks);
        ASSERT_EQ(states, expected) << count << " messages";
    }
}

INSTANTIATE_TEST_SUITE_P(Sha256, EachRawKernel, testing::ValuesIn(RawKernels),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
