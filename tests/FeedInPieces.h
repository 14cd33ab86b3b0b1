// A message fed to an engine in pieces and from misaligned addresses, the ways tests hold
// engines to whole-message digests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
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

// Calls use(data, offset) with a copy of the message starting `offset` bytes past an aligned
// address, for offsets 0 to 3, so that whole blocks are also read from addresses that are not
// word aligned.
template <class Use>
void AtEachMisalignment(const std::string& message, Use use) {
    for (std::size_t offset = 0; offset < 4; ++offset) {
        std::vector<std::uint8_t> shifted(offset + message.size());
        std::copy(message.begin(), message.end(), shifted.begin() + std::ptrdiff_t(offset));
        use(static_cast<const std::uint8_t*>(shifted.data() + offset), offset);
    }
}
