// The engines beyond MD5 and the SHA-1/SHA-2 family against their references, in alternating
// turns over the same cached data: on one core against zlib (CRC-32), libxxhash (XXH3) and
// OpenSSL (BLAKE2b-512, SHA-3, SM3); the program itself over a cached file against b2sum on one
// core and b3sum on every core (BLAKE3, also against the program's SHA-256 on one).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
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
#include <vector>

#include "BenchSupport.h"
#include "CachedPieces.h"
#include "blake2b.h"
#include "blake3.h"
#include "crc32.h"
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

// A command over the file, its output thrown away.
bool Over(const TCachedFile& file, const std::string& command) {
    return std::system((command + " " + file.path() + " >/dev/null").c_str()) == 0;
}

const std::string Program = std::string("'") + CHECKMD5_PROGRAM + "'";

// Whole processes over the same cached file in alternating turns, by the wall clock: what a user
// waits for, whatever cores each uses.
void ProgramAgainstTool(benchmark::State& state, const TCachedFile& file, const std::string& ours,
                        const std::string& theirs) {
    TakeTurns<std::chrono::steady_clock>(
        state, double(file.size()),
        [&] {
            if (!Over(file, ours)) state.SkipWithError("the program failed");
        },
        [&] {
            if (!Over(file, theirs)) state.SkipWithError("the tool failed");
        });
}

// One cached 1 GiB file through the program's run, BLAKE3 on every core, against b3sum, which
// maps the file and hashes it on every core.
void Blake3File(benchmark::State& state) {
    state.SetLabel(Blake3KernelName(Blake3KernelInUse()));
    ProgramAgainstTool(state, GiBFile(), Program + " -p -a blake3", "b3sum --no-names");
}

// The same file through the program's run in BLAKE3 against SHA-256 (one core): what one big
// file gains by choosing BLAKE3.
void Blake3FileAgainstSha256(benchmark::State& state) {
    ProgramAgainstTool(state, GiBFile(), Program + " -p -a blake3", Program + " -p -a sha256");
}

void Blake2bStart512(TBlake2bContext& context) { Blake2bStart(context, 64); }

const TCachedFile& QuarterGiBFile() {
    static const TCachedFile file(std::size_t(1) << 28);
    return file;
}

// Through the program's run against b2sum, both on one core.
void Blake2bFile(benchmark::State& state) {
    state.SetLabel(Blake2bKernelName(Blake2bKernelInUse()));
    ProgramAgainstTool(state, QuarterGiBFile(), Program + " -p -a blake2b", "b2sum");
}

// In memory against OpenSSL's BLAKE2b-512, with the kernel forced or, with std::nullopt, the
// one the engine chose.
void Blake2b(benchmark::State& state, std::optional<TBlake2bKernel> kernel) {
    if (!Use(state, ForceBlake2bKernel, kernel)) return;
    state.SetLabel(Blake2bKernelName(Blake2bKernelInUse()));
    AgainstOpenSsl<TBlake2bContext, Blake2bStart512, Blake2bFeed>(state, EVP_blake2b512());
    ForceBlake2bKernel(std::nullopt);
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
BENCHMARK_CAPTURE(Blake2b, automatic, std::nullopt)->Iterations(TurnsPerGiB / 4);
BENCHMARK_CAPTURE(Blake2b, portable, TBlake2bKernel::Portable)->Iterations(TurnsPerGiB / 4);
BENCHMARK_CAPTURE(Blake2b, sse41, TBlake2bKernel::Sse41)->Iterations(TurnsPerGiB / 4);
BENCHMARK(Xxh3)->Iterations(TurnsPerGiB * 4);
BENCHMARK(Sha3_256)->Iterations(TurnsPerGiB / 4);
BENCHMARK(Sha3_512)->Iterations(TurnsPerGiB / 8);
BENCHMARK(Sm3)->Iterations(TurnsPerGiB / 4);

BENCHMARK_MAIN();
