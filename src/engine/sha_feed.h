// What SHA-1, SHA-256 and SHA-512 share around their compression functions: big-endian words,
// the buffer that gathers a message's bytes into whole blocks, and the padding. Included by
// the engines' plain source files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sha_feed {

inline std::uint32_t LoadBE32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

inline std::uint64_t LoadBE64(const std::uint8_t* bytes) {
    return std::uint64_t(LoadBE32(bytes)) << 32 | LoadBE32(bytes + 4);
}

inline void StoreBE32(std::uint32_t word, std::uint8_t* bytes) {
    bytes[0] = std::uint8_t(word >> 24);
    bytes[1] = std::uint8_t(word >> 16);
    bytes[2] = std::uint8_t(word >> 8);
    bytes[3] = std::uint8_t(word);
}

inline void StoreBE64(std::uint64_t word, std::uint8_t* bytes) {
    StoreBE32(std::uint32_t(word >> 32), bytes);
    StoreBE32(std::uint32_t(word), bytes + 4);
}

// Adds `size` bytes to a message of which `length` bytes came before; the buffer holds the
// first length % BlockSize bytes of a block not yet compressed. Whole blocks go to
// compress(blocks, count) straight from the caller's bytes, without a copy.
template <std::size_t BlockSize, class Compress>
void Feed(std::uint8_t (&buffer)[BlockSize], std::uint64_t& length, const void* data,
          std::size_t size, Compress compress) {
    // A null pointer may come with a zero length, and must not reach memcpy.
    if (size == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t index = length % BlockSize;
    length += size;
    if (index != 0) {
        const std::size_t room = BlockSize - index;
        if (size < room) {
            std::memcpy(buffer + index, bytes, size);
            return;
        }
        std::memcpy(buffer + index, bytes, room);
        compress(buffer, 1);
        bytes += room;
        size -= room;
    }
    const std::size_t blocks = size / BlockSize;
    if (blocks != 0) compress(bytes, blocks);
    std::memcpy(buffer, bytes + blocks * BlockSize, size % BlockSize);
}

// Closes the message: a one bit, zeros, and the message's length in bits as a big-endian
// number filling the last LengthBytes bytes of the final block (8 for SHA-1 and SHA-256, 16 for
// SHA-512, whose high half only bytes counts of 2^61 and more reach).
template <std::size_t BlockSize, std::size_t LengthBytes, class Compress>
void Pad(std::uint8_t (&buffer)[BlockSize], std::uint64_t length, Compress compress) {
    std::size_t index = length % BlockSize;
    buffer[index++] = 0x80;
    if (index > BlockSize - LengthBytes) {
        std::memset(buffer + index, 0, BlockSize - index);
        compress(buffer, 1);
        index = 0;
    }
    std::memset(buffer + index, 0, BlockSize - 8 - index);
    if constexpr (LengthBytes == 16) StoreBE64(length >> 61, buffer + BlockSize - 16);
    StoreBE64(length << 3, buffer + BlockSize - 8);
    compress(buffer, 1);
}

}  // namespace sha_feed
