// One engine against a reference on one core, both fed the same cached data in the pieces the
// batch run feeds, in alternating turns (see TakeTurns).
#pragma once

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BenchSupport.h"

// The batch run reads 128 KiB chunks and OpenSSL's own tool 8 KiB ones, so the data is fed in
// 16 KiB pieces from a 1 MiB buffer that stays in the core's second-level cache. A turn is 4
// pieces; a repetition is 16384 turns, 1 GiB for each side.
inline constexpr std::size_t PieceSize = 16384;
inline constexpr std::size_t PoolSize = 1 << 20;
inline constexpr int PiecesPerTurn = 4;
inline constexpr int TurnsPerGiB = (1 << 30) / (PiecesPerTurn * PieceSize);

inline const std::vector<std::uint8_t>& Pool() {
    static const auto pool = SampleBytes(PoolSize);
    return pool;
}

// ours(piece) and theirs(piece) each feed one piece of the pool, in turns.
template <class Ours, class Theirs>
void PiecesInTurns(benchmark::State& state, Ours ours, Theirs theirs) {
    std::size_t oursAt = 0, theirAt = 0;
    TakeTurns(
        state, PiecesPerTurn * PieceSize,
        [&] {
            for (int i = 0; i < PiecesPerTurn; ++i, oursAt = (oursAt + PieceSize) % PoolSize)
                ours(Pool().data() + oursAt);
        },
        [&] {
            for (int i = 0; i < PiecesPerTurn; ++i, theirAt = (theirAt + PieceSize) % PoolSize)
                theirs(Pool().data() + theirAt);
        });
}

template <class Context, void (*Start)(Context&), void (*Feed)(Context&, const void*, std::size_t)>
void AgainstOpenSsl(benchmark::State& state, const EVP_MD* reference) {
    Context ours;
    Start(ours);
    EVP_MD_CTX* openssl = EVP_MD_CTX_new();
    EVP_DigestInit_ex(openssl, reference, nullptr);
    PiecesInTurns(
        state, [&](const std::uint8_t* piece) { Feed(ours, piece, PieceSize); },
        [&](const std::uint8_t* piece) { EVP_DigestUpdate(openssl, piece, PieceSize); });
    EVP_MD_CTX_free(openssl);
}
