// XXH3's accumulation compiled for wider vectors, each in a source file of its own compiled for
// its own instruction set. Each adds `length` bytes to `state`, an XXH3_state_t of either
// width, exactly as the SSE2 code in xxh3.cpp does.
#pragma once

#include <cstddef>

namespace xxh3_kernels {

#if defined(__x86_64__) || defined(__i386__)
void UpdateAvx2(void* state, const void* data, std::size_t length);
void UpdateAvx512(void* state, const void* data, std::size_t length);
#endif

}  // namespace xxh3_kernels
