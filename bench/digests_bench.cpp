// The engines beyond MD5 and the SHA-1/SHA-2 family, each on one core against its reference in
// the same binary, in alternating turns over the same cached data: OpenSSL's digest where it
// has the algorithm, else the reference's own library.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <optional>

#include "BenchSupport.h"
#include "crc32.h"

namespace {

// As in sha_bench: 16 KiB pieces from a 1 MiB buffer that stays in the core's second-level
// cache, 4 pieces a turn, 1 GiB a side per repetition.
constexpr std::size_t PieceSize = 16384;
constexpr std::size_t PoolSize = 1 << 20;
constexpr int PiecesPerTurn = 4;
constexpr int TurnsPerGiB = (1 << 30) / (PiecesPerTurn * PieceSize);

// Ours and theirs each fed the pool's pieces in turn; feed(offset) feeds one piece.
template <class Ours, class Theirs>
void PiecesInTurns(benchmark::State& state, Ours ours, Theirs theirs) {
    std::size_t oursAt = 0, theirAt = 0;
    TakeTurns(
        state, PiecesPerTurn * PieceSize,
        [&] {
            for (int i = 0; i < PiecesPerTurn; ++i, oursAt = (oursAt + PieceSize) % PoolSize)
                ours(oursAt);
        },
        [&] {
            for (int i = 0; i < PiecesPerTurn; ++i, theirAt = (theirAt + PieceSize) % PoolSize)
                theirs(theirAt);
        });
}

const std::vector<std::uint8_t>& Pool() {
    static const auto pool = SampleBytes(PoolSize);
    return pool;
}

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
    TCrc32Context ours;
    Crc32Start(ours);
    uLong theirs = crc32_z(0, nullptr, 0);
    PiecesInTurns(
        state, [&](std::size_t at) { Crc32Feed(ours, Pool().data() + at, PieceSize); },
        [&](std::size_t at) { theirs = crc32_z(theirs, Pool().data() + at, PieceSize); });
    benchmark::DoNotOptimize(theirs);
    ForceCrc32Kernel(std::nullopt);
}

}  // namespace

BENCHMARK_CAPTURE(Crc32, automatic, std::nullopt)->Iterations(TurnsPerGiB);
BENCHMARK_CAPTURE(Crc32, portable, TCrc32Kernel::Portable)->Iterations(TurnsPerGiB / 4);

BENCHMARK_MAIN();
