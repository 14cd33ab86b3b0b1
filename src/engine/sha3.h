// SHA3-256 and SHA3-512 (FIPS 202): the Keccak-f[1600] sponge with the SHA-3 padding, over a
// message that arrives in pieces. The caller owns the context, nothing is allocated and nothing
// fails. Per message: Sha3_256Start or Sha3_512Start, any number of Sha3Feed calls, the
// matching Finish, then its ToText.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct TSha3Context {
    std::uint64_t lanes[25];  // the state, lane (x, y) at x + 5y, bytes least significant first
    std::uint32_t rate;       // bytes absorbed per permutation: 200 less twice the digest
    std::uint32_t absorbed;   // bytes of the current block already xored into the state
};

using TSha3_256Digest = std::array<std::uint8_t, 32>;
using TSha3_512Digest = std::array<std::uint8_t, 64>;

void Sha3_256Start(TSha3Context& context);
void Sha3_512Start(TSha3Context& context);
void Sha3Feed(TSha3Context& context, const void* data, std::size_t length);
// Write the digest and zero the whole context; start it again before feeding it more.
void Sha3_256Finish(TSha3_256Digest& digest, TSha3Context& context);
void Sha3_512Finish(TSha3_512Digest& digest, TSha3Context& context);
// 64 and 128 lower-case hexadecimal digits.
std::string Sha3_256ToText(const TSha3_256Digest& digest);
std::string Sha3_512ToText(const TSha3_512Digest& digest);

// The permutation, for tests and benchmarks.
void KeccakPermute(std::uint64_t lanes[25]);
