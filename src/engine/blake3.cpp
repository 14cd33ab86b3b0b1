#include "blake3.h"

#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include "blake3/blake3_impl.h"
#include "hex_text.h"

extern "C" {
int Blake3DetectedFeatures(void);
void Blake3SetFeatures(int features);
}

namespace {

// The dispatch's feature bits (blake3_dispatch.c), and its mark for "detect again".
enum : int {
    Sse2 = 1 << 0,
    Ssse3 = 1 << 1,
    Sse41 = 1 << 2,
    Avx = 1 << 3,
    Avx2 = 1 << 4,
    Avx512F = 1 << 5,
    Avx512VL = 1 << 6,
    Undetected = 1 << 30,
};

constexpr int FeaturesOf(TBlake3Kernel kernel) {
    switch (kernel) {
        case TBlake3Kernel::Portable: return 0;
        case TBlake3Kernel::Sse2: return Sse2;
        case TBlake3Kernel::Sse41: return Sse2 | Ssse3 | Sse41;
        case TBlake3Kernel::Avx2: return Sse2 | Ssse3 | Sse41 | Avx | Avx2;
        case TBlake3Kernel::Avx512: return Sse2 | Ssse3 | Sse41 | Avx | Avx2 | Avx512F | Avx512VL;
    }
    return 0;
}

constexpr TBlake3Kernel Kernels[] = {TBlake3Kernel::Avx512, TBlake3Kernel::Avx2,
                                     TBlake3Kernel::Sse41, TBlake3Kernel::Sse2,
                                     TBlake3Kernel::Portable};

std::atomic<int> forced{-1};

// The threads the subtree being hashed on this thread may still use, itself among them.
thread_local unsigned threadsHere = 1;

// Below this, a subtree's two halves stay on one thread: starting a thread costs about as much
// as hashing some tens of KiB.
constexpr std::size_t LeastHalfOnItsOwn = 512 * 1024;

}  // namespace

// The official code's hook for hashing a subtree's two halves at once (made for oneTBB, which
// the program does not use): the left half on a new thread with half the threads, the right
// on this one with the rest. blake3_hasher_update_tbb calls it with use_tbb set; each half's
// own halves come back here in turn.
extern "C" void blake3_compress_subtree_wide_join_tbb(
    const uint32_t key[8], uint8_t flags, bool use_tbb, const uint8_t* l_input, size_t l_input_len,
    uint64_t l_chunk_counter, uint8_t* l_cvs, size_t* l_n, const uint8_t* r_input,
    size_t r_input_len, uint64_t r_chunk_counter, uint8_t* r_cvs, size_t* r_n) noexcept {
    const unsigned threads = threadsHere;
    if (use_tbb && threads > 1 && r_input_len >= LeastHalfOnItsOwn) {
        const unsigned leftThreads = threads / 2;
        try {
            std::thread left([=] {
                threadsHere = leftThreads;
                *l_n = blake3_compress_subtree_wide(l_input, l_input_len, key, l_chunk_counter,
                                                    flags, l_cvs, true);
            });
            threadsHere = threads - leftThreads;
            *r_n = blake3_compress_subtree_wide(r_input, r_input_len, key, r_chunk_counter, flags,
                                                r_cvs, threadsHere > 1);
            threadsHere = threads;
            left.join();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: both halves here, one after the other.
        }
    }
    *l_n = blake3_compress_subtree_wide(l_input, l_input_len, key, l_chunk_counter, flags, l_cvs,
                                        use_tbb);
    *r_n = blake3_compress_subtree_wide(r_input, r_input_len, key, r_chunk_counter, flags, r_cvs,
                                        use_tbb);
}

void Blake3Start(TBlake3Context& context) { blake3_hasher_init(&context.hasher); }

void Blake3Feed(TBlake3Context& context, const void* data, std::size_t length) {
    blake3_hasher_update(&context.hasher, data, length);
}

void Blake3FeedOnThreads(TBlake3Context& context, const void* data, std::size_t length,
                         unsigned threads) {
    threadsHere = threads == 0 ? 1 : threads;
    blake3_hasher_update_tbb(&context.hasher, data, length);
    threadsHere = 1;
}

void Blake3Finish(TBlake3Digest& digest, TBlake3Context& context) {
    blake3_hasher_finalize(&context.hasher, digest.data(), digest.size());
    std::memset(&context, 0, sizeof context);
}

std::string Blake3ToText(const TBlake3Digest& digest) {
    return HexText(digest.data(), digest.size());
}

bool Blake3KernelSupported(TBlake3Kernel kernel) {
    const int wanted = FeaturesOf(kernel);
    return (Blake3DetectedFeatures() & wanted) == wanted;
}

TBlake3Kernel Blake3KernelInUse() {
    const int kernel = forced.load(std::memory_order_relaxed);
    if (kernel >= 0) return TBlake3Kernel(kernel);
    for (TBlake3Kernel best : Kernels)
        if (Blake3KernelSupported(best)) return best;
    return TBlake3Kernel::Portable;
}

bool ForceBlake3Kernel(std::optional<TBlake3Kernel> kernel) {
    if (kernel && !Blake3KernelSupported(*kernel)) return false;
    forced.store(kernel ? int(*kernel) : -1, std::memory_order_relaxed);
    Blake3SetFeatures(kernel ? FeaturesOf(*kernel) : Undetected);
    return true;
}

const char* Blake3KernelName(TBlake3Kernel kernel) {
    switch (kernel) {
        case TBlake3Kernel::Portable: return "portable";
        case TBlake3Kernel::Sse2: return "sse2";
        case TBlake3Kernel::Sse41: return "sse41";
        case TBlake3Kernel::Avx2: return "avx2";
        case TBlake3Kernel::Avx512: return "avx512";
    }
    return "?";
}
