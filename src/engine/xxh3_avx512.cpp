// XXH3's accumulation on AVX-512: xxHash's header picks its AVX-512 code from the instruction set
// this file is compiled for (-mavx512f), and nothing else uses that flag, so no instruction from
// here runs unless the processor was found to have it.
#include "xxh3_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
// GCC 12 takes the AVX-512 intrinsics' deliberately undefined inputs for uninitialised ones.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define XXH_INLINE_ALL
#include <xxhash.h>

void xxh3_kernels::UpdateAvx512(void* state, const void* data, std::size_t length) {
    XXH3_64bits_update(static_cast<XXH3_state_t*>(state), data, length);
}
#endif
