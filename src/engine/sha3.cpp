#include "sha3.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "hex_text.h"

namespace {

constexpr int Rounds = 24;

// ι's round constants: bit 2^j - 1 of round i's is bit j + 7i of the output of the linear
// feedback register x^8 + x^6 + x^5 + x^4 + 1.
struct TRoundConstants {
    std::uint64_t values[Rounds];
};

constexpr TRoundConstants MakeRoundConstants() {
    TRoundConstants constants{};
    unsigned shift = 1;
    for (int i = 0; i < Rounds; ++i) {
        for (int j = 0; j < 7; ++j) {
            if (shift & 1) constants.values[i] |= std::uint64_t(1) << ((1 << j) - 1);
            shift = shift & 0x80 ? (shift << 1 ^ 0x171) : shift << 1;
        }
    }
    return constants;
}

constexpr TRoundConstants RoundConstants = MakeRoundConstants();

static_assert(RoundConstants.values[0] == 1 && RoundConstants.values[23] == 0x8000000080008008);

inline std::uint64_t LoadLE64(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
    return word;
}

// Xors whole blocks of `rate` bytes into the state, permuting after each.
void AbsorbBlocks(std::uint64_t lanes[25], std::size_t rate, const std::uint8_t* bytes,
                  std::size_t blocks) {
    for (; blocks != 0; --blocks, bytes += rate) {
        for (std::size_t i = 0; i < rate / 8; ++i) lanes[i] ^= LoadLE64(bytes + 8 * i);
        KeccakPermute(lanes);
    }
}

void Start(TSha3Context& context, std::size_t digestSize) {
    std::memset(&context, 0, sizeof context);
    context.rate = std::uint32_t(200 - 2 * digestSize);
}

inline void XorByte(std::uint64_t lanes[25], std::size_t at, std::uint8_t byte) {
    lanes[at / 8] ^= std::uint64_t(byte) << (8 * (at % 8));
}

// The SHA-3 suffix 01 and the first bit of the pad10*1 rule make 0x06 after the message, the
// rule's last bit 0x80 in the block's last byte; then the digest is the state's first bytes.
void Finish(std::uint8_t* digest, std::size_t size, TSha3Context& context) {
    XorByte(context.lanes, context.absorbed, 0x06);
    XorByte(context.lanes, context.rate - 1, 0x80);
    KeccakPermute(context.lanes);
    for (std::size_t i = 0; i < size; ++i)
        digest[i] = std::uint8_t(context.lanes[i / 8] >> (8 * (i % 8)));
    std::memset(&context, 0, sizeof context);
}

}  // namespace

// Six lanes are kept complemented through the rounds, (1, 0), (2, 0), (3, 1), (2, 2), (2, 3)
// and (0, 4): χ's b ^ (~b' & b'') then takes one NOT per row instead of five, the rest
// turning into ANDs and ORs of the complemented lanes (the Keccak team's "lane complementing").
constexpr int ComplementedLanes[] = {1, 2, 8, 12, 17, 20};

// Two rounds per step, from the a lanes to the e lanes and back, each written out in full: with
// the state in 25 named variables instead of an array, the compiler keeps the lanes in
// registers as far as they go. Lane (x, y) is a<x><y>. A round takes θ's column parities c from
// the round before; ρ and π put lane (x, y), turned, at (y, 2x + 3y) as b<y> of row 2x + 3y, and
// χ and ι make each new row of five from its b0 to b4.
void KeccakPermute(std::uint64_t lanes[25]) {
    for (int lane : ComplementedLanes) lanes[lane] = ~lanes[lane];
    std::uint64_t a00 = lanes[0], a10 = lanes[1], a20 = lanes[2], a30 = lanes[3], a40 = lanes[4];
    std::uint64_t a01 = lanes[5], a11 = lanes[6], a21 = lanes[7], a31 = lanes[8], a41 = lanes[9];
    std::uint64_t a02 = lanes[10], a12 = lanes[11], a22 = lanes[12], a32 = lanes[13],
                  a42 = lanes[14];
    std::uint64_t a03 = lanes[15], a13 = lanes[16], a23 = lanes[17], a33 = lanes[18],
                  a43 = lanes[19];
    std::uint64_t a04 = lanes[20], a14 = lanes[21], a24 = lanes[22], a34 = lanes[23],
                  a44 = lanes[24];
    std::uint64_t e00, e10, e20, e30, e40, e01, e11, e21, e31, e41, e02, e12, e22, e32, e42, e03,
        e13, e23, e33, e43, e04, e14, e24, e34, e44;
    std::uint64_t b0, b1, b2, b3, b4, d0, d1, d2, d3, d4;
    std::uint64_t c0 = a00 ^ a01 ^ a02 ^ a03 ^ a04, c1 = a10 ^ a11 ^ a12 ^ a13 ^ a14;
    std::uint64_t c2 = a20 ^ a21 ^ a22 ^ a23 ^ a24, c3 = a30 ^ a31 ^ a32 ^ a33 ^ a34;
    std::uint64_t c4 = a40 ^ a41 ^ a42 ^ a43 ^ a44;
    for (int round = 0; round < Rounds; round += 2) {
        d0 = c4 ^ std::rotl(c1, 1), d1 = c0 ^ std::rotl(c2, 1), d2 = c1 ^ std::rotl(c3, 1);
        d3 = c2 ^ std::rotl(c4, 1), d4 = c3 ^ std::rotl(c0, 1);
        b0 = a00 ^ d0, b1 = std::rotl(a11 ^ d1, 44), b2 = std::rotl(a22 ^ d2, 43);
        b3 = std::rotl(a33 ^ d3, 21), b4 = std::rotl(a44 ^ d4, 14);
        e00 = b0 ^ (b1 | b2);
        e10 = b1 ^ (~b2 | b3);
        e20 = b2 ^ (b3 & b4);
        e30 = b3 ^ (b4 | b0);
        e40 = b4 ^ (b0 & b1);
        e00 ^= RoundConstants.values[round];
        b0 = std::rotl(a30 ^ d3, 28), b1 = std::rotl(a41 ^ d4, 20), b2 = std::rotl(a02 ^ d0, 3);
        b3 = std::rotl(a13 ^ d1, 45), b4 = std::rotl(a24 ^ d2, 61);
        e01 = b0 ^ (b1 | b2);
        e11 = b1 ^ (b2 & b3);
        e21 = b2 ^ (b3 | ~b4);
        e31 = b3 ^ (b4 | b0);
        e41 = b4 ^ (b0 & b1);
        b0 = std::rotl(a10 ^ d1, 1), b1 = std::rotl(a21 ^ d2, 6), b2 = std::rotl(a32 ^ d3, 25);
        b3 = std::rotl(a43 ^ d4, 8), b4 = std::rotl(a04 ^ d0, 18);
        e02 = b0 ^ (b1 | b2);
        e12 = b1 ^ (b2 & b3);
        e22 = b2 ^ (~b3 & b4);
        e32 = ~b3 ^ (b4 | b0);
        e42 = b4 ^ (b0 & b1);
        b0 = std::rotl(a40 ^ d4, 27), b1 = std::rotl(a01 ^ d0, 36), b2 = std::rotl(a12 ^ d1, 10);
        b3 = std::rotl(a23 ^ d2, 15), b4 = std::rotl(a34 ^ d3, 56);
        e03 = b0 ^ (b1 & b2);
        e13 = b1 ^ (b2 | b3);
        e23 = b2 ^ (~b3 | b4);
        e33 = ~b3 ^ (b4 & b0);
        e43 = b4 ^ (b0 | b1);
        b0 = std::rotl(a20 ^ d2, 62), b1 = std::rotl(a31 ^ d3, 55), b2 = std::rotl(a42 ^ d4, 39);
        b3 = std::rotl(a03 ^ d0, 41), b4 = std::rotl(a14 ^ d1, 2);
        e04 = b0 ^ (~b1 & b2);
        e14 = ~b1 ^ (b2 | b3);
        e24 = b2 ^ (b3 & b4);
        e34 = b3 ^ (b4 | b0);
        e44 = b4 ^ (b0 & b1);
        c0 = e00 ^ e01 ^ e02 ^ e03 ^ e04;
        c1 = e10 ^ e11 ^ e12 ^ e13 ^ e14;
        c2 = e20 ^ e21 ^ e22 ^ e23 ^ e24;
        c3 = e30 ^ e31 ^ e32 ^ e33 ^ e34;
        c4 = e40 ^ e41 ^ e42 ^ e43 ^ e44;
        d0 = c4 ^ std::rotl(c1, 1), d1 = c0 ^ std::rotl(c2, 1), d2 = c1 ^ std::rotl(c3, 1);
        d3 = c2 ^ std::rotl(c4, 1), d4 = c3 ^ std::rotl(c0, 1);
        b0 = e00 ^ d0, b1 = std::rotl(e11 ^ d1, 44), b2 = std::rotl(e22 ^ d2, 43);
        b3 = std::rotl(e33 ^ d3, 21), b4 = std::rotl(e44 ^ d4, 14);
        a00 = b0 ^ (b1 | b2);
        a10 = b1 ^ (~b2 | b3);
        a20 = b2 ^ (b3 & b4);
        a30 = b3 ^ (b4 | b0);
        a40 = b4 ^ (b0 & b1);
        a00 ^= RoundConstants.values[round + 1];
        b0 = std::rotl(e30 ^ d3, 28), b1 = std::rotl(e41 ^ d4, 20), b2 = std::rotl(e02 ^ d0, 3);
        b3 = std::rotl(e13 ^ d1, 45), b4 = std::rotl(e24 ^ d2, 61);
        a01 = b0 ^ (b1 | b2);
        a11 = b1 ^ (b2 & b3);
        a21 = b2 ^ (b3 | ~b4);
        a31 = b3 ^ (b4 | b0);
        a41 = b4 ^ (b0 & b1);
        b0 = std::rotl(e10 ^ d1, 1), b1 = std::rotl(e21 ^ d2, 6), b2 = std::rotl(e32 ^ d3, 25);
        b3 = std::rotl(e43 ^ d4, 8), b4 = std::rotl(e04 ^ d0, 18);
        a02 = b0 ^ (b1 | b2);
        a12 = b1 ^ (b2 & b3);
        a22 = b2 ^ (~b3 & b4);
        a32 = ~b3 ^ (b4 | b0);
        a42 = b4 ^ (b0 & b1);
        b0 = std::rotl(e40 ^ d4, 27), b1 = std::rotl(e01 ^ d0, 36), b2 = std::rotl(e12 ^ d1, 10);
        b3 = std::rotl(e23 ^ d2, 15), b4 = std::rotl(e34 ^ d3, 56);
        a03 = b0 ^ (b1 & b2);
        a13 = b1 ^ (b2 | b3);
        a23 = b2 ^ (~b3 | b4);
        a33 = ~b3 ^ (b4 & b0);
        a43 = b4 ^ (b0 | b1);
        b0 = std::rotl(e20 ^ d2, 62), b1 = std::rotl(e31 ^ d3, 55), b2 = std::rotl(e42 ^ d4, 39);
        b3 = std::rotl(e03 ^ d0, 41), b4 = std::rotl(e14 ^ d1, 2);
        a04 = b0 ^ (~b1 & b2);
        a14 = ~b1 ^ (b2 | b3);
        a24 = b2 ^ (b3 & b4);
        a34 = b3 ^ (b4 | b0);
        a44 = b4 ^ (b0 & b1);
        c0 = a00 ^ a01 ^ a02 ^ a03 ^ a04;
        c1 = a10 ^ a11 ^ a12 ^ a13 ^ a14;
        c2 = a20 ^ a21 ^ a22 ^ a23 ^ a24;
        c3 = a30 ^ a31 ^ a32 ^ a33 ^ a34;
        c4 = a40 ^ a41 ^ a42 ^ a43 ^ a44;
    }
    lanes[0] = a00;
    lanes[1] = a10;
    lanes[2] = a20;
    lanes[3] = a30;
    lanes[4] = a40;
    lanes[5] = a01;
    lanes[6] = a11;
    lanes[7] = a21;
    lanes[8] = a31;
    lanes[9] = a41;
    lanes[10] = a02;
    lanes[11] = a12;
    lanes[12] = a22;
    lanes[13] = a32;
    lanes[14] = a42;
    lanes[15] = a03;
    lanes[16] = a13;
    lanes[17] = a23;
    lanes[18] = a33;
    lanes[19] = a43;
    lanes[20] = a04;
    lanes[21] = a14;
    lanes[22] = a24;
    lanes[23] = a34;
    lanes[24] = a44;
    for (int lane : ComplementedLanes) lanes[lane] = ~lanes[lane];
}

void Sha3_256Start(TSha3Context& context) { Start(context, 32); }
void Sha3_512Start(TSha3Context& context) { Start(context, 64); }

void Sha3Feed(TSha3Context& context, const void* data, std::size_t length) {
    // A null pointer may come with a zero length.
    if (length == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t rate = context.rate;
    if (context.absorbed != 0) {
        const std::size_t take = std::min(length, rate - context.absorbed);
        for (std::size_t i = 0; i < take; ++i)
            XorByte(context.lanes, context.absorbed + i, bytes[i]);
        context.absorbed += std::uint32_t(take);
        bytes += take;
        length -= take;
        if (context.absorbed < rate) return;
        KeccakPermute(context.lanes);
        context.absorbed = 0;
    }
    AbsorbBlocks(context.lanes, rate, bytes, length / rate);
    bytes += length / rate * rate;
    length %= rate;
    for (std::size_t i = 0; i < length; ++i) XorByte(context.lanes, i, bytes[i]);
    context.absorbed = std::uint32_t(length);
}

void Sha3_256Finish(TSha3_256Digest& digest, TSha3Context& context) {
    Finish(digest.data(), digest.size(), context);
}

void Sha3_512Finish(TSha3_512Digest& digest, TSha3Context& context) {
    Finish(digest.data(), digest.size(), context);
}

std::string Sha3_256ToText(const TSha3_256Digest& digest) {
    return HexText(digest.data(), digest.size());
}

std::string Sha3_512ToText(const TSha3_512Digest& digest) {
    return HexText(digest.data(), digest.size());
}
