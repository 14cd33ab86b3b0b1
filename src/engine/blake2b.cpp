#include "blake2b.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "blake2b_kernels.h"
#include "forced_kernel.h"
#include "hex_text.h"

namespace {

TForcedKernel<TBlake2bKernel> forced;

void Update(TBlake2bKernel kernel, blake2b_state& state, const void* data, std::size_t length) {
#if defined(__x86_64__) || defined(__i386__)
    if (kernel == TBlake2bKernel::Sse41) {
        blake2b_sse41_update(&state, data, length);
        return;
    }
#endif
    blake2b_update(&state, data, length);
}

// The features do not tell which kernel is faster. The SSE code works two of the four columns
// per instruction, one long chain of dependent vector operations: where a vector add takes two
// cycles and a scalar one one (AMD's Zen 5), it runs at half the speed of the reference code,
// whose four columns keep the scalar units busy; on processors before it the SSE code is the
// faster. So both are timed once, over 64 blocks, at their best of a few turns taken in
// alternation (a turn that loses the processor only runs longer).
TBlake2bKernel Faster() {
    if (!Blake2bKernelSupported(TBlake2bKernel::Sse41)) return TBlake2bKernel::Portable;
    static const std::uint8_t sample[64 * BLAKE2B_BLOCKBYTES] = {};
    using TClock = std::chrono::steady_clock;
    const TBlake2bKernel kernels[] = {TBlake2bKernel::Portable, TBlake2bKernel::Sse41};
    TClock::duration best[2] = {TClock::duration::max(), TClock::duration::max()};
    for (int turn = 0; turn < 5; ++turn) {
        for (int k = 0; k < 2; ++k) {
            blake2b_state state;
            blake2b_init(&state, BLAKE2B_OUTBYTES);
            const auto start = TClock::now();
            Update(kernels[k], state, sample, sizeof sample);
            best[k] = std::min(best[k], TClock::now() - start);
        }
    }
    return best[1] < best[0] ? TBlake2bKernel::Sse41 : TBlake2bKernel::Portable;
}

}  // namespace

void Blake2bStart(TBlake2bContext& context, std::size_t digestSize) {
    if (digestSize == 0 || digestSize > Blake2bMaxDigestSize) digestSize = Blake2bMaxDigestSize;
    // Every kernel starts a message alike.
    blake2b_init(&context.state, digestSize);
}

void Blake2bFeed(TBlake2bContext& context, const void* data, std::size_t length) {
    // A null pointer may come with a zero length, and must not reach memcpy.
    if (length == 0) return;
    Update(Blake2bKernelInUse(), context.state, data, length);
}

void Blake2bFinish(TBlake2bDigest& digest, TBlake2bContext& context) {
    digest.bytes.fill(0);
    digest.size = context.state.outlen;
#if defined(__x86_64__) || defined(__i386__)
    if (Blake2bKernelInUse() == TBlake2bKernel::Sse41)
        blake2b_sse41_final(&context.state, digest.bytes.data(), digest.bytes.size());
    else
#endif
        blake2b_final(&context.state, digest.bytes.data(), digest.bytes.size());
    std::memset(&context, 0, sizeof context);
}

std::string Blake2bToText(const TBlake2bDigest& digest) {
    return HexText(digest.bytes.data(), digest.size);
}

bool Blake2bKernelSupported(TBlake2bKernel kernel) {
    switch (kernel) {
        case TBlake2bKernel::Portable: return true;
#if defined(__x86_64__) || defined(__i386__)
        case TBlake2bKernel::Sse41: return __builtin_cpu_supports("sse4.1");
#else
        case TBlake2bKernel::Sse41: return false;
#endif
    }
    return false;
}

TBlake2bKernel Blake2bKernelInUse() {
    static const TBlake2bKernel faster = Faster();
    return forced.Get().value_or(faster);
}

bool ForceBlake2bKernel(std::optional<TBlake2bKernel> kernel) {
    return forced.Force(kernel, Blake2bKernelSupported);
}

const char* Blake2bKernelName(TBlake2bKernel kernel) {
    switch (kernel) {
        case TBlake2bKernel::Portable: return "portable";
        case TBlake2bKernel::Sse41: return "sse41";
    }
    return "?";
}
