#include "Run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>

#include "FileAccess.h"

struct TRun::TShared {
    TShared(const std::vector<TEntry>& list, std::function<void()> ended)
        : entries(list.data()),
          onEnded(std::move(ended)),
          count(list.size()),
          results(count),
          finished(std::make_unique<std::atomic<bool>[]>(count)),
          steps(std::make_unique<std::atomic<std::uint8_t>[]>(count)),
          probes(count),
          probed(std::make_unique<std::atomic<bool>[]>(count)),
          started(std::chrono::steady_clock::now()) {}

    // Copies the path of the file at index; false once the run has been let go, when the entries
    // may be gone.
    bool pathOf(std::size_t index, std::string& path) {
        const std::lock_guard guard(entriesLock);
        if (entries == nullptr) return false;
        path = entries[index].path;
        return true;
    }

    bool stopRequested() const { return stop.load(std::memory_order_relaxed); }

    // Guards entries and onEnded, both the owner's, which letting go of the run takes away. The
    // entries' own storage, which stays where it is when the vector holding it is moved.
    std::mutex entriesLock;
    const TEntry* entries;
    std::function<void()> onEnded;

    const std::size_t count;
    std::vector<TFileResult> results;
    // Per file: set once its result is written; the result is read only after this is seen.
    std::unique_ptr<std::atomic<bool>[]> finished;
    std::unique_ptr<std::atomic<std::uint8_t>[]> steps;
    // What the look at the sizes found per file, so that a worker coming later need not look
    // again: probes[i] is valid once probed[i] is set.
    std::vector<TPathProbe> probes;
    std::unique_ptr<std::atomic<bool>[]> probed;

    std::atomic<std::size_t> nextFile{0};
    std::atomic<std::size_t> filesFinished{0};
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<std::uint64_t> bytesTotal{0};
    std::atomic<bool> totalKnown{false};
    std::atomic<unsigned> workersLeft{0};
    std::atomic<bool> stop{false};

    std::mutex rotatingDisk;  // held while a file on a spinning disk is read
    const std::chrono::steady_clock::time_point started;
};

namespace {

using TShared = TRun::TShared;
using TChunkHook = std::function<void(std::size_t, std::int64_t)>;

// Page-aligned, which suits the kernel's copy into it.
struct alignas(4096) TChunk {
    unsigned char bytes[TRun::ReadChunkSize];
};

TFileResult Placeholder(TOutcome outcome) { return {outcome, {}, 0}; }

TFileResult Failure(TOutcome outcome, const TInputFile& file) {
    if (file.failedByChange()) return Placeholder(TOutcome::Changed);
    return {outcome, {}, file.systemError()};
}

void LookAtSizes(const std::shared_ptr<TShared>& run) {
    // Only for the display of bytes done and time left: nothing waits for it.
    std::string path;
    for (std::size_t i = 0; i < run->count; ++i) {
        if (run->stopRequested() || !run->pathOf(i, path)) return;
        const TPathProbe probe = ProbePath(path);
        run->probes[i] = probe;
        run->probed[i].store(true, std::memory_order_release);
        if (probe.kind == TPathKind::Regular) {
            run->bytesTotal.fetch_add(static_cast<std::uint64_t>(probe.size),
                                      std::memory_order_relaxed);
        }
    }
    run->totalKnown.store(true, std::memory_order_release);
}

// Pending when the run was stopped before the file was read to its end.
TFileResult DigestFile(TShared& run, std::size_t index, const std::string& path,
                       unsigned char* buffer, const TChunkHook& afterChunk) {
    // Looked at before it is opened, because opening a device can itself act (a serial line
    // raises its signals, a tape drive rewinds on close). The look taken for the sizes serves
    // when it found a file, since the open checks again; when it found nothing, the file may
    // have come since, so it is looked for again now that its turn has come.
    TPathProbe probe;
    if (run.probed[index].load(std::memory_order_acquire) &&
        run.probes[index].kind == TPathKind::Regular) {
        probe = run.probes[index];
    } else {
        probe = ProbePath(path);
    }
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
    std::unique_lock<std::mutex> diskTurn(run.rotatingDisk, std::defer_lock);

    TInputFile file;
    const auto readPiece = [&](std::size_t length, std::size_t& filled) {
        if (!spinning || diskTurn.owns_lock()) return file.read(buffer, length, filled);
        bool ended = false;
        if (!file.readCached(buffer, length, filled, ended)) return false;
        if (filled == length || ended) return true;
        diskTurn.lock();
        std::size_t more = 0;
        const bool read = file.read(buffer + filled, length - filled, more);
        filled += more;
        return read;
    };
    switch (file.open(path)) {
        case TOpenOutcome::Opened: break;
        case TOpenOutcome::Missing: return Placeholder(TOutcome::Missing);
        case TOpenOutcome::NotRegular: return Placeholder(TOutcome::NotRegular);
        case TOpenOutcome::Failed: return Failure(TOutcome::OpenFailed, file);
    }

    // The size steers the per-file bar only. The file is read until a read returns nothing: a
    // file in /proc says 0 and has content, and a file that grew is caught by the change check.
    const std::int64_t size = file.size();
    std::int64_t fed = 0;
    long lastPercentage = 0;
    TDigestContext context;
    DigestStart(context);
    for (;;) {
        if (run.stopRequested()) return {};
        std::size_t filled = 0;
        if (!readPiece(TRun::ReadChunkSize, filled)) return Failure(TOutcome::ReadFailed, file);
        DigestFeed(context, buffer, static_cast<std::uint32_t>(filled));
        fed += static_cast<std::int64_t>(filled);
        run.bytesDone.fetch_add(filled, std::memory_order_relaxed);
        if (filled < TRun::ReadChunkSize) break;
        // The last piece, whatever its size, never moves the bar: only a full chunk with more to
        // come by the size does, once per rise, however large, so a small file ends short of 100.
        if (fed >= size) continue;
        if (afterChunk) afterChunk(index, fed);
        const long percentage = std::lrint(static_cast<double>(fed * 100) / size);
        if (percentage > lastPercentage) {
            // A look at the file costs a system call; taken with the bar's steps, it is made at
            // most a hundred times per file.
            if (!file.unchanged()) return Failure(TOutcome::ReadFailed, file);
            run.steps[index].fetch_add(1, std::memory_order_relaxed);
            lastPercentage = percentage;
        }
    }
    if (!file.unchanged() || !file.stillNamedBy(path)) return Failure(TOutcome::ReadFailed, file);
    file.close();
    TFileResult result = Placeholder(TOutcome::Digested);
    DigestFinish(result.digest, context);
    return result;
}

void Work(const std::shared_ptr<TShared>& run, const TChunkHook& afterChunk) {
    const auto chunk = std::make_unique_for_overwrite<TChunk>();
    // The worker's own copy: the entries may go while a system call on it has not come back.
    std::string path;
    for (;;) {
        if (run->stopRequested()) break;
        const std::size_t index = run->nextFile.fetch_add(1, std::memory_order_relaxed);
        if (index >= run->count || !run->pathOf(index, path)) break;
        TFileResult result = DigestFile(*run, index, path, chunk->bytes, afterChunk);
        // A file left half-read by a stop has no result.
        if (result.outcome == TOutcome::Pending) break;
        run->results[index] = std::move(result);
        run->finished[index].store(true, std::memory_order_release);
        run->filesFinished.fetch_add(1, std::memory_order_relaxed);
    }
    if (run->workersLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::lock_guard guard(run->entriesLock);
        if (run->entries != nullptr && run->onEnded) run->onEnded();
    }
}

}  // namespace

TRun::TRun(const std::vector<TEntry>& entries, TRunOptions options)
    : shared_(std::make_shared<TShared>(entries, std::move(options.onEnded))) {
    unsigned workers = options.workers != 0 ? options.workers : std::thread::hardware_concurrency();
    workers = static_cast<unsigned>(std::min<std::size_t>(std::max(workers, 1u), entries.size()));
    shared_->workersLeft = workers;
    // Each thread holds the state it works on, so none of them is ever waited for.
    if (options.lookAtSizes) std::thread([run = shared_] { LookAtSizes(run); }).detach();
    for (unsigned i = 0; i < workers; ++i) {
        // Each worker gets its own copy of the hook, so that it is never shared.
        std::thread([run = shared_, hook = options.afterChunk] { Work(run, hook); }).detach();
    }
}

TRun::~TRun() {
    requestStop();
    const std::lock_guard guard(shared_->entriesLock);
    shared_->entries = nullptr;
    shared_->onEnded = nullptr;
}

void TRun::requestStop() { shared_->stop.store(true, std::memory_order_relaxed); }

bool TRun::stopRequested() const { return shared_->stopRequested(); }

int TRun::steps(std::size_t index) const {
    return shared_->steps[index].load(std::memory_order_relaxed);
}

TFileResult TRun::takeResult(std::size_t index) { return std::move(shared_->results[index]); }

std::size_t TRun::readyCount() {
    while (readyCount_ < shared_->count &&
           shared_->finished[readyCount_].load(std::memory_order_acquire)) {
        ++readyCount_;
    }
    return readyCount_;
}

TRunProgress TRun::progress() {
    TShared& run = *shared_;
    TRunProgress progress;
    progress.fileCount = run.count;
    // Read before the counters, so that a run seen as ended shows all its workers' work.
    progress.ended = run.workersLeft.load(std::memory_order_acquire) == 0;
    progress.filesFinished = run.filesFinished.load(std::memory_order_relaxed);
    progress.firstUnfinished = readyCount();
    if (progress.firstUnfinished < run.count) {
        progress.currentFileSteps =
            run.steps[progress.firstUnfinished].load(std::memory_order_relaxed);
    }
    progress.bytesDone = run.bytesDone.load(std::memory_order_relaxed);
    progress.totalKnown = run.totalKnown.load(std::memory_order_acquire);
    progress.bytesTotal = run.bytesTotal.load(std::memory_order_relaxed);
    progress.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - run.started).count();
    return progress;
}
