// BLAKE2b's official SSE code compiled for SSE4.1 (blake2b_sse41.c), under names of its own. It
// takes the reference code's blake2b_state as it stands.
#pragma once

#include <cstddef>

#include "blake2/blake2.h"

#if defined(__x86_64__) || defined(__i386__)
extern "C" {
int blake2b_sse41_update(blake2b_state* state, const void* data, std::size_t length);
int blake2b_sse41_final(blake2b_state* state, void* digest, std::size_t size);
}
#endif
