// The memory a worker's reads land in and its digests read from: a few MiB, written by the
// system's copy out of the page cache and read back at once, chunk after chunk.
#pragma once

#include <cstddef>

class TChunkMemory {
public:
    // At least bytes, aligned to 4 KiB, which reads past the page cache need.
    explicit TChunkMemory(std::size_t bytes);
    ~TChunkMemory();
    TChunkMemory(const TChunkMemory&) = delete;
    TChunkMemory& operator=(const TChunkMemory&) = delete;

    void* data() const { return data_; }

private:
    void* data_ = nullptr;
    void* held_ = nullptr;  // what the system gave, which may start before data_
    std::size_t heldBytes_ = 0;
};
