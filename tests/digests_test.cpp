// The engines beyond MD5 and the SHA-1/SHA-2 family, in one table: each algorithm through each
// of its code paths, forced, against its reference (OpenSSL's digest or the reference tool run
// once over every message) over every length to 300, the block edges of every algorithm and
// random lengths to 1 MiB, each fed whole, in random pieces and split at every point; and every
// path to the known digests. In a build without the references (Windows), the portable path,
// itself held to the known digests, stands in for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FeedInPieces.h"
#include "ScratchDir.h"
#include "blake2b.h"
#include "blake3.h"
#include "crc32.h"
#include "sha256.h"
#include "sha3.h"
#include "sha512.h"
#include "sha_kernel.h"
#include "sm3.h"
#include "xxh3.h"
#include "xxh64.h"
#ifndef CHECKMD5_NO_OPENSSL  // a cross build for Windows has neither OpenSSL nor the tools
#include "ReferenceDigest.h"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;
using TPieces = std::vector<std::size_t>;

// The digest's text of the message fed in pieces (see FeedInPieces).
template <class Context, class Digest, auto Start, auto Feed, auto Finish, auto ToText>
std::string InPieces(const std::uint8_t* message, std::size_t size, const TPieces& pieces) {
    Context context;
    Start(context);
    FeedInPieces(message, size, pieces, [&](const std::uint8_t* piece, std::size_t length) {
        Feed(context, piece, length);
    });
    Digest digest;
    Finish(digest, context);
    return ToText(digest);
}

// Four threads, more than the test machines have cores, so that the split is exercised
// everywhere and at more than one depth.
void FeedOnFourThreads(TBlake3Context& context, const void* data, std::size_t length) {
    Blake3FeedOnThreads(context, data, length, 4);
}

// As the run feeds a big file with a core to spare: pieces of 128 KiB (whole subtrees where the
// file's bytes before them are whole pieces too) on two threads.
void FeedAsTheRun(TBlake3Context& context, const void* data, std::size_t length) {
    constexpr std::size_t RunPiece = 128 * 1024;
    FeedInPieces(static_cast<const std::uint8_t*>(data), length, {RunPiece},
                 [&](const std::uint8_t* piece, std::size_t size) {
                     Blake3FeedOnThreads(context, piece, size, 2);
                 });
}

// As the run feeds a big file alone, in pieces whose parts each thread brings itself: pieces
// of 256 KiB (whole subtrees where the bytes before them are whole pieces too, brought half by a
// helper and half here), on four threads. Each piece's buffer starts out as other bytes, so that
// any part hashed before it is brought shows.
void FeedFilling(TBlake3Context& context, const void* data, std::size_t length) {
    constexpr std::size_t Piece = 256 * 1024;
    static std::vector<std::uint8_t> buffer(Piece);
    FeedInPieces(static_cast<const std::uint8_t*>(data), length, {Piece},
                 [&](const std::uint8_t* piece, std::size_t size) {
                     std::fill_n(buffer.begin(), size, 0xa5);
                     Blake3FeedFilling(context, buffer.data(), size, 4,
                                       [&](std::uint8_t* at, std::size_t part) {
                                           std::copy_n(piece + (at - buffer.data()), part, at);
                                       });
                 });
}

template <std::size_t Bits>
void Blake2bStartBits(TBlake2bContext& context) {
    Blake2bStart(context, Bits / 8);
}

using TDigestInPieces = std::string (*)(const std::uint8_t*, std::size_t, const TPieces&);

struct TAlgorithm {
    const char* name;
    TDigestInPieces digest;
    // The reference: a tool's command that prints each named file's digest as a word of hex
    // digits on a line of its own, or OpenSSL's digest of that name.
    const char* tool;
    const char* openssl;
};

const TAlgorithm Algorithms[] = {
    {"crc32",
     InPieces<TCrc32Context, TCrc32Digest, Crc32Start, Crc32Feed, Crc32Finish, Crc32ToText>,
     "rhash --printf=%c\\\\n", nullptr},
    {"blake3",
     InPieces<TBlake3Context, TBlake3Digest, Blake3Start, Blake3Feed, Blake3Finish, Blake3ToText>,
     "b3sum --no-names", nullptr},
    {"blake3_threads",
     InPieces<TBlake3Context, TBlake3Digest, Blake3Start, FeedOnFourThreads, Blake3Finish,
              Blake3ToText>,
     "b3sum --no-names", nullptr},
    {"blake3_as_the_run",
     InPieces<TBlake3Context, TBlake3Digest, Blake3Start, FeedAsTheRun, Blake3Finish, Blake3ToText>,
     "b3sum --no-names", nullptr},
    {"blake3_filling",
     InPieces<TBlake3Context, TBlake3Digest, Blake3Start, FeedFilling, Blake3Finish, Blake3ToText>,
     "b3sum --no-names", nullptr},
    {"blake2b",
     InPieces<TBlake2bContext, TBlake2bDigest, Blake2bStartBits<512>, Blake2bFeed, Blake2bFinish,
              Blake2bToText>,
     "b2sum", nullptr},
    {"blake2b_256",
     InPieces<TBlake2bContext, TBlake2bDigest, Blake2bStartBits<256>, Blake2bFeed, Blake2bFinish,
              Blake2bToText>,
     "b2sum -l 256", nullptr},
    {"blake2b_384",
     InPieces<TBlake2bContext, TBlake2bDigest, Blake2bStartBits<384>, Blake2bFeed, Blake2bFinish,
              Blake2bToText>,
     "cksum -a blake2b -l 384 --untagged", nullptr},
    {"blake2b_160",
     InPieces<TBlake2bContext, TBlake2bDigest, Blake2bStartBits<160>, Blake2bFeed, Blake2bFinish,
              Blake2bToText>,
     "b2sum -l 160", nullptr},
    {"blake2b_8",
     InPieces<TBlake2bContext, TBlake2bDigest, Blake2bStartBits<8>, Blake2bFeed, Blake2bFinish,
              Blake2bToText>,
     "b2sum -l 8", nullptr},
    {"xxh64",
     InPieces<TXxh64Context, TXxh64Digest, Xxh64Start, Xxh64Feed, Xxh64Finish, Xxh64ToText>,
     "xxhsum -H1", nullptr},
    {"xxh3", InPieces<TXxh3Context, TXxh3Digest, Xxh3Start, Xxh3Feed, Xxh3Finish, Xxh3ToText>,
     "xxhsum -H3", nullptr},
    {"xxh128",
     InPieces<TXxh3Context, TXxh128Digest, Xxh128Start, Xxh3Feed, Xxh128Finish, Xxh128ToText>,
     "xxhsum -H2", nullptr},
    {"sha3_256",
     InPieces<TSha3Context, TSha3_256Digest, Sha3_256Start, Sha3Feed, Sha3_256Finish,
              Sha3_256ToText>,
     nullptr, "SHA3-256"},
    {"sha3_512",
     InPieces<TSha3Context, TSha3_512Digest, Sha3_512Start, Sha3Feed, Sha3_512Finish,
              Sha3_512ToText>,
     nullptr, "SHA3-512"},
    {"sm3", InPieces<TSm3Context, TSm3Digest, Sm3Start, Sm3Feed, Sm3Finish, Sm3ToText>, nullptr,
     "SM3"},
    {"sha224",
     InPieces<TSha256Context, TSha224Digest, Sha224Start, Sha256Feed, Sha224Finish, Sha224ToText>,
     nullptr, "SHA224"},
    {"sha384",
     InPieces<TSha512Context, TSha384Digest, Sha384Start, Sha512Feed, Sha384Finish, Sha384ToText>,
     nullptr, "SHA384"},
};

const TAlgorithm& AlgorithmNamed(const std::string& name) {
    for (const TAlgorithm& algorithm : Algorithms)
        if (name == algorithm.name) return algorithm;
    ADD_FAILURE() << "no algorithm " << name;
    return Algorithms[0];
}

// One code path of an algorithm: force() makes every digest of the algorithm take it and says
// whether the processor can; release() lets the engine choose again. Each algorithm's first
// path is its portable code.
struct TPath {
    const char* algorithm;
    const char* name;
    bool (*force)();
    void (*release)();
};

template <auto Force, auto Kernel>
bool Forced() {
    return Force(Kernel);
}

template <auto Force>
void Released() {
    Force(std::nullopt);
}

bool Chosen() { return true; }
void Unchanged() {}

const TPath Paths[] = {
    {"crc32", "portable", Forced<ForceCrc32Kernel, TCrc32Kernel::Portable>,
     Released<ForceCrc32Kernel>},
    {"crc32", "pclmul", Forced<ForceCrc32Kernel, TCrc32Kernel::Pclmul>, Released<ForceCrc32Kernel>},
    {"crc32", "avx512", Forced<ForceCrc32Kernel, TCrc32Kernel::Avx512>, Released<ForceCrc32Kernel>},
    {"crc32", "automatic", Chosen, Unchanged},
    {"blake3", "portable", Forced<ForceBlake3Kernel, TBlake3Kernel::Portable>,
     Released<ForceBlake3Kernel>},
    {"blake3", "sse2", Forced<ForceBlake3Kernel, TBlake3Kernel::Sse2>, Released<ForceBlake3Kernel>},
    {"blake3", "sse41", Forced<ForceBlake3Kernel, TBlake3Kernel::Sse41>,
     Released<ForceBlake3Kernel>},
    {"blake3", "avx2", Forced<ForceBlake3Kernel, TBlake3Kernel::Avx2>, Released<ForceBlake3Kernel>},
    {"blake3", "avx512", Forced<ForceBlake3Kernel, TBlake3Kernel::Avx512>,
     Released<ForceBlake3Kernel>},
    {"blake3", "automatic", Chosen, Unchanged},
    {"blake3_threads", "portable", Forced<ForceBlake3Kernel, TBlake3Kernel::Portable>,
     Released<ForceBlake3Kernel>},
    {"blake3_threads", "automatic", Chosen, Unchanged},
    {"blake3_as_the_run", "portable", Forced<ForceBlake3Kernel, TBlake3Kernel::Portable>,
     Released<ForceBlake3Kernel>},
    {"blake3_as_the_run", "automatic", Chosen, Unchanged},
    {"blake3_filling", "portable", Forced<ForceBlake3Kernel, TBlake3Kernel::Portable>,
     Released<ForceBlake3Kernel>},
    {"blake3_filling", "automatic", Chosen, Unchanged},
    {"blake2b", "portable", Forced<ForceBlake2bKernel, TBlake2bKernel::Portable>,
     Released<ForceBlake2bKernel>},
    {"blake2b", "sse41", Forced<ForceBlake2bKernel, TBlake2bKernel::Sse41>,
     Released<ForceBlake2bKernel>},
    {"blake2b", "automatic", Chosen, Unchanged},
    {"blake2b_256", "portable", Forced<ForceBlake2bKernel, TBlake2bKernel::Portable>,
     Released<ForceBlake2bKernel>},
    {"blake2b_256", "sse41", Forced<ForceBlake2bKernel, TBlake2bKernel::Sse41>,
     Released<ForceBlake2bKernel>},
    {"blake2b_256", "automatic", Chosen, Unchanged},
    {"blake2b_384", "portable", Forced<ForceBlake2bKernel, TBlake2bKernel::Portable>,
     Released<ForceBlake2bKernel>},
    {"blake2b_384", "sse41", Forced<ForceBlake2bKernel, TBlake2bKernel::Sse41>,
     Released<ForceBlake2bKernel>},
    {"blake2b_384", "automatic", Chosen, Unchanged},
    {"blake2b_160", "portable", Forced<ForceBlake2bKernel, TBlake2bKernel::Portable>,
     Released<ForceBlake2bKernel>},
    {"blake2b_160", "sse41", Forced<ForceBlake2bKernel, TBlake2bKernel::Sse41>,
     Released<ForceBlake2bKernel>},
    {"blake2b_160", "automatic", Chosen, Unchanged},
    {"blake2b_8", "portable", Forced<ForceBlake2bKernel, TBlake2bKernel::Portable>,
     Released<ForceBlake2bKernel>},
    {"blake2b_8", "sse41", Forced<ForceBlake2bKernel, TBlake2bKernel::Sse41>,
     Released<ForceBlake2bKernel>},
    {"blake2b_8", "automatic", Chosen, Unchanged},
    {"xxh3", "sse2", Forced<ForceXxh3Kernel, TXxh3Kernel::Sse2>, Released<ForceXxh3Kernel>},
    {"xxh3", "avx2", Forced<ForceXxh3Kernel, TXxh3Kernel::Avx2>, Released<ForceXxh3Kernel>},
    {"xxh3", "avx512", Forced<ForceXxh3Kernel, TXxh3Kernel::Avx512>, Released<ForceXxh3Kernel>},
    {"xxh3", "automatic", Chosen, Unchanged},
    {"xxh128", "sse2", Forced<ForceXxh3Kernel, TXxh3Kernel::Sse2>, Released<ForceXxh3Kernel>},
    {"xxh128", "avx512", Forced<ForceXxh3Kernel, TXxh3Kernel::Avx512>, Released<ForceXxh3Kernel>},
    {"sha3_256", "portable", Chosen, Unchanged},
    {"sha3_512", "portable", Chosen, Unchanged},
    {"sm3", "portable", Chosen, Unchanged},
    {"sha224", "portable", Forced<ForceShaKernel, TShaKernel::Portable>, Released<ForceShaKernel>},
    {"sha224", "sha_instructions", Forced<ForceShaKernel, TShaKernel::ShaInstructions>,
     Released<ForceShaKernel>},
    {"sha224", "automatic", Chosen, Unchanged},
    {"sha384", "portable", Forced<ForceSha512Kernel, TSha512Kernel::Portable>,
     Released<ForceSha512Kernel>},
    {"sha384", "avx2", Forced<ForceSha512Kernel, TSha512Kernel::Avx2>, Released<ForceSha512Kernel>},
    {"sha384", "automatic", Chosen, Unchanged},
};

void PrintTo(const TPath& path, std::ostream* out) { *out << path.algorithm << "_" << path.name; }

std::string DigestWhole(const TAlgorithm& algorithm, const Bytes& message) {
    return algorithm.digest(message.data(), message.size(), {message.size()});
}

struct TKnownDigest {
    const char* algorithm;
    std::string message;
    const char* digest;
};

const std::string MillionA(1000000, 'a');
// SM3's second example: "abcd" 16 times, one block.
const std::string Abcd16 = [] {
    std::string text;
    for (int i = 0; i < 16; ++i) text += "abcd";
    return text;
}();

// From the reference tools and the algorithms' own documents.
const std::vector<TKnownDigest>& KnownDigests() {
    static const std::vector<TKnownDigest> digests = {
        {"crc32", "", "00000000"},
        {"crc32", "abc", "352441c2"},
        {"crc32", "123456789", "cbf43926"},
        {"crc32", MillionA, "dc25bfbc"},
        {"blake3", "", "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
        {"blake3", "abc", "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85"},
        {"blake3", MillionA, "616f575a1b58d4c9797d4217b9730ae5e6eb319d76edef6549b46f4efe31ff8b"},
        {"blake2b", "",
         "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee585313896444"
         "934eb04b903a685b1448b755d56f701afe9be2ce"},
        {"blake2b", "abc",
         "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de"
         "4533cc9518d38aa8dbf1925ab92386edd4009923"},
        {"blake2b", MillionA,
         "98fb3efb7206fd19ebf69b6f312cf7b64e3b94dbe1a17107913975a793f177e1d077609d7fba363cbba00d05"
         "f7aa4e4fa8715d6428104c0a75643b0ff3fd3eaf"},
        {"blake2b_256", "abc", "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"},
        {"blake2b_160", "abc", "384264f676f39536840523f284921cdc68b6846b"},
        {"blake2b_8", "abc", "6b"},
        {"blake2b_8", MillionA, "ef"},
        {"xxh64", "", "ef46db3751d8e999"},
        {"xxh64", "abc", "44bc2cf5ad770999"},
        {"xxh64", MillionA, "dc483aaa9b4fdc40"},
        {"xxh3", "", "2d06800538d394c2"},
        {"xxh3", "abc", "78af5f94892f3950"},
        {"xxh3", MillionA, "b1fd6fae5285c4eb"},
        {"xxh128", "", "99aa06d3014798d86001c324468d497f"},
        {"xxh128", "abc", "06b05ab6733a618578af5f94892f3950"},
        {"xxh128", MillionA, "a545df8e384a9579b1fd6fae5285c4eb"},
        {"sha3_256", "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
        {"sha3_256", "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {"sha3_256", MillionA, "5c8875ae474a3634ba4fd55ec85bffd661f32aca75c6d699d0cdcb6c115891c1"},
        {"sha3_512", "",
         "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e940"
         "2c3ac558f500199d95b6d3e301758586281dcd26"},
        {"sha3_512", "abc",
         "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec576"
         "47e3934057340b4cf408d5a56592f8274eec53f0"},
        {"sha3_512", MillionA,
         "3c3a876da14034ab60627c077bb98f7e120a2a5370212dffb3385a18d4f38859ed311d0a9d5141ce9cc5c66e"
         "e689b266a8aa18ace8282a0e0db596c90b0a7b87"},
        {"sm3", "", "1ab21d8355cfa17f8e61194831e81a8f22bec8c728fefb747ed035eb5082aa2b"},
        {"sm3", "abc", "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0"},
        {"sm3", Abcd16, "debe9ff92275b8a138604889c18e5a4d6fdb70e5387e5765293dcba39c0c5732"},
        {"sm3", MillionA, "c8aaf89429554029e231941a2acc0ad61ff2a5acd8fadd25847a3a732b3b02c3"},
        {"sha224", "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {"sha224", "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {"sha224", MillionA, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
        {"sha384", "",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14"
         "898b95b"},
        {"sha384", "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca13"
         "4c825a7"},
        {"sha384", MillionA,
         "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87"
         "f3d8985"},
        {"blake3_threads", MillionA,
         "616f575a1b58d4c9797d4217b9730ae5e6eb319d76edef6549b46f4efe31ff8b"},
        {"blake3_as_the_run", MillionA,
         "616f575a1b58d4c9797d4217b9730ae5e6eb319d76edef6549b46f4efe31ff8b"},
        {"blake3_filling", MillionA,
         "616f575a1b58d4c9797d4217b9730ae5e6eb319d76edef6549b46f4efe31ff8b"},
    };
    return digests;
}

// The messages every algorithm is checked over: every length to 300, a few bytes either side of
// whole numbers of each algorithm's blocks (64 to 1024 bytes) and of BLAKE3's subtrees, random
// lengths to 1 MiB and one of 3 MiB.
const std::vector<Bytes>& Messages() {
    static const std::vector<Bytes> messages = [] {
        std::vector<std::size_t> lengths;
        for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
        for (std::size_t block : {64, 72, 104, 128, 136, 144, 1024})
            for (std::size_t blocks : {3, 4, 7, 8, 16, 17})
                for (int extra : {-1, 0, 1}) lengths.push_back(block * blocks + extra);
        // BLAKE3's chunks of 1 KiB, and its subtrees: 128 chunks make one of the run's pieces.
        for (std::size_t chunks : {31, 32, 33, 64, 65, 127, 128, 129, 255, 256, 257, 1024})
            for (int extra : {-1, 0, 1}) lengths.push_back(chunks * 1024 + extra);
        std::mt19937 random(20240917);
        for (int i = 0; i < 16; ++i) lengths.push_back(random() % ((1 << 20) + 1));
        // Subtrees of 2 MiB and 1 MiB, which BLAKE3 shares out over threads.
        lengths.push_back(3 * 1024 * 1024 + 517);
        std::vector<Bytes> messages;
        for (std::size_t length : lengths) {
            Bytes message(length);
            for (auto& byte : message) byte = std::uint8_t(random());
            messages.push_back(std::move(message));
        }
        return messages;
    }();
    return messages;
}

#ifndef CHECKMD5_NO_OPENSSL
// Every message in a file of its own, each reference tool run once over all of them.
std::vector<std::string> ToolDigests(const char* command) {
    static TScratchDir folder("digests_test");
    static std::string files;
    if (files.empty()) {
        for (std::size_t i = 0; i < Messages().size(); ++i) {
            const Bytes& message = Messages()[i];
            files += ' ';
            files += folder.file(std::to_string(i) + ".bin",
                                 std::string(message.begin(), message.end()));
        }
    }
    std::vector<std::string> digests;
    std::FILE* tool = ::popen((std::string(command) + files).c_str(), "r");
    if (tool == nullptr) return digests;
    char line[512];
    while (std::fgets(line, sizeof line, tool) != nullptr) {
        // The digest is the line's one word of hexadecimal digits alone; the files' names,
        // with their dot, are not.
        std::istringstream words(line);
        std::string word, digest;
        while (words >> word) {
            if (word.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
                digest = word;
        }
        std::transform(digest.begin(), digest.end(), digest.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        digests.push_back(digest);
    }
    ::pclose(tool);
    return digests;
}
#endif

// The reference's digest of every message, worked out once per algorithm.
const std::vector<std::string>& ExpectedDigests(const TAlgorithm& algorithm) {
    static std::map<std::string, std::vector<std::string>> cache;
    std::vector<std::string>& digests = cache[algorithm.name];
    if (!digests.empty()) return digests;
#ifndef CHECKMD5_NO_OPENSSL
    if (algorithm.tool != nullptr) {
        digests = ToolDigests(algorithm.tool);
    } else {
        for (const Bytes& message : Messages()) {
            digests.push_back(ReferenceDigestOf(message.data(), message.size(),
                                                EVP_get_digestbyname(algorithm.openssl)));
        }
    }
#else
    const TPath* portable = nullptr;
    for (const TPath& path : Paths)
        if (portable == nullptr && path.algorithm == std::string(algorithm.name)) portable = &path;
    portable->force();
    for (const Bytes& message : Messages()) digests.push_back(DigestWhole(algorithm, message));
    portable->release();
#endif
    EXPECT_EQ(digests.size(), Messages().size()) << algorithm.name << ": the reference failed";
    return digests;
}

class EachPath : public testing::TestWithParam<TPath> {
protected:
    void SetUp() override {
        if (!GetParam().force()) GTEST_SKIP() << "this processor cannot run that path";
    }
    void TearDown() override { GetParam().release(); }
    const TAlgorithm& algorithm() const { return AlgorithmNamed(GetParam().algorithm); }
};

// Every known digest of the algorithm, whole and in pieces, from 0 to 3 bytes past an aligned
// address, so that whole blocks are also read from addresses that are not word aligned.
TEST_P(EachPath, KnownDigests) {
    const std::vector<TPieces> cuts = {{1}, {3, 0, 5}, {63}, {64}, {65, 0}, {1023, 2}, {0, 4096}};
    for (const TKnownDigest& known : KnownDigests()) {
        if (known.algorithm != std::string(algorithm().name)) continue;
        const std::size_t size = known.message.size();
        AtEachMisalignment(known.message, [&](const std::uint8_t* message, std::size_t offset) {
            EXPECT_EQ(algorithm().digest(message, size, {size}), known.digest)
                << size << " bytes from offset " << offset;
            for (const TPieces& pieces : cuts) {
                EXPECT_EQ(algorithm().digest(message, size, pieces), known.digest)
                    << size << " bytes from offset " << offset << ", first piece " << pieces[0];
            }
        });
    }
}

// Every message of the table fed whole and in random pieces, empty ones with a null pointer
// among them.
TEST_P(EachPath, EveryMessageWholeAndInRandomPieces) {
    const std::vector<std::string>& expected = ExpectedDigests(algorithm());
    ASSERT_EQ(expected.size(), Messages().size());
    std::mt19937 random(7);
    for (std::size_t i = 0; i < Messages().size(); ++i) {
        const Bytes& message = Messages()[i];
        ASSERT_EQ(DigestWhole(algorithm(), message), expected[i]) << "length " << message.size();
        TPieces pieces(5);
        for (auto& piece : pieces) piece = random() % (random() % 4 == 0 ? 70000 : 200);
        ASSERT_EQ(algorithm().digest(message.data(), message.size(), pieces), expected[i])
            << "length " << message.size() << " in pieces of " << pieces[0] << ", " << pieces[1]
            << "...";
    }
}

// One message of a little over two BLAKE3 chunks, 16 SHA3-512 blocks, split in two at every
// point.
TEST_P(EachPath, SplitAtEveryPoint) {
    std::mt19937 random(11);
    Bytes message(2100);
    for (auto& byte : message) byte = std::uint8_t(random());
    const std::string whole = DigestWhole(algorithm(), message);
    for (std::size_t cut = 0; cut <= message.size(); ++cut) {
        ASSERT_EQ(algorithm().digest(message.data(), message.size(), {cut, message.size()}), whole)
            << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EachPath, testing::ValuesIn(Paths), [](const auto& info) {
    return std::string(info.param.algorithm) + "_" + info.param.name;
});

}  // namespace
