/*
 * Hashes messages with SHA-512 and SHA-384, which share everything here but the initial chaining
 * value and the digest's length. Feeding and finishing pass the context's buffer and length to the
 * sha_feed helpers, with a callback that sends blocks to Sha512CompressBlocks. That picks the AVX2
 * or the portable kernel on each call, and a choice forced for the whole process comes before the
 * detected one. Finishing zeroes the context, so it must be started again before its next message.
 */
#include "sha512.h"

#include <bit>
#include <cstring>

#include "forced_kernel.h"
#include "hex_text.h"
#include "sha512_kernels.h"
#include "sha_constants.h"
#include "sha_feed.h"

namespace {

// One round, with the eight working variables passed in their rotated roles: only d and h
// change, d becoming the new e and h the new a, so rotating the names instead of the values
// costs no moves.
inline void Round(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& d,
                  std::uint64_t e, std::uint64_t f, std::uint64_t g, std::uint64_t& h,
                  std::uint64_t kw) {
    const std::uint64_t sigma1 = std::rotr(e, 14) ^ std::rotr(e, 18) ^ std::rotr(e, 41);
    // Where a bit of e is 1 the two g terms cancel and leave f; where it is 0, g remains. This
    // equals (e & f) | (~e & g) without the NOT.
    const std::uint64_t choose = g ^ (e & (f ^ g));
    const std::uint64_t t1 = h + kw + choose + sigma1;
    const std::uint64_t sigma0 = std::rotr(a, 28) ^ std::rotr(a, 34) ^ std::rotr(a, 39);
    const std::uint64_t majority = (a & b) | (c & (a | b));
    d += t1;
    h = t1 + sigma0 + majority;
}

// The message schedule in a ring of 16 words: word t replaces word t - 16.
inline std::uint64_t Schedule(std::uint64_t (&w)[16], int t) {
    const std::uint64_t w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
    const std::uint64_t s0 = std::rotr(w15, 1) ^ std::rotr(w15, 8) ^ (w15 >> 7);
    const std::uint64_t s1 = std::rotr(w2, 19) ^ std::rotr(w2, 61) ^ (w2 >> 6);
    // The slot still holds word t - 16, so += supplies that term. Calls must come once per t in
    // rising order: t = 16 reads slots 1, 9 and 14 and overwrites slot 0.
    return w[t & 15] += s1 + w[(t - 7) & 15] + s0;
}

TForcedKernel<TSha512Kernel> forced;

}  // namespace

// Updates state in place; a count of zero leaves it as it was.
void sha512_kernels::CompressPortable(std::uint64_t state[8], const std::uint8_t* blocks,
                                      std::size_t count) {
    std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (; count != 0; --count, blocks += 128) {
        std::uint64_t w[16];
        for (int t = 0; t < 16; ++t) w[t] = sha_feed::LoadBE64(blocks + 8 * t);
#pragma GCC unroll 10
        // Eight rounds bring each variable back to its own name, so a step can repeat the same
        // eight calls; ten steps make the 80 rounds.
        for (int t = 0; t < 80; t += 8) {
            const auto word = [&](int i) {
                return Sha512K[t + i] + (t < 16 ? w[t + i] : Schedule(w, t + i));
            };
            Round(a, b, c, d, e, f, g, h, word(0));
            Round(h, a, b, c, d, e, f, g, word(1));
            Round(g, h, a, b, c, d, e, f, word(2));
            Round(f, g, h, a, b, c, d, e, word(3));
            Round(e, f, g, h, a, b, c, d, word(4));
            Round(d, e, f, g, h, a, b, c, word(5));
            Round(c, d, e, f, g, h, a, b, word(6));
            Round(b, c, d, e, f, g, h, a, word(7));
        }
        // Each variable ends up equal to its updated state word, so the next block starts without
        // reloading.
        a = state[0] += a;
        b = state[1] += b;
        c = state[2] += c;
        d = state[3] += d;
        e = state[4] += e;
        f = state[5] += f;
        g = state[6] += g;
        h = state[7] += h;
    }
}

bool Sha512KernelSupported(TSha512Kernel kernel) {
    switch (kernel) {
        case TSha512Kernel::Portable: return true;
#if defined(__x86_64__) || defined(__i386__)
        // This also asks whether the operating system saves the 256-bit registers.
        case TSha512Kernel::Avx2:
            // AVX2 alone is not enough: without both BMI sets the portable kernel is used.
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                   __builtin_cpu_supports("bmi2");
#else
        case TSha512Kernel::Avx2: return false;
#endif
    }
    // Reached only by a value outside the enumerators.
    return false;
}

TSha512Kernel Sha512KernelInUse() {
    // Detection runs once, on the first call; the forced choice is asked for every time.
    static const TSha512Kernel best =
        Sha512KernelSupported(TSha512Kernel::Avx2) ? TSha512Kernel::Avx2 : TSha512Kernel::Portable;
    return forced.Get().value_or(best);
}

bool ForceSha512Kernel(std::optional<TSha512Kernel> kernel) {
    return forced.Force(kernel, Sha512KernelSupported);
}

const char* Sha512KernelName(TSha512Kernel kernel) {
    switch (kernel) {
        case TSha512Kernel::Portable: return "portable";
        case TSha512Kernel::Avx2: return "avx2";
    }
    return "?";
}

// The kernel is chosen once per call, not per block, so long runs spread that cost.
void Sha512CompressBlocks(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t count) {
#if defined(__x86_64__) || defined(__i386__)
    if (Sha512KernelInUse() == TSha512Kernel::Avx2)
        return sha512_kernels::CompressAvx2(state, blocks, count);
#endif
    sha512_kernels::CompressPortable(state, blocks, count);
}

namespace {

void Start(TSha512Context& context, const std::uint64_t (&initial)[8]) {
    std::memcpy(context.state, initial, sizeof context.state);
    context.length = 0;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

// Pads, writes the first `size` bytes of the chaining value and wipes the context.
void Finish(std::uint8_t* digest, std::size_t size, TSha512Context& context) {
    // Blocks are 128 bytes, and the length field takes 16: 111 leftover bytes plus the 0x80 byte
    // still fit one block, 112 need a second.
    sha_feed::Pad<128, 16>(context.buffer, context.length,
                           [&](const std::uint8_t* blocks, std::size_t count) {
                               Sha512CompressBlocks(context.state, blocks, count);
                           });
    // All eight words are written out first because a digest may be shorter: SHA-384 keeps 48 of
    // the 64 bytes, dropping the last two words. A size above 64 would read past the array.
    std::uint8_t whole[64];
    for (int i = 0; i < 8; ++i) sha_feed::StoreBE64(context.state[i], whole + 8 * i);
    std::memcpy(digest, whole, size);
    std::memset(&context, 0, sizeof context);
}

}  // namespace

void Sha512Start(TSha512Context& context) { Start(context, Sha512Initial); }
// Nothing in the context records which variant was started, so the caller must pair this with
// Sha384Finish.
void Sha384Start(TSha512Context& context) { Start(context, Sha384Initial); }

void Sha512Feed(TSha512Context& context, const void* data, std::size_t length) {
    // The callback works on the context by reference, so each run of blocks continues from the
    // chaining value the previous one left.
    sha_feed::Feed(context.buffer, context.length, data, length,
                   [&](const std::uint8_t* blocks, std::size_t count) {
                       Sha512CompressBlocks(context.state, blocks, count);
                   });
}

void Sha512Finish(TSha512Digest& digest, TSha512Context& context) {
    Finish(digest.data(), digest.size(), context);
}

void Sha384Finish(TSha384Digest& digest, TSha512Context& context) {
    Finish(digest.data(), digest.size(), context);
}

std::string Sha512ToText(const TSha512Digest& digest) {
    return HexText(digest.data(), digest.size());
}

std::string Sha384ToText(const TSha384Digest& digest) {
    return HexText(digest.data(), digest.size());
}
