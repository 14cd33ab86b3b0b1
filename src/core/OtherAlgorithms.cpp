/*
 * Reads a file once in pieces, feeding each piece to one context per candidate algorithm, then
 * compares the finished digests with the expected bytes.
 */
#include "OtherAlgorithms.h"

#include <memory>
#include <vector>

#include "Algorithms.h"
#include "FileAccess.h"

std::optional<TAnyDigest> MatchAmongOthersOfLength(const std::string& path,
                                                   const TAnyDigest& expected) {
    const std::vector<TAlgorithm> others = OthersOfLength(expected.algorithm);
    if (others.empty()) return std::nullopt;
    TInputFile file;
    if (file.open(path) != TOpenOutcome::Opened) return std::nullopt;
    std::vector<TAnyContext> contexts(others.size());
    for (std::size_t i = 0; i < others.size(); ++i) AnyDigestStart(contexts[i], others[i]);
    constexpr std::size_t Piece = 128 * 1024;
    const auto buffer = std::make_unique<unsigned char[]>(Piece);
    // A piece not filled is the last: 300 KiB comes as 128, 128 and 44. A file of exactly 256 KiB
    // takes a third read, of nothing.
    for (std::size_t filled = Piece; filled == Piece;) {
        if (!file.read(buffer.get(), Piece, filled)) return std::nullopt;
        for (TAnyContext& context : contexts) AnyDigestFeed(context, buffer.get(), filled);
    }
    if (!file.unchangedAndNamedBy(path)) return std::nullopt;
    std::optional<TAnyDigest> match;
    for (TAnyContext& context : contexts) {
        TAnyDigest digest;
        AnyDigestFinish(digest, context);
        // The first match in the order of the candidates is kept.
        if (!match && digest.bytes == expected.bytes) match = digest;
    }
    return match;
}
