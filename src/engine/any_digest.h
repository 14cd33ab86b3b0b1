// One face over the four engines, so that the rest of the program handles MD5, SHA-1, SHA-256
// and SHA-512 through one type: a context that holds any of them (no allocation), a digest of
// up to 64 bytes that knows its algorithm, and the lanes of each. The engines' own headers stay
// the way to reach one algorithm's details.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "md5.h"
#include "sha1.h"
#include "sha256.h"
#include "sha512.h"

enum class TAlgorithm : std::uint8_t { Md5, Sha1, Sha256, Sha512 };

inline constexpr std::size_t MaxDigestSize = 64;

// Bytes in the algorithm's digest: 16, 20, 32 or 64.
constexpr std::size_t DigestSize(TAlgorithm algorithm) {
    switch (algorithm) {
        case TAlgorithm::Md5: return 16;
        case TAlgorithm::Sha1: return 20;
        case TAlgorithm::Sha256: return 32;
        case TAlgorithm::Sha512: return 64;
    }
    return 0;
}

// Bytes in the algorithm's block, the unit AnyDigestFeedLanes counts in: 64, or 128 for SHA-512.
constexpr std::size_t BlockSize(TAlgorithm algorithm) {
    return algorithm == TAlgorithm::Sha512 ? 128 : 64;
}

// A digest of any of the algorithms: its first DigestSize(algorithm) bytes, the rest zero, so
// that two digests are equal exactly when algorithm and bytes are.
struct TAnyDigest {
    TAlgorithm algorithm = TAlgorithm::Md5;
    std::array<std::uint8_t, MaxDigestSize> bytes{};

    std::size_t size() const { return DigestSize(algorithm); }
    bool operator==(const TAnyDigest&) const = default;
};

struct TAnyContext {
    TAlgorithm algorithm;
    union {
        TMd5Context md5;
        TSha1Context sha1;
        TSha256Context sha256;
        TSha512Context sha512;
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
// for every i < count: MD5 through Md5FeedLanes, SHA-256 through Sha256FeedLanes, SHA-1 and
// SHA-512 one message after another. All the contexts hold the same algorithm and are on a
// block boundary; any count works.
void AnyDigestFeedLanes(TAnyContext* const contexts[], const std::uint8_t* const data[],
                        std::size_t count, std::size_t blocks);
