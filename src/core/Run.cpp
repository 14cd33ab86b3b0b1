#include "Run.h"

#include <algorithm>
#include <cmath>

#include "FileAccess.h"

namespace {

// Signed, like the byte counts it is compared with and subtracted from.
constexpr std::int64_t ChunkBytes = TRun::ReadChunkSize;

// Page-aligned, which suits the kernel's copy into it.
struct alignas(4096) TChunk {
    unsigned char bytes[TRun::ReadChunkSize];
};

TFileResult Placeholder(TOutcome outcome) { return {outcome, {}, {}}; }

TFileResult Failure(TOutcome outcome, const TInputFile& file) {
    if (file.failedByChange()) outcome = TOutcome::Changed;
    return {outcome, {}, file.failureReason()};
}

}  // namespace

TRun::TRun(std::vector<std::string> paths, TRunOptions options)
    : paths_(std::move(paths)),
      results_(paths_.size()),
      finished_(std::make_unique<std::atomic<bool>[]>(paths_.size())),
      steps_(std::make_unique<std::atomic<std::uint8_t>[]>(paths_.size())),
      probes_(paths_.size()),
      probed_(std::make_unique<std::atomic<bool>[]>(paths_.size())),
      started_(std::chrono::steady_clock::now()) {
    unsigned workers = options.workers != 0 ? options.workers : std::thread::hardware_concurrency();
    workers = static_cast<unsigned>(std::min<std::size_t>(std::max(workers, 1u), paths_.size()));
    workersLeft_ = workers;
    sizes_ = std::thread([this] { lookAtSizes(); });
    // Each worker gets its own copy of the options, so that the hook is never shared.
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this, options] { work(options); });
}

TRun::~TRun() {
    requestStop();
    sizes_.join();
    for (std::thread& worker : workers_) worker.join();
}

void TRun::requestStop() { stop_.store(true, std::memory_order_relaxed); }

void TRun::lookAtSizes() {
    // Only for the display of bytes done and time left: nothing waits for it.
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (stopRequested()) return;
        const TPathProbe probe = ProbePath(paths_[i]);
        probes_[i] = probe;
        probed_[i].store(true, std::memory_order_release);
        if (probe.kind == TPathKind::Regular) {
            bytesTotal_.fetch_add(static_cast<std::uint64_t>(probe.size),
                                  std::memory_order_relaxed);
        }
    }
    totalKnown_.store(true, std::memory_order_release);
}

void TRun::work(const TRunOptions& options) {
    const auto chunk = std::make_unique_for_overwrite<TChunk>();
    for (;;) {
        if (stopRequested()) break;
        const std::size_t index = nextFile_.fetch_add(1, std::memory_order_relaxed);
        if (index >= paths_.size()) break;
        TFileResult result = digestFile(index, chunk->bytes, options);
        // A file left half-read by a stop has no result.
        if (result.outcome == TOutcome::Pending) break;
        results_[index] = std::move(result);
        finished_[index].store(true, std::memory_order_release);
        filesFinished_.fetch_add(1, std::memory_order_relaxed);
    }
    if (workersLeft_.fetch_sub(1, std::memory_order_acq_rel) == 1 && options.onEnded) {
        options.onEnded();
    }
}

TFileResult TRun::digestFile(std::size_t index, unsigned char* buffer,
                             const TRunOptions& options) {
    const std::string& path = paths_[index];
    // Looked at before it is opened, because opening a device can itself act (a serial line
    // raises its signals, a tape drive rewinds on close). The open checks again, for a path
    // swapped in between, so the look taken for the sizes serves as well as a new one.
    const TPathProbe probe =
        probed_[index].load(std::memory_order_acquire) ? probes_[index] : ProbePath(path);
    switch (probe.kind) {
        case TPathKind::Missing: return Placeholder(TOutcome::Missing);
        case TPathKind::NotRegular: return Placeholder(TOutcome::NotRegular);
        case TPathKind::Regular:
        case TPathKind::Unknown: break;
    }

    // Two files read at once from a spinning disk take longer than one after the other, as the
    // head seeks back and forth between them. What is in memory already moves no head, so a file
    // takes its turn at the disk only once a read would have to wait for the disk.
    const bool spinning = probe.kind == TPathKind::Regular && IsOnRotatingDisk(probe.device);
    std::unique_lock<std::mutex> diskTurn(rotatingDisk_, std::defer_lock);

    TInputFile file;
    const auto readPiece = [&](std::size_t length) {
        if (!spinning || diskTurn.owns_lock()) return file.read(buffer, length);
        std::size_t filled = 0;
        if (!file.readCached(buffer, length, filled)) return false;
        if (filled == length) return true;
        diskTurn.lock();
        return file.read(buffer + filled, length - filled);
    };
    switch (file.open(path)) {
        case TOpenOutcome::Opened: break;
        case TOpenOutcome::Missing: return Placeholder(TOutcome::Missing);
        case TOpenOutcome::NotRegular: return Placeholder(TOutcome::NotRegular);
        case TOpenOutcome::Failed: return Failure(TOutcome::OpenFailed, file);
    }

    const std::int64_t size = file.size();
    std::int64_t remaining = size;
    std::int64_t fed = 0;
    long lastPercentage = 0;
    TDigestContext context;
    DigestStart(context);

    // Strictly greater: a file that fits in one chunk is all last piece, and the last piece,
    // whatever its size, never moves the bar.
    while (remaining > ChunkBytes) {
        if (stopRequested()) return {};
        if (!readPiece(ChunkBytes)) return Failure(TOutcome::ReadFailed, file);
        remaining -= ChunkBytes;
        DigestFeed(context, buffer, ChunkBytes);
        fed += ChunkBytes;
        bytesDone_.fetch_add(ChunkBytes, std::memory_order_relaxed);
        if (options.afterChunk) options.afterChunk(index, fed);
        // The bar steps once per rise, however large, so a small file ends short of 100.
        const long percentage = std::lrint(static_cast<double>(fed * 100) / size);
        if (percentage > lastPercentage) {
            // A look at the file costs a system call; taken with the bar's steps, it is made at
            // most a hundred times per file.
            if (!file.unchanged()) return Failure(TOutcome::ReadFailed, file);
            steps_[index].fetch_add(1, std::memory_order_relaxed);
            lastPercentage = percentage;
        }
    }

    if (!readPiece(static_cast<std::size_t>(remaining)) || !file.unchanged() ||
        !file.stillNamedBy(path)) {
        return Failure(TOutcome::ReadFailed, file);
    }
    file.close();
    bytesDone_.fetch_add(static_cast<std::uint64_t>(remaining), std::memory_order_relaxed);
    DigestFeed(context, buffer, static_cast<std::uint32_t>(remaining));
    TFileResult result = Placeholder(TOutcome::Digested);
    DigestFinish(result.digest, context);
    return result;
}

std::size_t TRun::readyCount() {
    while (readyCount_ < paths_.size() && finished_[readyCount_].load(std::memory_order_acquire)) {
        ++readyCount_;
    }
    return readyCount_;
}

TRunProgress TRun::progress() {
    TRunProgress progress;
    progress.fileCount = paths_.size();
    // Read before the counters, so that a run seen as ended shows all its workers' work.
    progress.ended = workersLeft_.load(std::memory_order_acquire) == 0;
    progress.filesFinished = filesFinished_.load(std::memory_order_relaxed);
    progress.firstUnfinished = readyCount();
    if (progress.firstUnfinished < paths_.size()) {
        progress.currentFileSteps = steps(progress.firstUnfinished);
    }
    progress.bytesDone = bytesDone_.load(std::memory_order_relaxed);
    progress.totalKnown = totalKnown_.load(std::memory_order_acquire);
    progress.bytesTotal = bytesTotal_.load(std::memory_order_relaxed);
    progress.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return progress;
}
