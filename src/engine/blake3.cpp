#include "blake3.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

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
// Set by Blake3FeedFilling for the one subtree it feeds, until that subtree is split: the
// thread of each half brings that half's bytes before hashing them.
thread_local const TBlake3Fill* fillHere = nullptr;

// Below this, a subtree's two halves stay on one thread: handing one over costs a few
// microseconds, about what hashing 16 KiB takes.
constexpr std::size_t LeastHalfOnItsOwn = 64 * 1024;

// A moment's wait in a loop that waits for another thread, which tells the processor so.
inline void Pause() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_ia32_pause();
#endif
}

// One half of a subtree, offered to the helpers by the thread that owns the subtree.
struct THalf {
    const uint32_t* key;
    uint8_t flags;
    const uint8_t* input;
    size_t length;
    uint64_t chunkCounter;
    uint8_t* cvs;
    size_t* count;
    unsigned threads;
    const TBlake3Fill* fill;
    std::atomic<bool> done{false};

    void hash() {
        if (fill != nullptr) (*fill)(const_cast<uint8_t*>(input), length);
        threadsHere = threads;
        *count =
            blake3_compress_subtree_wide(input, length, key, chunkCounter, flags, cvs, threads > 1);
    }
};

// Threads kept for the halves of subtrees, one fewer than the cores, started when first
// wanted. A half offered and not yet begun by a helper is taken back by its owner once the
// owner is done with the other half, so a helper that the system does not run soon costs
// nothing but the offer; nothing ever waits for a half that no thread is hashing.
class THelpers {
public:
    static THelpers& Get() {
        // Never destroyed: its threads sleep until the process ends.
        static THelpers& helpers = *new THelpers();
        return helpers;
    }

    bool any() const { return started_ > 0; }

    void offer(THalf& half) {
        const std::lock_guard guard(lock_);
        offered_.push_back(&half);
        waiting_.fetch_add(1, std::memory_order_release);
        if (sleeping_ > 0) wake_.notify_one();
    }

    // Hashes the half here unless a helper has begun it, then waits for it to be done.
    void settle(THalf& half) {
        bool mine = false;
        {
            const std::lock_guard guard(lock_);
            const auto at = std::find(offered_.begin(), offered_.end(), &half);
            if (at != offered_.end()) {
                offered_.erase(at);
                waiting_.fetch_sub(1, std::memory_order_relaxed);
                mine = true;
            }
        }
        if (mine) {
            const unsigned threads = threadsHere;
            half.hash();
            threadsHere = threads;
            return;
        }
        // The helper is at it and needs about as long as this thread took for its own half:
        // giving up the core now could lose it to another process for a whole time slice. A
        // half whose bytes the helper reads may wait for a disk, or for a network file system
        // that does not answer: after a while this thread waits without holding a core.
        const auto start = std::chrono::steady_clock::now();
        while (!half.done.load(std::memory_order_acquire)) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited < std::chrono::microseconds(100)) {
                Pause();
            } else if (waited < std::chrono::milliseconds(20)) {
                std::this_thread::yield();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
    }

private:
    THelpers() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 1; i < cores; ++i) {
            try {
                std::thread([this] { serve(); }).detach();
                ++started_;
            } catch (const std::system_error&) {
                break;  // fewer helpers, or none: the owners hash their halves themselves
            }
        }
    }

    // A helper looks for work a while before it sleeps: a file's pieces come some tens of
    // microseconds apart, and waking a sleeping thread takes about as long.
    THalf* take() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        for (;;) {
            if (waiting_.load(std::memory_order_acquire) > 0) {
                const std::lock_guard guard(lock_);
                if (THalf* half = popLocked()) return half;
            }
            if (std::chrono::steady_clock::now() > until) break;
            std::this_thread::yield();
        }
        std::unique_lock guard(lock_);
        ++sleeping_;
        wake_.wait(guard, [this] { return !offered_.empty(); });
        --sleeping_;
        return popLocked();
    }

    THalf* popLocked() {
        if (offered_.empty()) return nullptr;
        THalf* half = offered_.front();
        offered_.pop_front();
        waiting_.fetch_sub(1, std::memory_order_relaxed);
        return half;
    }

    [[noreturn]] void serve() {
        for (;;) {
            THalf& half = *take();
            half.hash();
            half.done.store(true, std::memory_order_release);
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<THalf*> offered_;  // under lock_
    unsigned sleeping_ = 0;       // under lock_
    std::atomic<unsigned> waiting_{0};
    unsigned started_ = 0;
};

}  // namespace

// The official code's hook for hashing a subtree's two halves at once (made for oneTBB, which
// the program does not use): the left half offered to a helper with half the threads, the
// right hashed on this one with the rest. blake3_hasher_update_tbb calls it with use_tbb set;
// each half's own halves come back here in turn.
extern "C" void blake3_compress_subtree_wide_join_tbb(
    const uint32_t key[8], uint8_t flags, bool use_tbb, const uint8_t* l_input, size_t l_input_len,
    uint64_t l_chunk_counter, uint8_t* l_cvs, size_t* l_n, const uint8_t* r_input,
    size_t r_input_len, uint64_t r_chunk_counter, uint8_t* r_cvs, size_t* r_n) noexcept {
    const unsigned threads = threadsHere;
    // The halves' own halves are brought with them.
    const TBlake3Fill* const fill = std::exchange(fillHere, nullptr);
    // The piece's bytes are the hashing thread's own to bring: the cast is Blake3FeedFilling's.
    const auto bring = [fill](const uint8_t* input, size_t length) {
        if (fill != nullptr) (*fill)(const_cast<uint8_t*>(input), length);
    };
    if (use_tbb && threads > 1 && r_input_len >= LeastHalfOnItsOwn && THelpers::Get().any()) {
        const unsigned leftThreads = threads / 2;
        THalf left{key,   flags, l_input,     l_input_len, l_chunk_counter,
                   l_cvs, l_n,   leftThreads, fill};
        THelpers::Get().offer(left);
        threadsHere = threads - leftThreads;
        bring(r_input, r_input_len);
        *r_n = blake3_compress_subtree_wide(r_input, r_input_len, key, r_chunk_counter, flags,
                                            r_cvs, threadsHere > 1);
        threadsHere = threads;
        THelpers::Get().settle(left);
        return;
    }
    bring(l_input, l_input_len);
    *l_n = blake3_compress_subtree_wide(l_input, l_input_len, key, l_chunk_counter, flags, l_cvs,
                                        use_tbb);
    bring(r_input, r_input_len);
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

void Blake3FeedFilling(TBlake3Context& context, std::uint8_t* piece, std::size_t length,
                       unsigned threads, const TBlake3Fill& fill) {
    const blake3_chunk_state& chunk = context.hasher.chunk;
    const std::uint64_t chunks = length / BLAKE3_CHUNK_LEN;
    // The official code hashes such a piece as one subtree, and one wider than its vector
    // kernel takes at once reaches the hook above split in halves. The hook must be reached:
    // nothing else would bring the bytes.
    const bool oneSubtree = length > blake3_simd_degree() * BLAKE3_CHUNK_LEN &&
                            length % BLAKE3_CHUNK_LEN == 0 && (chunks & (chunks - 1)) == 0 &&
                            chunk.buf_len == 0 && chunk.blocks_compressed == 0 &&
                            chunk.chunk_counter % chunks == 0;
    if (!oneSubtree) {
        fill(piece, length);
        return Blake3FeedOnThreads(context, piece, length, threads);
    }
    threadsHere = threads == 0 ? 1 : threads;
    fillHere = &fill;
    blake3_hasher_update_tbb(&context.hasher, piece, length);
    fillHere = nullptr;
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
