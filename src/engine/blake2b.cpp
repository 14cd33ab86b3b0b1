#include "blake2b.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <utility>

#include "blake2b_kernels.h"
#include "forced_kernel.h"
#include "hex_text.h"

namespace {

TForcedKernel<TBlake2bKernel> forced;

constexpr std::uint64_t InitialValue[8] = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

// Which message word each round's mixings take, in order; rounds 10 and 11 take those of 0 and 1.
constexpr std::uint8_t Sigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

inline void Mix(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
                std::uint64_t x, std::uint64_t y) {
    a += b + x;
    d = std::rotr(d ^ a, 32);
    c += d;
    b = std::rotr(b ^ c, 24);
    a += b + y;
    d = std::rotr(d ^ a, 16);
    c += d;
    b = std::rotr(b ^ c, 63);
}

template <int R>
inline void Round(std::uint64_t (&v)[16], const std::uint64_t (&m)[16]) {
    constexpr const std::uint8_t* s = Sigma[R % 10];
    Mix(v[0], v[4], v[8], v[12], m[s[0]], m[s[1]]);
    Mix(v[1], v[5], v[9], v[13], m[s[2]], m[s[3]]);
    Mix(v[2], v[6], v[10], v[14], m[s[4]], m[s[5]]);
    Mix(v[3], v[7], v[11], v[15], m[s[6]], m[s[7]]);
    Mix(v[0], v[5], v[10], v[15], m[s[8]], m[s[9]]);
    Mix(v[1], v[6], v[11], v[12], m[s[10]], m[s[11]]);
    Mix(v[2], v[7], v[8], v[13], m[s[12]], m[s[13]]);
    Mix(v[3], v[4], v[9], v[14], m[s[14]], m[s[15]]);
}

template <int... R>
inline void Rounds(std::uint64_t (&v)[16], const std::uint64_t (&m)[16],
                   std::integer_sequence<int, R...>) {
    (Round<R>(v, m), ...);
}

// The reference code's compression, over `blocks` whole blocks that are not the message's last
// in one call rather than one block per call: the compiler then keeps the chaining value in
// registers from block to block, which made it 1.1 times as fast as the reference code (and
// 1.08 times OpenSSL's) on AMD's Zen 5; one block per call, the same rounds were slower.
void CompressBlocks(blake2b_state& state, const std::uint8_t* data, std::size_t blocks) {
    std::uint64_t h[8];
    std::memcpy(h, state.h, sizeof h);
    for (; blocks > 0; --blocks, data += BLAKE2B_BLOCKBYTES) {
        std::uint64_t m[16];
        std::memcpy(m, data, sizeof m);
        if constexpr (std::endian::native == std::endian::big)
            for (auto& word : m) word = __builtin_bswap64(word);
        state.t[0] += BLAKE2B_BLOCKBYTES;
        state.t[1] += state.t[0] < BLAKE2B_BLOCKBYTES;
        std::uint64_t v[16] = {h[0],
                               h[1],
                               h[2],
                               h[3],
                               h[4],
                               h[5],
                               h[6],
                               h[7],
                               InitialValue[0],
                               InitialValue[1],
                               InitialValue[2],
                               InitialValue[3],
                               InitialValue[4] ^ state.t[0],
                               InitialValue[5] ^ state.t[1],
                               InitialValue[6] ^ state.f[0],
                               InitialValue[7] ^ state.f[1]};
        Rounds(v, m, std::make_integer_sequence<int, 12>());
        for (int i = 0; i < 8; ++i) h[i] ^= v[i] ^ v[i + 8];
    }
    std::memcpy(state.h, h, sizeof h);
}

// The reference code's blake2b_update over CompressBlocks: the buffer keeps the last bytes
// fed, a whole block at most, since the last block is compressed apart by blake2b_final.
void UpdatePortable(blake2b_state& state, const std::uint8_t* data, std::size_t length) {
    const std::size_t fill = BLAKE2B_BLOCKBYTES - state.buflen;
    if (length > fill) {
        std::memcpy(state.buf + state.buflen, data, fill);
        CompressBlocks(state, state.buf, 1);
        state.buflen = 0;
        data += fill;
        length -= fill;
        const std::size_t blocks = (length - 1) / BLAKE2B_BLOCKBYTES;
        CompressBlocks(state, data, blocks);
        data += blocks * BLAKE2B_BLOCKBYTES;
        length -= blocks * BLAKE2B_BLOCKBYTES;
    }
    std::memcpy(state.buf + state.buflen, data, length);
    state.buflen += length;
}

void Update(TBlake2bKernel kernel, blake2b_state& state, const void* data, std::size_t length) {
#if defined(__x86_64__) || defined(__i386__)
    if (kernel == TBlake2bKernel::Sse41) {
        blake2b_sse41_update(&state, data, length);
        return;
    }
#endif
    UpdatePortable(state, static_cast<const std::uint8_t*>(data), length);
}

// The features do not tell which kernel is faster. The SSE code works two of the four columns
// per instruction, one long chain of dependent vector operations: where a vector add takes two
// cycles and a scalar one one (AMD's Zen 5), it runs at half the speed of the portable code,
// whose four columns keep the scalar units busy; on processors before it the SSE code is held
// to be the faster. So both are timed once, over 64 blocks, at their best of a few turns taken in
// alternation (a turn that loses the processor only runs longer).
TBlake2bKernel Faster() {
    if (!Blake2bKernelSupported(TBlake2bKernel::Sse41)) return TBlake2bKernel::Portable;
    static const std::uint8_t sample[64 * BLAKE2B_BLOCKBYTES] = {};
    using TClock = std::chrono::steady_clock;
    const TBlake2bKernel kernels[] = {TBlake2bKernel::Portable, TBlake2bKernel::Sse41};
    TClock::duration best[2] = {TClock::duration::max(), TClock::duration::max()};
    for (int turn = 0; turn < 5; ++turn) {
        for (int k = 0; k < 2; ++k) {
            blake2b_state state;
            blake2b_init(&state, BLAKE2B_OUTBYTES);
            const auto start = TClock::now();
            Update(kernels[k], state, sample, sizeof sample);
            best[k] = std::min(best[k], TClock::now() - start);
        }
    }
    return best[1] < best[0] ? TBlake2bKernel::Sse41 : TBlake2bKernel::Portable;
}

}  // namespace

void Blake2bStart(TBlake2bContext& context, std::size_t digestSize) {
    if (digestSize == 0 || digestSize > Blake2bMaxDigestSize) digestSize = Blake2bMaxDigestSize;
    // Every kernel starts a message alike.
    blake2b_init(&context.state, digestSize);
}

void Blake2bFeed(TBlake2bContext& context, const void* data, std::size_t length) {
    // A null pointer may come with a zero length, and must not reach memcpy.
    if (length == 0) return;
    Update(Blake2bKernelInUse(), context.state, data, length);
}

void Blake2bFinish(TBlake2bDigest& digest, TBlake2bContext& context) {
    digest.bytes.fill(0);
    digest.size = context.state.outlen;
#if defined(__x86_64__) || defined(__i386__)
    if (Blake2bKernelInUse() == TBlake2bKernel::Sse41)
        blake2b_sse41_final(&context.state, digest.bytes.data(), digest.bytes.size());
    else
#endif
        blake2b_final(&context.state, digest.bytes.data(), digest.bytes.size());
    std::memset(&context, 0, sizeof context);
}

std::string Blake2bToText(const TBlake2bDigest& digest) {
    return HexText(digest.bytes.data(), digest.size);
}

bool Blake2bKernelSupported(TBlake2bKernel kernel) {
    switch (kernel) {
        case TBlake2bKernel::Portable: return true;
#if defined(__x86_64__) || defined(__i386__)
        case TBlake2bKernel::Sse41: return __builtin_cpu_supports("sse4.1");
#else
        case TBlake2bKernel::Sse41: return false;
#endif
    }
    return false;
}

TBlake2bKernel Blake2bKernelInUse() {
    static const TBlake2bKernel faster = Faster();
    return forced.Get().value_or(faster);
}

bool ForceBlake2bKernel(std::optional<TBlake2bKernel> kernel) {
    return forced.Force(kernel, Blake2bKernelSupported);
}

const char* Blake2bKernelName(TBlake2bKernel kernel) {
    switch (kernel) {
        case TBlake2bKernel::Portable: return "portable";
        case TBlake2bKernel::Sse41: return "sse41";
    }
    return "?";
}
