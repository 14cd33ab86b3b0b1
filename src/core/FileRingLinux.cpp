// The ring on Linux: io_uring, through liburing.
#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <vector>

#include "FileRing.h"
#include "Run.h"
#include "WriterLocks.h"

namespace {

// What a completion was for, in its user data: reads carry the caller's tag, below both marks.
constexpr std::uint64_t CloseMark = ~std::uint64_t{0};
constexpr std::uint64_t BatchMark = std::uint64_t{1} << 63;

// The fields of a look that the files use, as stat() gives them.
struct stat StatusFrom(const struct statx& look) {
    struct stat status {};
    status.st_mode = look.stx_mode;
    status.st_dev = makedev(look.stx_dev_major, look.stx_dev_minor);
    status.st_ino = look.stx_ino;
    status.st_size = static_cast<off_t>(look.stx_size);
    status.st_mtim = {look.stx_mtime.tv_sec, look.stx_mtime.tv_nsec};
    return status;
}

class TUring final : public TFileRing {
public:
    ~TUring() override {
        // Reads still queued write into the caller's buffers, and closes still queued hold
        // descriptors: both are seen through before the ring goes.
        if (!made_) return;
        while (inFlight_ > 0) take(wait());
        ::io_uring_queue_exit(&ring_);
    }

    // Null when the system will not give a ring, or gives one without the operations used here
    // (opens, looks and closes came in Linux 5.6).
    static std::unique_ptr<TUring> Make(unsigned depth) {
        std::unique_ptr<TUring> ring(new TUring);
        // Completions wait for the worker's next call to the ring instead of breaking into its
        // digest: a large file read from the disk completes a read every 128 KiB, and each
        // such interruption costs the digest a trip through the kernel. Linux 6.1 and later;
        // older systems refuse the flags, and take the ring without them.
        io_uring_params params{};
        params.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
        if (::io_uring_queue_init_params(depth, &ring->ring_, &params) != 0 &&
            ::io_uring_queue_init(depth, &ring->ring_, 0) != 0) {
            return nullptr;
        }
        ring->made_ = true;
        io_uring_probe* probe = ::io_uring_get_probe_ring(&ring->ring_);
        const bool usable = probe != nullptr &&
                            ::io_uring_opcode_supported(probe, IORING_OP_OPENAT) &&
                            ::io_uring_opcode_supported(probe, IORING_OP_STATX) &&
                            ::io_uring_opcode_supported(probe, IORING_OP_READ) &&
                            ::io_uring_opcode_supported(probe, IORING_OP_CLOSE);
        ::io_uring_free_probe(probe);
        if (!usable) return nullptr;
        return ring;
    }

    bool readsAhead() const override { return true; }

    void probe(std::span<const std::string* const> paths, std::span<TPathProbe> probes) override {
        looks_.resize(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) lookAt(AT_FDCWD, paths[i]->c_str(), 0, i);
        waitForBatch(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            probes[i] = ProbeFromLook(results_[i], StatusFrom(looks_[i]));
        }
    }

    void open(std::span<TInputFile* const> files, std::span<const std::string* const> paths,
              std::span<TOpenOutcome> outcomes) override {
        for (std::size_t i = 0; i < files.size(); ++i) {
            io_uring_sqe* entry = entryFor(BatchMark | i);
            ::io_uring_prep_openat(entry, AT_FDCWD, paths[i]->c_str(), TInputFile::OpenFlags(), 0);
        }
        waitForBatch(files.size());
        opened_.assign(results_.begin(), results_.end());
        // A look at each file opened tells what it is, which the file needs before it is read.
        looks_.resize(files.size());
        std::size_t looking = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (opened_[i] < 0) continue;
            lookAt(opened_[i], "", AT_EMPTY_PATH, i);
            ++looking;
        }
        waitForBatch(files.size(), looking);
        // Files read whole by their first read take no lock each: one look at the system's list
        // of locks, now that the files are open, tells which of them a writer holds, as the
        // lock would, and they alone are locked. The list is looked at again after the reading
        // (confirm()), so that a writer who came meanwhile is caught at work. A larger file is
        // locked, which keeps a writer waiting while it is read.
        const auto readWhole = [&](std::size_t i) {
            return opened_[i] >= 0 && results_[i] == 0 && S_ISREG(looks_[i].stx_mode) &&
                   looks_[i].stx_size < TRun::ReadChunkSize;
        };
        bool anyReadWhole = false;
        for (std::size_t i = 0; i < files.size() && !anyReadWhole; ++i) anyReadWhole = readWhole(i);
        const bool listed = anyReadWhole && writers_.look();
        // What makes the open this program's own (the lock, the read-ahead advice) is done by
        // the file, as after an open of its own; where the look failed, the file looks again.
        for (std::size_t i = 0; i < files.size(); ++i) {
            const struct stat status = StatusFrom(looks_[i]);
            const bool lock = !readWhole(i) || !listed || writers_.heldOn(status.st_ino) ||
                              !writers_.listsAllOn(opened_[i], status.st_dev);
            outcomes[i] = files[i]->adoptOpened(
                opened_[i], opened_[i] >= 0 && results_[i] == 0 ? &status : nullptr, lock);
        }
    }

    void confirm(std::span<TInputFile* const> files, std::span<const std::string* const> paths,
                 std::span<std::uint8_t> unchanged) override {
        // A writer who holds a file read without the lock is at work on it, and the file is
        // refused as the lock would have refused it at the open.
        const bool anyUnlocked = std::any_of(files.begin(), files.end(),
                                             [](TInputFile* file) { return !file->locked(); });
        const bool listed = anyUnlocked && writers_.look();
        looks_.resize(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            unchanged[i] = files[i]->locked() || (listed && !writers_.heldOn(files[i]->fileId())) ||
                           files[i]->lockShared();
            if (unchanged[i]) lookAt(AT_FDCWD, paths[i]->c_str(), 0, i);
        }
        waitForBatch(files.size(), std::count(unchanged.begin(), unchanged.end(), 1));
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (!unchanged[i]) continue;
            unchanged[i] = files[i]->unchangedAndNamedBy(results_[i], StatusFrom(looks_[i]));
        }
    }

    void queueRead(TInputFile& file, void* buffer, std::size_t length, std::int64_t offset,
                   std::uint64_t tag, TWay way) override {
        io_uring_sqe* entry = entryFor(tag);
        const int descriptor = way == TWay::PastCache ? file.directDescriptor() : file.descriptor();
        ::io_uring_prep_read(entry, descriptor, buffer, static_cast<unsigned>(length),
                             static_cast<std::uint64_t>(offset));
        if (way == TWay::CachedOnly) entry->rw_flags = RWF_NOWAIT;
    }

    TDone next() override {
        while (done_.empty()) take(wait());
        const TDone done = done_.front();
        done_.pop_front();
        return done;
    }

    void close(TInputFile& file) override {
        const int descriptor = file.releaseDescriptor();
        file.close();  // what else it holds, rarely anything
        if (descriptor < 0) return;
        ::io_uring_prep_close(entryFor(CloseMark), descriptor);
    }

private:
    TUring() = default;

    // Queues a look at the path, relative to the descriptor, as the batch's operation i.
    void lookAt(int descriptor, const char* path, int flags, std::size_t i) {
        ::io_uring_prep_statx(entryFor(BatchMark | i), descriptor, path, flags,
                              STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME,
                              &looks_[i]);
    }

    // Waits for the batch's waiting operations, of count in all, keeping the reads that come
    // meanwhile for next(); results_[i] is operation i's result.
    void waitForBatch(std::size_t count, std::size_t waiting) {
        results_.assign(count, 0);
        while (waiting > 0) {
            const io_uring_cqe completion = wait();
            if (completion.user_data != CloseMark && (completion.user_data & BatchMark) != 0) {
                results_[completion.user_data & ~BatchMark] = completion.res;
                --waiting;
                continue;
            }
            take(completion);
        }
    }
    void waitForBatch(std::size_t count) { waitForBatch(count, count); }

    // A free entry; when all are taken, those filled so far go to the system first.
    io_uring_sqe* entryFor(std::uint64_t data) {
        io_uring_sqe* entry = ::io_uring_get_sqe(&ring_);
        while (entry == nullptr) {
            ::io_uring_submit(&ring_);
            entry = ::io_uring_get_sqe(&ring_);
        }
        ::io_uring_sqe_set_data64(entry, data);
        ++inFlight_;
        return entry;
    }

    // Submits what is queued and takes the next completion, waiting for one if none is there.
    io_uring_cqe wait() {
        io_uring_cqe* completion = nullptr;
        // One call both submits and waits. Its failures (a signal, a full completion queue) pass
        // once completions are taken, so it is simply made again.
        while (::io_uring_sq_ready(&ring_) > 0 || ::io_uring_peek_cqe(&ring_, &completion) != 0) {
            ::io_uring_submit_and_wait(&ring_, 1);
        }
        const io_uring_cqe copy = *completion;
        ::io_uring_cqe_seen(&ring_, completion);
        --inFlight_;
        return copy;
    }

    // A completion other than an open's: a read's is kept for next(); a close's needs nothing.
    void take(const io_uring_cqe& completion) {
        if (completion.user_data == CloseMark || (completion.user_data & BatchMark) != 0) return;
        TDone done{completion.user_data, 0, 0, false};
        if (completion.res >= 0) {
            done.got = static_cast<std::size_t>(completion.res);
        } else if (completion.res == -EAGAIN || completion.res == -EOPNOTSUPP) {
            done.needsDisk = true;  // with RWF_NOWAIT: on the disk, or the system cannot tell
        } else {
            done.error = static_cast<std::uint32_t>(-completion.res);
        }
        done_.push_back(done);
    }

    io_uring ring_{};
    bool made_ = false;
    std::size_t inFlight_ = 0;  // entries handed out whose completions have not been taken
    std::deque<TDone> done_;
    std::vector<int> results_;
    std::vector<int> opened_;
    std::vector<struct statx> looks_;
    TWriterLocks writers_;
};

}  // namespace

std::unique_ptr<TFileRing> MakeSystemRing(unsigned depth) { return TUring::Make(depth); }
