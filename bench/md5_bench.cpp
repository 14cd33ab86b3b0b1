// The digest engine against OpenSSL's MD5, side by side in one binary so that both see the
// same machine state. The figure that matters is Md5Feed over 16384-byte pieces, the chunk
// size the batch run reads; the whole-message cases show the fixed cost of start and finish.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>

#include "BenchSupport.h"
#include "md5.h"

namespace {

constexpr std::size_t PieceSize = 16384;

void Ours_Feed16K(benchmark::State& state) {
    const auto piece = SampleBytes(PieceSize);
    TMd5Context context;
    Md5Start(context);
    for (auto _ : state) {
        Md5Feed(context, piece.data(), PieceSize);
        benchmark::DoNotOptimize(context.state);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * PieceSize);
}

void OpenSSL_Feed16K(benchmark::State& state) {
    const auto piece = SampleBytes(PieceSize);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    for (auto _ : state) {
        EVP_DigestUpdate(context, piece.data(), PieceSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * PieceSize);
    EVP_MD_CTX_free(context);
}

// The two side by side: runs of four 16 KiB pieces each, taking turns (see TakeTurns), whose
// ratio holds far steadier than that of the two benchmarks above, run one after the other.
void SideBySide_Feed16K(benchmark::State& state) {
    constexpr int PiecesPerTurn = 4;
    const auto piece = SampleBytes(PieceSize);
    TMd5Context ours;
    Md5Start(ours);
    EVP_MD_CTX* openssl = EVP_MD_CTX_new();
    EVP_DigestInit_ex(openssl, EVP_md5(), nullptr);
    TakeTurns(
        state, PiecesPerTurn * PieceSize,
        [&] {
            for (int i = 0; i < PiecesPerTurn; ++i) Md5Feed(ours, piece.data(), PieceSize);
        },
        [&] {
            for (int i = 0; i < PiecesPerTurn; ++i)
                EVP_DigestUpdate(openssl, piece.data(), PieceSize);
        });
    EVP_MD_CTX_free(openssl);
}

void Ours_Message(benchmark::State& state) {
    const auto size = std::size_t(state.range(0));
    const auto message = SampleBytes(size);
    TMd5Context context;
    TMd5Digest digest;
    for (auto _ : state) {
        Md5Start(context);
        Md5Feed(context, message.data(), std::uint32_t(size));
        Md5Finish(digest, context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

void OpenSSL_Message(benchmark::State& state) {
    const auto size = std::size_t(state.range(0));
    const auto message = SampleBytes(size);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const EVP_MD* md5 = EVP_md5();
    unsigned char digest[16];
    unsigned int digestLength = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(context, md5, nullptr);
        EVP_DigestUpdate(context, message.data(), size);
        EVP_DigestFinal_ex(context, digest, &digestLength);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
    EVP_MD_CTX_free(context);
}

void DigestText(benchmark::State& state) {
    TMd5Digest digest{};
    for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = std::uint8_t(i * 17 + 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(digest);
        benchmark::DoNotOptimize(Md5ToText(digest));
    }
}

}  // namespace

BENCHMARK(Ours_Feed16K);
BENCHMARK(OpenSSL_Feed16K);
BENCHMARK(SideBySide_Feed16K);
BENCHMARK(Ours_Message)->Arg(0)->Arg(55)->Arg(64)->Arg(1000);
BENCHMARK(OpenSSL_Message)->Arg(0)->Arg(55)->Arg(64)->Arg(1000);
BENCHMARK(DigestText);

BENCHMARK_MAIN();
