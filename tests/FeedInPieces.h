// A message fed to an engine in pieces, the way tests hold engines to whole-message digests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Calls feed(data, size) for consecutive pieces of the message with the given sizes, cycling
// through them; a size of zero makes an empty feed with a null pointer.
template <class Feed>
void FeedInPieces(const std::uint8_t* message, std::size_t size,
                  const std::vector<std::size_t>& pieceSizes, Feed feed) {
    std::size_t at = 0;
    for (std::size_t n = 0; at < size; n = (n + 1) % pieceSizes.size()) {
        const std::size_t piece = std::min(pieceSizes[n], size - at);
        feed(piece == 0 ? nullptr : message + at, piece);
        at += piece;
    }
}
