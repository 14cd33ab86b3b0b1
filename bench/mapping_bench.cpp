// Reading a cached file through a mapping of it against copying it out of the page cache in
// the run's 128 KiB chunks, by file size, in alternating turns on one core (TakeTurns).
//
// A mapping saves the copy but pays for every page it maps: the system fills a page table
// entry per 4 KiB page, the processor walks to it on the first touch, and unmapping takes it
// down again. Where that costs less than copying 4 KiB, big cached files are better digested
// straight from a mapping. Both sides open and close each file and read every byte once from
// memory (a sum of its words, far cheaper than any digest), so the ratio is that of the two
// ways of getting the bytes. Files are written by the benchmark and stay in the page cache;
// each turn takes the next of 256 MiB of them, so that no turn finds its bytes in the
// processor's caches.
//
// How a file was written decides how the page cache holds it: one large write leaves it in
// large pieces (up to 2 MiB, which a mapping takes with one entry per piece), writes of 8 KiB
// (head -c, most programs that stream) in pages of 4 KiB or little more. Both are measured.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t ChunkSize = 128 * 1024;
constexpr std::size_t HugePage = std::size_t{2} << 20;
constexpr std::size_t FilesBytes = std::size_t{256} << 20;

// Files of one size, 256 MiB of them, each written in writes of `piece` bytes, removed at the
// end.
class TCachedFiles {
public:
    TCachedFiles(std::size_t size, std::size_t piece) {
        char folder[] = "/tmp/mapping_bench.XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        folder_ = folder;
        const std::vector<std::uint8_t> bytes = SampleBytes(size);
        for (std::size_t i = 0; i < FilesBytes / size; ++i) {
            paths_.push_back(folder_ + "/f" + std::to_string(i));
            const int descriptor = ::open(paths_.back().c_str(), O_WRONLY | O_CREAT, 0600);
            if (descriptor < 0) std::abort();
            for (std::size_t at = 0; at < size; at += piece) {
                const std::size_t length = std::min(piece, size - at);
                if (::write(descriptor, bytes.data() + at, length) != ssize_t(length)) std::abort();
            }
            ::close(descriptor);
        }
    }
    ~TCachedFiles() { fs::remove_all(folder_); }

    const std::string& next() {
        next_ = (next_ + 1) % paths_.size();
        return paths_[next_];
    }

private:
    std::string folder_;
    std::vector<std::string> paths_;
    std::size_t next_ = 0;
};

TCachedFiles& FilesOf(std::size_t size, std::size_t piece) {
    static std::map<std::pair<std::size_t, std::size_t>, std::unique_ptr<TCachedFiles>> files;
    auto& entry = files[{size, piece}];
    if (!entry) entry = std::make_unique<TCachedFiles>(size, piece);
    return *entry;
}

std::uint64_t SumOfWords(const std::uint8_t* bytes, std::size_t length) {
    const auto* words = reinterpret_cast<const std::uint64_t*>(bytes);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < length / 8; ++i) sum += words[i];
    return sum;
}

// The run's chunks: huge pages where the system gives them, reused for every file.
struct THugeBuffer {
    THugeBuffer() {
        memory = static_cast<std::uint8_t*>(std::aligned_alloc(HugePage, HugePage));
        ::madvise(memory, HugePage, MADV_HUGEPAGE);
        for (std::size_t i = 0; i < HugePage; i += 4096) memory[i] = 0;
    }
    ~THugeBuffer() { std::free(memory); }
    std::uint8_t* memory;
};

void MappingAgainstCopy(benchmark::State& state) {
    // A piece of 0 writes each file whole.
    const auto size = std::size_t(state.range(0));
    TCachedFiles& files = FilesOf(size, state.range(1) == 0 ? size : std::size_t(state.range(1)));
    THugeBuffer buffer;
    std::uint64_t sum = 0;
    TakeTurns(
        state, double(size),
        [&] {
            const int descriptor = ::open(files.next().c_str(), O_RDONLY | O_CLOEXEC);
            void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor, 0);
            if (mapped == MAP_FAILED) std::abort();
            // The page table filled in one call, not a fault per few pages (Linux 5.14).
            ::madvise(mapped, size, MADV_POPULATE_READ);
            sum += SumOfWords(static_cast<const std::uint8_t*>(mapped), size);
            ::munmap(mapped, size);
            ::close(descriptor);
        },
        [&] {
            const int descriptor = ::open(files.next().c_str(), O_RDONLY | O_CLOEXEC);
            for (std::size_t offset = 0; offset < size; offset += ChunkSize) {
                const ssize_t got = ::pread(descriptor, buffer.memory, ChunkSize, off_t(offset));
                if (got <= 0) std::abort();
                sum += SumOfWords(buffer.memory, std::size_t(got));
            }
            ::close(descriptor);
        });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(MappingAgainstCopy)
    ->ArgsProduct({{256 << 10, 2 << 20, 32 << 20}, {8 << 10, 0}})
    ->ArgNames({"size", "written_in"});

}  // namespace

BENCHMARK_MAIN();
