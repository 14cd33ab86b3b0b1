// On Linux the chunks lie in huge pages where the system has them to give.
//
// Over 64 cached files of 32 MiB a worker copies and digests its 8 MiB of chunks again and again;
// in 4 KiB pages those are 2,048 entries that the address translation keeps missing, which
// showed as a tenth of the run's processor time on a virtual machine here. In 2 MiB pages
// they are four.
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "ChunkMemory.h"

namespace {
constexpr std::size_t HugePage = std::size_t{2} << 20;
}

TChunkMemory::TChunkMemory(std::size_t bytes) {
    // Room to start on a huge page's boundary; the pages beyond the chunks are never touched,
    // so they cost no memory.
    heldBytes_ = bytes + HugePage;
    held_ = ::mmap(nullptr, heldBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (held_ == MAP_FAILED) throw std::bad_alloc();
    const auto start = (reinterpret_cast<std::uintptr_t>(held_) + HugePage - 1) & ~(HugePage - 1);
    data_ = reinterpret_cast<void*>(start);
    // Only advice: where huge pages are switched off or run out, the pages are the usual ones.
    ::madvise(data_, bytes, MADV_HUGEPAGE);
}

TChunkMemory::~TChunkMemory() { ::munmap(held_, heldBytes_); }
