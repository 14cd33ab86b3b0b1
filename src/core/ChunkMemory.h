// The memory a worker's reads land in and its digests read from: a few MiB, written by the
// system's copy out of the page cache and read back at once, chunk after chunk.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

class TChunkMemory {
public:
    // The huge page of x86-64 and arm64 Linux. The system gives one only where the advice to use
    // them covers all of it: a room of whole ones is all in huge pages.
    static constexpr std::size_t HugePage = std::size_t{2} << 20;
    static constexpr std::size_t WholeHugePages(std::size_t bytes) {
        return (bytes + HugePage - 1) / HugePage * HugePage;
    }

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

// For a standard container that may grow long (the paths of a list of many files): a long array
// lies in chunk memory of whole huge pages, where filling it costs a fault or two rather than one
// for each 4 KiB, which on a virtual machine here is most of what the filling costs. Short arrays
// stay on the heap.
template <class T>
struct TChunkAllocator {
    using value_type = T;
    // Before the array, the chunk memory that holds it.
    static constexpr std::size_t Header = 64;
    static constexpr std::size_t LongBytes = 256 * 1024;

    TChunkAllocator() = default;
    template <class U>
    TChunkAllocator(const TChunkAllocator<U>&) {}

    T* allocate(std::size_t count) {
        if (count * sizeof(T) < LongBytes) return std::allocator<T>().allocate(count);
        auto memory = std::make_unique<TChunkMemory>(
            TChunkMemory::WholeHugePages(Header + count * sizeof(T)));
        auto* start = static_cast<unsigned char*>(memory->data());
        const TChunkMemory* holder = memory.release();
        std::memcpy(start, &holder, sizeof holder);
        return reinterpret_cast<T*>(start + Header);
    }
    void deallocate(T* array, std::size_t count) {
        if (count * sizeof(T) < LongBytes) return std::allocator<T>().deallocate(array, count);
        const TChunkMemory* holder = nullptr;
        std::memcpy(&holder, reinterpret_cast<unsigned char*>(array) - Header, sizeof holder);
        delete holder;
    }
    template <class U>
    bool operator==(const TChunkAllocator<U>&) const {
        return true;
    }
};
