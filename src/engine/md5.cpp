#include "md5.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::uint8_t PaddingBlock[64] = {0x80};

// One step is a = b + rotl(a + f(b, c, d) + x[k] + t, s). A block is a single chain of 64
// such steps, each needing the b its predecessor has just produced, so the time per block is
// the latency from b to the new a times 64; everything that does not depend on b can run
// ahead in the spare execution units. Each round function below is therefore arranged to
// touch b as late as possible, and x[k] + t (known from the start) is added into a first.
// The longest b-to-a path is then two logic operations, an add, the rotate and the final add
// in rounds 1 and 4, and one operation fewer in rounds 2 and 3: (5 + 4 + 4 + 5) * 16 = 288
// dependent operations per 64-byte block.

// Returns x unchanged, but hides from the optimiser how it was computed, so the sum that
// produced it is done as written, ahead of b. Left free to reassociate, compilers have been
// seen to add the constant t last, to fold round 2's two disjoint terms back into a bitwise
// select, or to add the loop-carried chaining value last: each one more operation on the path.
inline std::uint32_t Opaque(std::uint32_t x) {
#if defined(__GNUC__)
    asm("" : "+r"(x));
#endif
    return x;
}

// Round 1, F = (b & c) | (~b & d): choosing bitwise between c and d is d ^ (b & (c ^ d)),
// and c ^ d does not wait for b.
template <int S>
inline void StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t xt) {
    a = Opaque(a + xt);
    a += d ^ (b & (c ^ d));
    a = std::rotl(a, S) + b;
}

// Round 2, G = (b & d) | (c & ~d): the two terms select disjoint bits, so the OR is also a
// sum, and c & ~d can join a before b exists. Only b & d is left on the path.
template <int S>
inline void StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t xt) {
    a = Opaque(a + xt + (c & ~d));
    a += b & d;
    a = std::rotl(a, S) + b;
}

// Round 3, H = b ^ c ^ d, with c ^ d formed early.
template <int S>
inline void StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t xt) {
    a = Opaque(a + xt);
    a += b ^ (c ^ d);
    a = std::rotl(a, S) + b;
}

// Round 4, I = c ^ (b | ~d), with ~d formed early.
template <int S>
inline void StepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t xt, std::uint32_t base) {
    a = Opaque(a + xt);
    a += c ^ (b | ~d);
    a = std::rotl(a, S) + base;
}

template <int S>
inline void StepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t xt) {
    StepI<S>(a, b, c, d, xt, b);
}

// Folds `count` consecutive 64-byte blocks into the state. The state stays in registers from
// one block to the next instead of going through memory between them.
void CompressBlocks(std::uint32_t state[4], const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count != 0; --count, blocks += 64) {
        // Assembling the words from bytes is right on any byte order; on little-endian targets
        // the compiler (g++ 12, checked) turns each into one plain load from the caller's
        // bytes, without copying the block, so a native-order load path would gain nothing.
        std::uint32_t x[16];
        LoadWordsLE(blocks, x, 64);
        const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        StepF<7>(a, b, c, d, x[0] + 0xd76aa478);
        StepF<12>(d, a, b, c, x[1] + 0xe8c7b756);
        StepF<17>(c, d, a, b, x[2] + 0x242070db);
        StepF<22>(b, c, d, a, x[3] + 0xc1bdceee);
        StepF<7>(a, b, c, d, x[4] + 0xf57c0faf);
        StepF<12>(d, a, b, c, x[5] + 0x4787c62a);
        StepF<17>(c, d, a, b, x[6] + 0xa8304613);
        StepF<22>(b, c, d, a, x[7] + 0xfd469501);
        StepF<7>(a, b, c, d, x[8] + 0x698098d8);
        StepF<12>(d, a, b, c, x[9] + 0x8b44f7af);
        StepF<17>(c, d, a, b, x[10] + 0xffff5bb1);
        StepF<22>(b, c, d, a, x[11] + 0x895cd7be);
        StepF<7>(a, b, c, d, x[12] + 0x6b901122);
        StepF<12>(d, a, b, c, x[13] + 0xfd987193);
        StepF<17>(c, d, a, b, x[14] + 0xa679438e);
        StepF<22>(b, c, d, a, x[15] + 0x49b40821);

        StepG<5>(a, b, c, d, x[1] + 0xf61e2562);
        StepG<9>(d, a, b, c, x[6] + 0xc040b340);
        StepG<14>(c, d, a, b, x[11] + 0x265e5a51);
        StepG<20>(b, c, d, a, x[0] + 0xe9b6c7aa);
        StepG<5>(a, b, c, d, x[5] + 0xd62f105d);
        StepG<9>(d, a, b, c, x[10] + 0x02441453);
        StepG<14>(c, d, a, b, x[15] + 0xd8a1e681);
        StepG<20>(b, c, d, a, x[4] + 0xe7d3fbc8);
        StepG<5>(a, b, c, d, x[9] + 0x21e1cde6);
        StepG<9>(d, a, b, c, x[14] + 0xc33707d6);
        StepG<14>(c, d, a, b, x[3] + 0xf4d50d87);
        StepG<20>(b, c, d, a, x[8] + 0x455a14ed);
        StepG<5>(a, b, c, d, x[13] + 0xa9e3e905);
        StepG<9>(d, a, b, c, x[2] + 0xfcefa3f8);
        StepG<14>(c, d, a, b, x[7] + 0x676f02d9);
        StepG<20>(b, c, d, a, x[12] + 0x8d2a4c8a);

        StepH<4>(a, b, c, d, x[5] + 0xfffa3942);
        StepH<11>(d, a, b, c, x[8] + 0x8771f681);
        StepH<16>(c, d, a, b, x[11] + 0x6d9d6122);
        StepH<23>(b, c, d, a, x[14] + 0xfde5380c);
        StepH<4>(a, b, c, d, x[1] + 0xa4beea44);
        StepH<11>(d, a, b, c, x[4] + 0x4bdecfa9);
        StepH<16>(c, d, a, b, x[7] + 0xf6bb4b60);
        StepH<23>(b, c, d, a, x[10] + 0xbebfbc70);
        StepH<4>(a, b, c, d, x[13] + 0x289b7ec6);
        StepH<11>(d, a, b, c, x[0] + 0xeaa127fa);
        StepH<16>(c, d, a, b, x[3] + 0xd4ef3085);
        StepH<23>(b, c, d, a, x[6] + 0x04881d05);
        StepH<4>(a, b, c, d, x[9] + 0xd9d4d039);
        StepH<11>(d, a, b, c, x[12] + 0xe6db99e5);
        StepH<16>(c, d, a, b, x[15] + 0x1fa27cf8);
        StepH<23>(b, c, d, a, x[2] + 0xc4ac5665);

        StepI<6>(a, b, c, d, x[0] + 0xf4292244);
        StepI<10>(d, a, b, c, x[7] + 0x432aff97);
        StepI<15>(c, d, a, b, x[14] + 0xab9423a7);
        StepI<21>(b, c, d, a, x[5] + 0xfc93a039);
        StepI<6>(a, b, c, d, x[12] + 0x655b59c3);
        StepI<10>(d, a, b, c, x[3] + 0x8f0ccc92);
        StepI<15>(c, d, a, b, x[10] + 0xffeff47d);
        StepI<21>(b, c, d, a, x[1] + 0x85845dd1);
        StepI<6>(a, b, c, d, x[8] + 0x6fa87e4f);
        StepI<10>(d, a, b, c, x[15] + 0xfe2ce6e0);
        StepI<15>(c, d, a, b, x[6] + 0xa3014314);
        StepI<21>(b, c, d, a, x[13] + 0x4e0811a1);
        StepI<6>(a, b, c, d, x[4] + 0xf7537e82);
        StepI<10>(d, a, b, c, x[11] + 0xbd3af235);
        StepI<15>(c, d, a, b, x[2] + 0x2ad7d2bb);
        // The block's last step, whose result also takes the chaining value b0. Adding b0 to
        // its base c while the step is still under way, instead of to b afterwards, saves the
        // next block one addition's wait for b.
        StepI<21>(b, c, d, a, x[9] + 0xeb86d391, Opaque(c + b0));

        a += a0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

}  // namespace

void LoadWordsLE(const std::uint8_t* bytes, std::uint32_t* words, std::size_t byteCount) {
    for (std::size_t i = 0; i < byteCount / 4; ++i, bytes += 4) {
        words[i] = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                   std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    }
}

void StoreWordsLE(const std::uint32_t* words, std::uint8_t* bytes, std::size_t wordCount) {
    for (std::size_t i = 0; i < wordCount; ++i, bytes += 4) {
        bytes[0] = std::uint8_t(words[i]);
        bytes[1] = std::uint8_t(words[i] >> 8);
        bytes[2] = std::uint8_t(words[i] >> 16);
        bytes[3] = std::uint8_t(words[i] >> 24);
    }
}

void Md5CompressBlock(std::uint32_t state[4], const std::uint8_t block[64]) {
    CompressBlocks(state, block, 1);
}

void Md5CompressBlocks(std::uint32_t state[4], const std::uint8_t* blocks, std::size_t count) {
    CompressBlocks(state, blocks, count);
}

void Md5Start(TMd5Context& context) {
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
    context.count[0] = context.count[1] = 0;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

void Md5Feed(TMd5Context& context, const void* data, std::uint32_t length) {
    // A null pointer may come with a zero length, and must not reach memcpy.
    if (length == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::uint32_t index = (context.count[0] >> 3) & 63;

    const std::uint32_t oldLow = context.count[0];
    context.count[0] += length << 3;
    if (context.count[0] < oldLow) ++context.count[1];
    context.count[1] += length >> 29;

    const std::uint32_t room = 64 - index;
    if (length < room) {
        std::memcpy(context.buffer + index, bytes, length);
        return;
    }
    std::memcpy(context.buffer + index, bytes, room);
    Md5CompressBlock(context.state, context.buffer);
    // Whole blocks are compressed straight from the caller's bytes, without a copy.
    const std::uint32_t blocks = (length - room) / 64;
    CompressBlocks(context.state, bytes + room, blocks);
    const std::uint32_t used = room + blocks * 64;
    std::memcpy(context.buffer, bytes + used, length - used);
}

void Md5Finish(TMd5Digest& digest, TMd5Context& context) {
    std::uint8_t lengthField[8];
    StoreWordsLE(context.count, lengthField, 2);
    const std::uint32_t index = (context.count[0] >> 3) & 63;
    const std::uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    Md5Feed(context, PaddingBlock, padLength);
    Md5Feed(context, lengthField, 8);
    StoreWordsLE(context.state, digest.data(), 4);
    std::memset(&context, 0, sizeof context);
}

std::string Md5ToText(TMd5Digest digest) { return HexText(digest.data(), digest.size()); }
