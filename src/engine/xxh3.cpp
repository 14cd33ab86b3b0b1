#include "xxh3.h"

#include <cstring>

#include "forced_kernel.h"
#include "hex_text.h"
#include "xxh3_kernels.h"

// Every function of xxHash static and inline in this file, named apart from a library's: the
// static Windows build links no libxxhash. Compiled for the processors every build runs on, it
// accumulates with SSE2 on x86-64; the wider kernels, the same header compiled for their
// instruction sets, take over the bulk of the bytes.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

static_assert(sizeof(TXxh3Context::state) == sizeof(XXH3_state_t));
static_assert(alignof(TXxh3Context) >= alignof(XXH3_state_t));

XXH3_state_t* StateOf(TXxh3Context& context) {
    return reinterpret_cast<XXH3_state_t*>(context.state);
}

TForcedKernel<TXxh3Kernel> forced;

}  // namespace

void Xxh3Start(TXxh3Context& context) { XXH3_64bits_reset(StateOf(context)); }

void Xxh128Start(TXxh3Context& context) { XXH3_128bits_reset(StateOf(context)); }

void Xxh3Feed(TXxh3Context& context, const void* data, std::size_t length) {
    if (length == 0) return;
#if defined(__x86_64__) || defined(__i386__)
    switch (Xxh3KernelInUse()) {
        case TXxh3Kernel::Avx512: return xxh3_kernels::UpdateAvx512(context.state, data, length);
        case TXxh3Kernel::Avx2: return xxh3_kernels::UpdateAvx2(context.state, data, length);
        case TXxh3Kernel::Sse2: break;
    }
#endif
    XXH3_64bits_update(StateOf(context), data, length);
}

void Xxh3Finish(TXxh3Digest& digest, TXxh3Context& context) {
    XXH64_canonical_t canonical;
    XXH64_canonicalFromHash(&canonical, XXH3_64bits_digest(StateOf(context)));
    std::memcpy(digest.data(), canonical.digest, digest.size());
    std::memset(&context, 0, sizeof context);
}

void Xxh128Finish(TXxh128Digest& digest, TXxh3Context& context) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(StateOf(context)));
    std::memcpy(digest.data(), canonical.digest, digest.size());
    std::memset(&context, 0, sizeof context);
}

std::string Xxh3ToText(const TXxh3Digest& digest) { return HexText(digest.data(), digest.size()); }

std::string Xxh128ToText(const TXxh128Digest& digest) {
    return HexText(digest.data(), digest.size());
}

bool Xxh3KernelSupported(TXxh3Kernel kernel) {
    switch (kernel) {
        case TXxh3Kernel::Sse2: return true;
#if defined(__x86_64__) || defined(__i386__)
        // These also ask whether the operating system saves the wider registers.
        case TXxh3Kernel::Avx2: return __builtin_cpu_supports("avx2");
        case TXxh3Kernel::Avx512: return __builtin_cpu_supports("avx512f");
#else
        case TXxh3Kernel::Avx2:
        case TXxh3Kernel::Avx512: return false;
#endif
    }
    return false;
}

TXxh3Kernel Xxh3KernelInUse() {
    static const TXxh3Kernel best = Xxh3KernelSupported(TXxh3Kernel::Avx512) ? TXxh3Kernel::Avx512
                                    : Xxh3KernelSupported(TXxh3Kernel::Avx2) ? TXxh3Kernel::Avx2
                                                                             : TXxh3Kernel::Sse2;
    return forced.Get().value_or(best);
}

bool ForceXxh3Kernel(std::optional<TXxh3Kernel> kernel) {
    return forced.Force(kernel, Xxh3KernelSupported);
}

const char* Xxh3KernelName(TXxh3Kernel kernel) {
    switch (kernel) {
        case TXxh3Kernel::Sse2: return "sse2";
        case TXxh3Kernel::Avx2: return "avx2";
        case TXxh3Kernel::Avx512: return "avx512";
    }
    return "?";
}
