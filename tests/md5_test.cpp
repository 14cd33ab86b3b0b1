// The digest engine: known digests, any way of cutting a message into pieces, agreement with
// OpenSSL's MD5, the wiped context and the text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "HexText.h"
#include "md5.h"
#ifndef CHECKMD5_NO_OPENSSL  // a cross build for Windows has no OpenSSL to compare with
#include "ReferenceDigest.h"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

// RFC 1321, appendix A.5, and a message spanning many blocks.
const std::vector<Vector>& KnownVectors() {
    static const std::vector<Vector> vectors = {
        {"Empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"A", "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"Abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"Alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"AlphaNumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"Digits",
         "1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"MillionA", std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    return vectors;
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes) byte = std::uint8_t(random());
    return bytes;
}

// Feeds the message in pieces of the given sizes, cycling through them; a size of zero makes
// an empty feed with a null pointer.
std::string DigestInPieces(TMd5Context& context, const std::uint8_t* message, std::size_t size,
                           const std::vector<std::size_t>& pieceSizes) {
    Md5Start(context);
    std::size_t at = 0;
    for (std::size_t n = 0; at < size; n = (n + 1) % pieceSizes.size()) {
        const std::size_t piece = std::min(pieceSizes[n], size - at);
        Md5Feed(context, piece == 0 ? nullptr : message + at, std::uint32_t(piece));
        at += piece;
    }
    TMd5Digest digest;
    Md5Finish(digest, context);
    return Md5ToText(digest);
}

std::string DigestWhole(const void* message, std::size_t size) {
    TMd5Context context;
    Md5Start(context);
    Md5Feed(context, message, std::uint32_t(size));
    TMd5Digest digest;
    Md5Finish(digest, context);
    return Md5ToText(digest);
}

class KnownDigest : public testing::TestWithParam<Vector> {};

TEST_P(KnownDigest, WholeMessage) {
    const Vector& v = GetParam();
    EXPECT_EQ(DigestWhole(v.message.data(), v.message.size()), v.digest);
}

TEST_P(KnownDigest, AnyPiecesFromAnyAlignment) {
    const Vector& v = GetParam();
    const std::vector<std::vector<std::size_t>> cuts = {
        {1},        {3, 0, 5}, {63},      {64},       {65, 0},
        {55, 1, 8}, {127, 2},  {0, 4096}, {16384, 7}, {1, 64, 13, 200, 0, 1000},
    };
    for (std::size_t offset = 0; offset < 4; ++offset) {
        // The same bytes starting 0..3 bytes past an aligned address, so whole blocks are
        // also compressed from addresses that are not word aligned.
        Bytes shifted(offset + v.message.size());
        std::copy(v.message.begin(), v.message.end(), shifted.begin() + std::ptrdiff_t(offset));
        for (const auto& pieces : cuts) {
            TMd5Context context;
            EXPECT_EQ(DigestInPieces(context, shifted.data() + offset, v.message.size(), pieces),
                      v.digest)
                << "offset " << offset << ", first piece " << pieces[0];
        }
    }
}

TEST_P(KnownDigest, ContextRestartedForASecondMessage) {
    const Vector& v = GetParam();
    const auto* message = reinterpret_cast<const std::uint8_t*>(v.message.data());
    TMd5Context context;
    EXPECT_EQ(DigestInPieces(context, message, v.message.size(), {100}), v.digest);
    EXPECT_EQ(DigestInPieces(context, message, v.message.size(), {7}), v.digest);
}

INSTANTIATE_TEST_SUITE_P(Rfc1321AndLong, KnownDigest, testing::ValuesIn(KnownVectors()),
                         [](const auto& info) { return std::string(info.param.name); });

// Messages whose length sits on either side of the block and padding boundaries, cut into
// three pieces at every pair of points.
TEST(BlockEdges, EveryThreeWaySplitMatchesOneShot) {
    for (std::size_t size : {0, 1, 55, 56, 63, 64, 65, 127, 128}) {
        const Bytes message = RandomBytes(size, std::uint32_t(size) + 1);
        const std::string whole = DigestWhole(message.data(), size);
#ifndef CHECKMD5_NO_OPENSSL
        ASSERT_EQ(whole, ReferenceDigestOf(message.data(), size)) << "length " << size;
#endif
        for (std::size_t i = 0; i <= size; ++i) {
            for (std::size_t j = i; j <= size; ++j) {
                TMd5Context context;
                Md5Start(context);
                Md5Feed(context, message.data(), std::uint32_t(i));
                Md5Feed(context, message.data() + i, std::uint32_t(j - i));
                Md5Feed(context, message.data() + j, std::uint32_t(size - j));
                TMd5Digest digest;
                Md5Finish(digest, context);
                ASSERT_EQ(Md5ToText(digest), whole)
                    << "length " << size << " split at " << i << " and " << j;
            }
        }
    }
}

#ifndef CHECKMD5_NO_OPENSSL
TEST(AgainstOpenSsl, RandomMessagesInRandomPieces) {
    std::mt19937 random(20240917);
    for (int round = 0; round < 400; ++round) {
        const std::size_t size = random() % (round < 200 ? 300 : 20000);
        const Bytes message = RandomBytes(size, random());
        TMd5Context context;
        Md5Start(context);
        TReferenceDigest reference;
        for (std::size_t at = 0; at < size;) {
            const std::size_t piece = std::min<std::size_t>(random() % 150, size - at);
            Md5Feed(context, message.data() + at, std::uint32_t(piece));
            reference.feed(message.data() + at, piece);
            at += piece;
        }
        TMd5Digest digest;
        Md5Finish(digest, context);
        ASSERT_EQ(Md5ToText(digest), reference.text()) << "length " << size;
    }
}

// Past 2^29 bytes the bit count no longer fits its low word. The pieces have odd sizes so the
// low word wraps in the middle of one, and the message is produced piece by piece from a
// window sliding over a fixed random pool.
TEST(LongMessageSlow, BitCountCarriesIntoHighWord) {
    const std::size_t total = (std::size_t(1) << 29) + 1234567;
    const Bytes pool = RandomBytes(1 << 20, 99);
    const std::size_t pieceSizes[] = {65537, 16384, 333331, 1};
    TMd5Context context;
    Md5Start(context);
    TReferenceDigest reference;
    std::size_t at = 0;
    for (std::size_t n = 0; at < total; ++n) {
        const std::size_t piece = std::min(pieceSizes[n % 4], total - at);
        const std::uint8_t* bytes = pool.data() + (n * 7919) % (pool.size() - 333331);
        Md5Feed(context, bytes, std::uint32_t(piece));
        reference.feed(bytes, piece);
        at += piece;
    }
    EXPECT_EQ(context.count[1], total >> 29);
    EXPECT_EQ(context.count[0], std::uint32_t(total << 3));
    TMd5Digest digest;
    Md5Finish(digest, context);
    EXPECT_EQ(Md5ToText(digest), reference.text());
}
#endif  // CHECKMD5_NO_OPENSSL

// The context held the message's tail and the chaining value; nothing of either may remain.
TEST(Finish, LeavesEveryByteOfTheContextZero) {
    const Bytes message = RandomBytes(300, 5);
    for (std::size_t size : {0, 3, 55, 64, 100, 300}) {
        TMd5Context context;
        std::memset(&context, 0xa5, sizeof context);
        Md5Start(context);
        Md5Feed(context, message.data(), std::uint32_t(size));
        TMd5Digest digest;
        Md5Finish(digest, context);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&context);
        for (std::size_t i = 0; i < sizeof context; ++i)
            ASSERT_EQ(bytes[i], 0) << "byte " << i << " after " << size << " bytes";
    }
}

TEST(DigestText, LowerCaseHighNibbleFirst) {
    const struct {
        TMd5Digest digest;
        const char* text;
    } cases[] = {
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32,
          0x10},
         "0123456789abcdeffedcba9876543210"},
        {{0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab,
          0xab},
         "abababababababababababababababab"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x0f},
         "ffffffffffffffff000000000000000f"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5ToText(c.digest), c.text);
}

TEST(DigestText, EveryByteValue) {
    for (int first = 0; first < 256; first += 16) {
        TMd5Digest digest;
        for (int i = 0; i < 16; ++i) digest[i] = std::uint8_t(first + i);
        EXPECT_EQ(Md5ToText(digest), ToHex(digest.data(), digest.size()));
    }
}

}  // namespace
