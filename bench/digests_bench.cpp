// The engines beyond MD5 and the SHA-1/SHA-2 family against their references, in alternating
// turns over the same cached data: on one core against zlib (CRC-32), libxxhash (XXH3) and
// OpenSSL (BLAKE2b-512, SHA-3, SM3); over a cached file against b2sum on one core and b3sum
// on every core (BLAKE3, also against our SHA-256 on one).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xxhash.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "CachedPieces.h"
#include "blake2b.h"
#include "blake3.h"
#include "crc32.h"
#include "sha256.h"
#include "sha3.h"
#include "sm3.h"
#include "xxh3.h"

namespace {

// Forces the kernel for the benchmark's life, or says why not.
template <class Kernel>
bool Use(benchmark::State& state, bool (*force)(std::optional<Kernel>),
         std::optional<Kernel> kernel) {
    if (force(kernel)) return true;
    state.SkipWithError("this processor cannot run the kernel");
    return false;
}

// Against zlib's crc32, the same checksum.
void Crc32(benchmark::State& state, std::optional<TCrc32Kernel> kernel) {
    if (!Use(state, ForceCrc32Kernel, kernel)) return;
    state.SetLabel(Crc32KernelName(Crc32KernelInUse()));
    TCrc32Context ours;
    Crc32Start(ours);
    uLong theirs = crc32_z(0, nullptr, 0);
    PiecesInTurns(
        state, [&](const std::uint8_t* piece) { Crc32Feed(ours, piece, PieceSize); },
        [&](const std::uint8_t* piece) { theirs = crc32_z(theirs, piece, PieceSize); });
    benchmark::DoNotOptimize(theirs);
    ForceCrc32Kernel(std::nullopt);
}

// A file of sample bytes in the temporary folder, written once and read once so that the
// system keeps it cached, removed at exit.
class TCachedFile {
public:
    explicit TCachedFile(std::size_t size) : size_(size) {
        const char* folder = std::getenv("TMPDIR");
        path_ = std::string(folder != nullptr ? folder : "/tmp") + "/digests_bench.XXXXXX";
        const int file = ::mkstemp(path_.data());
        const auto block = SampleBytes(1 << 20);
        for (std::size_t at = 0; at < size; at += block.size()) {
            if (::write(file, block.data(), block.size()) != ssize_t(block.size())) std::abort();
        }
        ::close(file);
    }
    ~TCachedFile() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }
    std::size_t size() const { return size_; }

private:
    std::string path_;
    std::size_t size_;
};

const TCachedFile& GiBFile() {
    static const TCachedFile file(std::size_t(1) << 30);
    return file;
}

// The file mapped, as b3sum reads it, for the time of a call.
template <class Use>
void Mapped(const TCachedFile& file, Use use) {
    const int descriptor = ::open(file.path().c_str(), O_RDONLY);
    void* bytes = ::mmap(nullptr, file.size(), PROT_READ, MAP_PRIVATE, descriptor, 0);
    ::close(descriptor);
    if (bytes == MAP_FAILED) std::abort();
    use(static_cast<const std::uint8_t*>(bytes));
    ::munmap(bytes, file.size());
}

void Blake3OnEveryCore(const std::uint8_t* bytes, std::size_t size) {
    TBlake3Context context;
    Blake3Start(context);
    Blake3FeedOnThreads(context, bytes, size, std::max(1u, std::thread::hardware_concurrency()));
    TBlake3Digest digest;
    Blake3Finish(digest, context);
    benchmark::DoNotOptimize(digest);
}

// One cached 1 GiB file through BLAKE3 on every core against b3sum, which does the same.
void Blake3File(benchmark::State& state) {
    state.SetLabel(Blake3KernelName(Blake3KernelInUse()));
    const TCachedFile& file = GiBFile();
    const std::string b3sum = "b3sum --no-names " + file.path() + " >/dev/null";
    TakeTurns(
        state, double(file.size()),
        [&] {
            Mapped(file, [&](const std::uint8_t* bytes) { Blake3OnEveryCore(bytes, file.size()); });
        },
        [&] {
            if (std::system(b3sum.c_str()) != 0) state.SkipWithError("b3sum failed");
        });
}

// The same file through BLAKE3 on every core against our SHA-256 on one: what one big file
// gains by choosing BLAKE3.
void Blake3FileAgainstSha256(benchmark::State& state) {
    const TCachedFile& file = GiBFile();
    Mapped(file, [&](const std::uint8_t* bytes) {
        TakeTurns(
            state, double(file.size()), [&] { Blake3OnEveryCore(bytes, file.size()); },
            [&] {
                TSha256Context context;
                Sha256Start(context);
                Sha256Feed(context, bytes, file.size());
                TSha256Digest digest;
                Sha256Finish(digest, context);
                benchmark::DoNotOptimize(digest);
            });
    });
}

// A cached file read in the batch run's 128 KiB pieces and fed to one of ours, against the
// reference tool over the same file.
template <class Context, void (*Feed)(Context&, const void*, std::size_t), class Start>
void FileAgainstTool(benchmark::State& state, const TCachedFile& file, Start start,
                     const std::string& tool) {
    const std::string command = tool + " " + file.path() + " >/dev/null";
    std::vector<std::uint8_t> piece(128 * 1024);
    TakeTurns(
        state, double(file.size()),
        [&] {
            const int descriptor = ::open(file.path().c_str(), O_RDONLY);
            Context context;
            start(context);
            ssize_t got;
            while ((got = ::read(descriptor, piece.data(), piece.size())) > 0)
                Feed(context, piece.data(), std::size_t(got));
            ::close(descriptor);
            benchmark::DoNotOptimize(context);
        },
        [&] {
            if (std::system(command.c_str()) != 0) state.SkipWithError("the tool failed");
        });
}

void Blake2bStart512(TBlake2bContext& context) { Blake2bStart(context, 64); }

const TCachedFile& QuarterGiBFile() {
    static const TCachedFile file(std::size_t(1) << 28);
    return file;
}

void Blake2bFile(benchmark::State& state) {
    FileAgainstTool<TBlake2bContext, Blake2bFeed>(state, QuarterGiBFile(), Blake2bStart512,
                                                  "b2sum");
}

// In memory against OpenSSL's BLAKE2b-512.
void Blake2b(benchmark::State& state) {
    AgainstOpenSsl<TBlake2bContext, Blake2bStart512, Blake2bFeed>(state, EVP_blake2b512());
}

void Sha3_256(benchmark::State& state) {
    AgainstOpenSsl<TSha3Context, Sha3_256Start, Sha3Feed>(state, EVP_sha3_256());
}

void Sha3_512(benchmark::State& state) {
    AgainstOpenSsl<TSha3Context, Sha3_512Start, Sha3Feed>(state, EVP_sha3_512());
}

// Against libxxhash, the library xxhsum is built on, with its own choice of vector code.
void Xxh3(benchmark::State& state) {
    state.SetLabel(Xxh3KernelName(Xxh3KernelInUse()));
    TXxh3Context ours;
    Xxh3Start(ours);
    XXH3_state_t* theirs = XXH3_createState();
    XXH3_64bits_reset(theirs);
    PiecesInTurns(
        state, [&](const std::uint8_t* piece) { Xxh3Feed(ours, piece, PieceSize); },
        [&](const std::uint8_t* piece) { XXH3_64bits_update(theirs, piece, PieceSize); });
    XXH3_freeState(theirs);
}

void Sm3(benchmark::State& state) {
    AgainstOpenSsl<TSm3Context, Sm3Start, Sm3Feed>(state, EVP_sm3());
}

// XXH3 measured the way `xxhsum -b` measures it, for comparison with the figure it prints: the
// best of many short runs over a 100 KB buffer, whole digests each.
void Xxh3BestRun(benchmark::State& state) {
    state.SetLabel(Xxh3KernelName(Xxh3KernelInUse()));
    const auto sample = SampleBytes(100 * 1024);
    constexpr int DigestsPerRun = 100;
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < DigestsPerRun; ++i) {
            TXxh3Context context;
            Xxh3Start(context);
            Xxh3Feed(context, sample.data(), sample.size());
            TXxh3Digest digest;
            Xxh3Finish(digest, context);
            benchmark::DoNotOptimize(digest);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, DigestsPerRun * double(sample.size()) / seconds / 1e6);
    }
    state.counters["best_MBps"] = best;
}

}  // namespace

BENCHMARK(Xxh3BestRun)->Iterations(1000);
BENCHMARK_CAPTURE(Crc32, automatic, std::nullopt)->Iterations(TurnsPerGiB);
BENCHMARK_CAPTURE(Crc32, portable, TCrc32Kernel::Portable)->Iterations(TurnsPerGiB / 4);
BENCHMARK(Blake3File)->Iterations(8)->UseRealTime();
BENCHMARK(Blake3FileAgainstSha256)->Iterations(4)->UseRealTime();
BENCHMARK(Blake2bFile)->Iterations(8)->UseRealTime();
BENCHMARK(Blake2b)->Iterations(TurnsPerGiB / 4);
BENCHMARK(Xxh3)->Iterations(TurnsPerGiB * 4);
BENCHMARK(Sha3_256)->Iterations(TurnsPerGiB / 4);
BENCHMARK(Sha3_512)->Iterations(TurnsPerGiB / 8);
BENCHMARK(Sm3)->Iterations(TurnsPerGiB / 4);

BENCHMARK_MAIN();
