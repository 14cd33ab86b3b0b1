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

TMd5Context& Md5Of(TAnyContext& context) { return context.md5; }
TSha256Context& Sha256Of(TAnyContext& context) { return context.sha256; }

}  // namespace

void AnyDigestStart(TAnyContext& context, TAlgorithm algorithm) {
    context.algorithm = algorithm;
    switch (algorithm) {
        case TAlgorithm::Md5: return Md5Start(context.md5);
        case TAlgorithm::Sha1: return Sha1Start(context.sha1);
        case TAlgorithm::Sha256: return Sha256Start(context.sha256);
        case TAlgorithm::Sha512: return Sha512Start(context.sha512);
    }
}

void AnyDigestFeed(TAnyContext& context, const void* data, std::size_t length) {
    switch (context.algorithm) {
        case TAlgorithm::Md5: {
            // MD5's feed takes 32-bit lengths: longer pieces go in slices of whole blocks.
            constexpr std::size_t most = std::size_t(1) << 30;
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            for (; length > most; bytes += most, length -= most)
                Md5Feed(context.md5, bytes, std::uint32_t(most));
            return Md5Feed(context.md5, bytes, std::uint32_t(length));
        }
        case TAlgorithm::Sha1: return Sha1Feed(context.sha1, data, length);
        case TAlgorithm::Sha256: return Sha256Feed(context.sha256, data, length);
        case TAlgorithm::Sha512: return Sha512Feed(context.sha512, data, length);
    }
}

void AnyDigestFinish(TAnyDigest& digest, TAnyContext& context) {
    digest = TAnyDigest{context.algorithm, {}};
    switch (context.algorithm) {
        case TAlgorithm::Md5: {
            TMd5Digest own;
            Md5Finish(own, context.md5);
            std::copy(own.begin(), own.end(), digest.bytes.begin());
            break;
        }
        case TAlgorithm::Sha1: {
            TSha1Digest own;
            Sha1Finish(own, context.sha1);
            std::copy(own.begin(), own.end(), digest.bytes.begin());
            break;
        }
        case TAlgorithm::Sha256: {
            TSha256Digest own;
            Sha256Finish(own, context.sha256);
            std::copy(own.begin(), own.end(), digest.bytes.begin());
            break;
        }
        case TAlgorithm::Sha512: Sha512Finish(digest.bytes, context.sha512); break;
    }
    std::memset(&context, 0, sizeof context);
}

std::string AnyDigestToText(const TAnyDigest& digest) {
    return HexText(digest.bytes.data(), digest.size());
}

std::size_t AnyDigestLaneWidth(TAlgorithm algorithm) {
    switch (algorithm) {
        case TAlgorithm::Md5: return Md5LaneKernelWidth(BestMd5LaneKernel());
        case TAlgorithm::Sha256: return Sha256LaneKernelWidth(BestSha256LaneKernel());
        case TAlgorithm::Sha1:
        case TAlgorithm::Sha512: return 1;
    }
    return 1;
}

void AnyDigestFeedLanes(TAnyContext* const contexts[], const std::uint8_t* const data[],
                        std::size_t count, std::size_t blocks) {
    if (count == 0 || blocks == 0) return;
    const TAlgorithm algorithm = contexts[0]->algorithm;
    switch (algorithm) {
        case TAlgorithm::Md5:
            return FeedSlices<TMd5Context>(contexts, data, count, blocks, Md5Of, Md5FeedLanes);
        case TAlgorithm::Sha256:
            return FeedSlices<TSha256Context>(contexts, data, count, blocks, Sha256Of,
                                              Sha256FeedLanes);
        case TAlgorithm::Sha1:
        case TAlgorithm::Sha512:
            for (std::size_t i = 0; i < count; ++i) {
                assert(contexts[i]->algorithm == algorithm);
                AnyDigestFeed(*contexts[i], data[i], blocks * BlockSize(algorithm));
            }
            return;
    }
}
