// One face over every engine, so that the rest of the program handles all its algorithms through
// one type: a context that holds any of them (no allocation), a digest of up to 64 bytes that
// knows its algorithm, and the lanes of those that have them. Each algorithm is one row of the
// table in any_digest.cpp (its start, feed and finish) and one of EngineFacts below; the engines'
// own headers stay the way to reach one algorithm's details.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "blake2b.h"
#include "blake3.h"
#include "crc32.h"
#include "md5.h"
#include "sha1.h"
#include "sha256.h"
#include "sha3.h"
#include "sha512.h"
#include "sm3.h"
#include "xxh3.h"
#include "xxh64.h"

// BLAKE2b's digest lengths are algorithms of their own, as b2sum -l and its tags
// ("BLAKE2b-256") make them: a digest says by its algorithm how many bytes it has.
enum class TAlgorithm : std::uint8_t {
    Md5,
    Sha1,
    Sha256,
    Sha512,
    Blake3,
    Crc32,
    Sha224,
    Sha384,
    Sha3_256,
    Sha3_512,
    Sm3,
    Blake2b,  // 512 bits, b2sum's default
    Blake2b384,
    Blake2b256,
    Blake2b224,
    Blake2b160,
    Xxh64,  // xxhsum's own algorithm, so its untagged 16 digits
    Xxh3,
    Xxh128,
};

// Bytes in each algorithm's digest, and in the unit AnyDigestFeedLanes counts in: the lanes'
// block where the algorithm has lanes, else any size that divides the callers' reads (a sponge's
// or a tree's own block does not matter to a plain feed).
struct TEngineFacts {
    std::size_t digestSize;
    std::size_t blockSize;
};

// In TAlgorithm's order.
inline constexpr TEngineFacts EngineFacts[] = {
    {16, 64}, {20, 64}, {32, 64}, {64, 128}, {32, 64}, {4, 64},  {28, 64}, {48, 128}, {32, 64},
    {64, 64}, {32, 64}, {64, 64}, {48, 64},  {32, 64}, {28, 64}, {20, 64}, {8, 64},   {8, 64},
    {16, 64},
};
inline constexpr std::size_t EngineCount = std::size(EngineFacts);
static_assert(EngineCount == std::size_t(TAlgorithm::Xxh128) + 1);

// Readers read in multiples of 4 KiB, and every piece but a file's last is whole units.
constexpr bool UnitsDivideReads() {
    for (const TEngineFacts& facts : EngineFacts) {
        if (4096 % facts.blockSize != 0) return false;
    }
    return true;
}
static_assert(UnitsDivideReads());

inline constexpr std::size_t MaxDigestSize = 64;

constexpr std::size_t DigestSize(TAlgorithm algorithm) {
    return EngineFacts[std::size_t(algorithm)].digestSize;
}

// Bytes in the algorithm's block, the unit AnyDigestFeedLanes counts in.
constexpr std::size_t BlockSize(TAlgorithm algorithm) {
    return EngineFacts[std::size_t(algorithm)].blockSize;
}

// A digest of any of the algorithms: its first DigestSize(algorithm) bytes, the rest zero, so
// that two digests are equal exactly when algorithm and bytes are.
struct TAnyDigest {
    TAlgorithm algorithm = TAlgorithm::Md5;
    std::array<std::uint8_t, MaxDigestSize> bytes{};
    // An expected digest whose algorithm was taken from its length alone (an untagged line in a
    // check file whose name tells nothing): another algorithm of that length may be the one.
    bool byLength = false;

    std::size_t size() const { return DigestSize(algorithm); }
    bool operator==(const TAnyDigest& other) const {
        return algorithm == other.algorithm && bytes == other.bytes;
    }
};

struct TAnyContext {
    TAlgorithm algorithm;
    union {
        TMd5Context md5;
        TSha1Context sha1;
        TSha256Context sha256;
        TSha512Context sha512;
        TBlake3Context blake3;
        TCrc32Context crc32;
        TSha3Context sha3;
        TSm3Context sm3;
        TBlake2bContext blake2b;
        TXxh64Context xxh64;
        TXxh3Context xxh3;
    };
};

void AnyDigestStart(TAnyContext& context, TAlgorithm algorithm);
void AnyDigestFeed(TAnyContext& context, const void* data, std::size_t length);
// Writes the digest and zeroes the whole context; start it again before feeding it more.
void AnyDigestFinish(TAnyDigest& digest, TAnyContext& context);
// 2 * size() lower-case hexadecimal digits, two per digest byte, high nibble first.
std::string AnyDigestToText(const TAnyDigest& digest);

// How many messages of the algorithm are worth having in flight together on this processor:
// as many as its fastest lane kernel takes in one pass; 1 where there are no lanes.
std::size_t AnyDigestLaneWidth(TAlgorithm algorithm);
// Feeds `blocks` whole blocks (BlockSize of their algorithm each) from data[i] to contexts[i]
// for every i < count: MD5 and SHA-256 through their lanes, the others one message after
// another. All the contexts hold the same algorithm and are on a block boundary; any count
// works.
void AnyDigestFeedLanes(TAnyContext* const contexts[], const std::uint8_t* const data[],
                        std::size_t count, std::size_t blocks);

// Whether one message of the algorithm can be hashed on several threads at once (BLAKE3's tree).
bool AnyDigestSharesOneMessage(TAlgorithm algorithm);
// Feeds as AnyDigestFeed does, with the same result, sharing the bytes out over up to `threads`
// threads (this one among them) where the algorithm can; the others on this thread alone.
void AnyDigestFeedOnThreads(TAnyContext& context, const void* data, std::size_t length,
                            unsigned threads);
// Where a piece's bytes come from when they are not in memory yet (see TBlake3Fill).
using TPieceFill = TBlake3Fill;
// Feeds a piece whose bytes `fill` brings, as AnyDigestFeedOnThreads would feed it once
// brought, with the same result: where the algorithm shares one message out over threads, each
// brings the part it hashes (see Blake3FeedFilling); the others bring it whole first.
void AnyDigestFeedFilling(TAnyContext& context, std::uint8_t* piece, std::size_t length,
                          unsigned threads, const TPieceFill& fill);
