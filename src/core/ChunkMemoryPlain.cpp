// Elsewhere the chunks are plain memory, aligned as reads past the cache need.
#include <new>

#include "ChunkMemory.h"

namespace {
constexpr std::align_val_t PageAlignment{4096};
}

TChunkMemory::TChunkMemory(std::size_t bytes)
    : data_(::operator new(bytes, PageAlignment)), held_(data_), heldBytes_(bytes) {}

TChunkMemory::~TChunkMemory() { ::operator delete(held_, PageAlignment); }
