// XXH3's accumulation on AVX2: xxHash's header picks its AVX2 code from the instruction set
// this file is compiled for (-mavx2), and nothing else uses that flag, so no instruction from
// here runs unless the processor was found to have it.
#include "xxh3_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#define XXH_INLINE_ALL
#include <xxhash.h>

void xxh3_kernels::UpdateAvx2(void* state, const void* data, std::size_t length) {
    XXH3_64bits_update(static_cast<XXH3_state_t*>(state), data, length);
}
#endif
