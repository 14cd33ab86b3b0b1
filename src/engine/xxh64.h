// XXH64 without a seed, as xxhsum prints it by default (-H1): the digest's canonical form, most
// significant byte first. xxHash's own header (libxxhash-dev), compiled inline into the engine.
// The caller owns the context, nothing is allocated and nothing fails. Per message: Xxh64Start,
// any number of Xxh64Feed calls, Xxh64Finish, then Xxh64ToText.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// xxHash's XXH64_state_t, kept as bytes so that its header stays out of this one; xxh64.cpp
// checks size and alignment against it.
struct TXxh64Context {
    alignas(8) std::uint8_t state[88];
};

using TXxh64Digest = std::array<std::uint8_t, 8>;

void Xxh64Start(TXxh64Context& context);
void Xxh64Feed(TXxh64Context& context, const void* data, std::size_t length);
// Write the digest and zero the whole context; start it again before feeding it more.
void Xxh64Finish(TXxh64Digest& digest, TXxh64Context& context);
// 16 lower-case hexadecimal digits.
std::string Xxh64ToText(const TXxh64Digest& digest);
