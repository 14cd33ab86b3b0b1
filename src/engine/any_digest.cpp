/*
 * Dispatches each call to one row of a table of function pointers, indexed by the algorithm.
 * AnyDigestStart records the algorithm in the context, and the later feeds and the finish read it
 * back from there, so a context must be started before anything else is done with it. The rows are
 * captureless lambdas that pick the union member their engine works on, and several algorithms may
 * share one member. Optional entries for lanes, threads and filling are null where an engine has
 * none, and the functions below then fall back to the plain feed.
 */
#include "any_digest.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "hex_text.h"
#include "md5_lanes.h"
#include "sha256_lanes.h"

namespace {

// Each engine's own lanes take arrays of its own contexts: made here a slice at a time.
constexpr std::size_t Slice = 64;

// Turns the array of any-contexts into arrays of the engine's own context type without allocating,
// reusing one stack array of Slice pointers. For 150 messages, feed is called with 64, 64 and 22.
// Each message lies wholly in one slice, so the slices do not depend on each other.
template <class Context, class Member, class Feed>
void FeedSlices(TAnyContext* const contexts[], const std::uint8_t* const data[], std::size_t count,
                std::size_t blocks, Member member, Feed feed) {
    Context* own[Slice];
    for (std::size_t first = 0; first < count; first += Slice) {
        const std::size_t n = std::min(Slice, count - first);
        for (std::size_t i = 0; i < n; ++i) own[i] = &member(*contexts[first + i]);
        feed(own, data + first, n, blocks);
    }
}

// An engine's finish into the first bytes of the digest.
template <class Digest, class Context, void (*Finish)(Digest&, Context&)>
void FinishInto(std::uint8_t* out, Context& context) {
    // The engine writes its own digest type first; out then receives exactly that type's length
    // and must have room for it. Bytes of out beyond that stay as the caller left them, which is
    // why AnyDigestFinish zeroes them beforehand.
    Digest own;
    Finish(own, context);
    std::copy(own.begin(), own.end(), out);
}

// BLAKE2b has one digest type for all its lengths, so the length comes from the template argument.
// It must equal the size given to Blake2bStart in the same row and the digestSize in EngineFacts.
template <std::size_t Bytes>
void Blake2bFinishInto(std::uint8_t* out, TBlake2bContext& context) {
    TBlake2bDigest own;
    Blake2bFinish(own, context);
    std::copy_n(own.bytes.begin(), Bytes, out);
}

void Md5FeedAny(TMd5Context& context, const void* data, std::size_t length) {
    // MD5's feed takes 32-bit lengths: longer pieces go in slices of whole blocks.
    constexpr std::size_t most = std::size_t(1) << 30;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // With 2.5 GiB the loop feeds two slices of 1 GiB and leaves 0.5 GiB for the call after it.
    // Exactly 1 GiB skips the loop, and what remains always fits in 32 bits.
    for (; length > most; bytes += most, length -= most)
        Md5Feed(context, bytes, std::uint32_t(most));
    Md5Feed(context, bytes, std::uint32_t(length));
}

using TFeedLanes = void (*)(TAnyContext* const[], const std::uint8_t* const[], std::size_t,
                            std::size_t);

// The members with a default may be left out of a row and are then null, so callers test them
// before use. The first four have to be filled in, as they are called untested.
struct TEngineRow {
    TAlgorithm algorithm;
    void (*start)(TAnyContext&);
    void (*feed)(TAnyContext&, const void*, std::size_t);
    void (*finish)(std::uint8_t* out, TAnyContext&);
    // Where the algorithm has lanes: their width on this processor and their feed.
    std::size_t (*laneWidth)() = nullptr;
    TFeedLanes feedLanes = nullptr;
    // Where one message can be shared out over threads.
    void (*feedOnThreads)(TAnyContext&, const void*, std::size_t, unsigned) = nullptr;
    void (*feedFilling)(TAnyContext&, std::uint8_t*, std::size_t, unsigned,
                        const TPieceFill&) = nullptr;
};

// One row per algorithm, in TAlgorithm's order; each names the context's member it uses.
#define CHECKMD5_FEED(member, Feed) \
    [](TAnyContext& c, const void* data, std::size_t length) { Feed(c.member, data, length); }
// Variadic because the template arguments of FinishInto contain commas, which the preprocessor
// would otherwise take as separators between macro arguments.
#define CHECKMD5_FINISH(member, ...) \
    [](std::uint8_t* out, TAnyContext& c) { __VA_ARGS__(out, c.member); }

// SHA-224 works in SHA-256's context and SHA-384 in SHA-512's, with the same feed and only start
// and finish differing; the SHA-3 pair and the XXH3 pair share theirs likewise. SHA-224 has no
// lane entries, so its messages are fed one at a time.
const TEngineRow Engines[] = {
    {TAlgorithm::Md5, [](TAnyContext& c) { Md5Start(c.md5); }, CHECKMD5_FEED(md5, Md5FeedAny),
     CHECKMD5_FINISH(md5, FinishInto<TMd5Digest, TMd5Context, Md5Finish>),
     [] { return Md5LaneKernelWidth(BestMd5LaneKernel()); },
     [](TAnyContext* const contexts[], const std::uint8_t* const data[], std::size_t count,
        std::size_t blocks) {
         FeedSlices<TMd5Context>(
             contexts, data, count, blocks, [](TAnyContext& c) -> TMd5Context& { return c.md5; },
             Md5FeedLanes);
     }},
    {TAlgorithm::Sha1, [](TAnyContext& c) { Sha1Start(c.sha1); }, CHECKMD5_FEED(sha1, Sha1Feed),
     CHECKMD5_FINISH(sha1, FinishInto<TSha1Digest, TSha1Context, Sha1Finish>)},
    {TAlgorithm::Sha256, [](TAnyContext& c) { Sha256Start(c.sha256); },
     CHECKMD5_FEED(sha256, Sha256Feed),
     CHECKMD5_FINISH(sha256, FinishInto<TSha256Digest, TSha256Context, Sha256Finish>),
     [] { return Sha256LaneKernelWidth(BestSha256LaneKernel()); },
     [](TAnyContext* const contexts[], const std::uint8_t* const data[], std::size_t count,
        std::size_t blocks) {
         FeedSlices<TSha256Context>(
             contexts, data, count, blocks,
             [](TAnyContext& c) -> TSha256Context& { return c.sha256; }, Sha256FeedLanes);
     }},
    {TAlgorithm::Sha512, [](TAnyContext& c) { Sha512Start(c.sha512); },
     CHECKMD5_FEED(sha512, Sha512Feed),
     CHECKMD5_FINISH(sha512, FinishInto<TSha512Digest, TSha512Context, Sha512Finish>)},
    {TAlgorithm::Blake3, [](TAnyContext& c) { Blake3Start(c.blake3); },
     CHECKMD5_FEED(blake3, Blake3Feed),
     CHECKMD5_FINISH(blake3, FinishInto<TBlake3Digest, TBlake3Context, Blake3Finish>), nullptr,
     nullptr,
     [](TAnyContext& c, const void* data, std::size_t length, unsigned threads) {
         Blake3FeedOnThreads(c.blake3, data, length, threads);
     },
     [](TAnyContext& c, std::uint8_t* piece, std::size_t length, unsigned threads,
        const TPieceFill& fill) { Blake3FeedFilling(c.blake3, piece, length, threads, fill); }},
    {TAlgorithm::Crc32, [](TAnyContext& c) { Crc32Start(c.crc32); },
     CHECKMD5_FEED(crc32, Crc32Feed),
     CHECKMD5_FINISH(crc32, FinishInto<TCrc32Digest, TCrc32Context, Crc32Finish>)},
    {TAlgorithm::Sha224, [](TAnyContext& c) { Sha224Start(c.sha256); },
     CHECKMD5_FEED(sha256, Sha256Feed),
     CHECKMD5_FINISH(sha256, FinishInto<TSha224Digest, TSha256Context, Sha224Finish>)},
    {TAlgorithm::Sha384, [](TAnyContext& c) { Sha384Start(c.sha512); },
     CHECKMD5_FEED(sha512, Sha512Feed),
     CHECKMD5_FINISH(sha512, FinishInto<TSha384Digest, TSha512Context, Sha384Finish>)},
    {TAlgorithm::Sha3_256, [](TAnyContext& c) { Sha3_256Start(c.sha3); },
     CHECKMD5_FEED(sha3, Sha3Feed),
     CHECKMD5_FINISH(sha3, FinishInto<TSha3_256Digest, TSha3Context, Sha3_256Finish>)},
    {TAlgorithm::Sha3_512, [](TAnyContext& c) { Sha3_512Start(c.sha3); },
     CHECKMD5_FEED(sha3, Sha3Feed),
     CHECKMD5_FINISH(sha3, FinishInto<TSha3_512Digest, TSha3Context, Sha3_512Finish>)},
    {TAlgorithm::Sm3, [](TAnyContext& c) { Sm3Start(c.sm3); }, CHECKMD5_FEED(sm3, Sm3Feed),
     CHECKMD5_FINISH(sm3, FinishInto<TSm3Digest, TSm3Context, Sm3Finish>)},
    {TAlgorithm::Blake2b, [](TAnyContext& c) { Blake2bStart(c.blake2b, 64); },
     CHECKMD5_FEED(blake2b, Blake2bFeed), CHECKMD5_FINISH(blake2b, Blake2bFinishInto<64>)},
    {TAlgorithm::Blake2b384, [](TAnyContext& c) { Blake2bStart(c.blake2b, 48); },
     CHECKMD5_FEED(blake2b, Blake2bFeed), CHECKMD5_FINISH(blake2b, Blake2bFinishInto<48>)},
    {TAlgorithm::Blake2b256, [](TAnyContext& c) { Blake2bStart(c.blake2b, 32); },
     CHECKMD5_FEED(blake2b, Blake2bFeed), CHECKMD5_FINISH(blake2b, Blake2bFinishInto<32>)},
    {TAlgorithm::Blake2b224, [](TAnyContext& c) { Blake2bStart(c.blake2b, 28); },
     CHECKMD5_FEED(blake2b, Blake2bFeed), CHECKMD5_FINISH(blake2b, Blake2bFinishInto<28>)},
    {TAlgorithm::Blake2b160, [](TAnyContext& c) { Blake2bStart(c.blake2b, 20); },
     CHECKMD5_FEED(blake2b, Blake2bFeed), CHECKMD5_FINISH(blake2b, Blake2bFinishInto<20>)},
    {TAlgorithm::Xxh64, [](TAnyContext& c) { Xxh64Start(c.xxh64); },
     CHECKMD5_FEED(xxh64, Xxh64Feed),
     CHECKMD5_FINISH(xxh64, FinishInto<TXxh64Digest, TXxh64Context, Xxh64Finish>)},
    {TAlgorithm::Xxh3, [](TAnyContext& c) { Xxh3Start(c.xxh3); }, CHECKMD5_FEED(xxh3, Xxh3Feed),
     CHECKMD5_FINISH(xxh3, FinishInto<TXxh3Digest, TXxh3Context, Xxh3Finish>)},
    {TAlgorithm::Xxh128, [](TAnyContext& c) { Xxh128Start(c.xxh3); }, CHECKMD5_FEED(xxh3, Xxh3Feed),
     CHECKMD5_FINISH(xxh3, FinishInto<TXxh128Digest, TXxh3Context, Xxh128Finish>)},
};

#undef CHECKMD5_FEED
#undef CHECKMD5_FINISH

// Catches a row missing or added, but not two rows swapped; the assert in EngineOf looks for that.
static_assert(std::size(Engines) == EngineCount);

const TEngineRow& EngineOf(TAlgorithm algorithm) {
    const TEngineRow& row = Engines[std::size_t(algorithm)];
    // Checked when the row is looked up, and only in builds without NDEBUG.
    assert(row.algorithm == algorithm);
    return row;
}

}  // namespace

void AnyDigestStart(TAnyContext& context, TAlgorithm algorithm) {
    context.algorithm = algorithm;
    EngineOf(algorithm).start(context);
}

void AnyDigestFeed(TAnyContext& context, const void* data, std::size_t length) {
    EngineOf(context.algorithm).feed(context, data, length);
}

void AnyDigestFinish(TAnyDigest& digest, TAnyContext& context) {
    // Zeroes all 64 bytes, since the engine fills only the first ones and comparison covers the
    // whole array.
    digest = TAnyDigest{context.algorithm, {}};
    EngineOf(context.algorithm).finish(digest.bytes.data(), context);
    // Has to come last: it clears the algorithm too, which the lines above still read. A zero
    // there means Md5, so the context no longer knows what it was.
    std::memset(&context, 0, sizeof context);
}

std::string AnyDigestToText(const TAnyDigest& digest) {
    return HexText(digest.bytes.data(), digest.size());
}

std::size_t AnyDigestLaneWidth(TAlgorithm algorithm) {
    const TEngineRow& engine = EngineOf(algorithm);
    return engine.laneWidth ? engine.laneWidth() : 1;
}

void AnyDigestFeedLanes(TAnyContext* const contexts[], const std::uint8_t* const data[],
                        std::size_t count, std::size_t blocks) {
    // Must precede the next line, which reads contexts[0].
    if (count == 0 || blocks == 0) return;
    const TAlgorithm algorithm = contexts[0]->algorithm;
    const TEngineRow& engine = EngineOf(algorithm);
    // The row chosen from the first context decides which union member is read in all of them, so
    // mixing algorithms would read the wrong member.
    if (engine.feedLanes) return engine.feedLanes(contexts, data, count, blocks);
    for (std::size_t i = 0; i < count; ++i) {
        assert(contexts[i]->algorithm == algorithm);
        // The count of blocks becomes bytes here: 3 blocks are 384 bytes for SHA-512 and 192 for
        // SHA-1.
        engine.feed(*contexts[i], data[i], blocks * BlockSize(algorithm));
    }
}

bool AnyDigestSharesOneMessage(TAlgorithm algorithm) {
    return EngineOf(algorithm).feedOnThreads != nullptr;
}

void AnyDigestFeedOnThreads(TAnyContext& context, const void* data, std::size_t length,
                            unsigned threads) {
    const TEngineRow& engine = EngineOf(context.algorithm);
    // A thread count of 0 or 1 takes the plain feed, even for BLAKE3.
    if (engine.feedOnThreads && threads > 1)
        return engine.feedOnThreads(context, data, length, threads);
    engine.feed(context, data, length);
}

void AnyDigestFeedFilling(TAnyContext& context, std::uint8_t* piece, std::size_t length,
                          unsigned threads, const TPieceFill& fill) {
    const TEngineRow& engine = EngineOf(context.algorithm);
    // Taken whatever the number of threads, so with one thread too the engine, not this function,
    // calls fill.
    if (engine.feedFilling) return engine.feedFilling(context, piece, length, threads, fill);
    // The whole piece must be in memory before the feed below reads it.
    fill(piece, length);
    AnyDigestFeedOnThreads(context, piece, length, threads);
}
