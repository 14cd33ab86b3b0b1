#include "Run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Algorithms.h"
#include "ChunkMemory.h"
#include "FileAccess.h"
#include "FileRing.h"
#include "OtherAlgorithms.h"
#include "PathForm.h"
#include "md5_lanes.h"

struct TRun::TShared {
    TShared(const std::vector<TEntry>& list, std::function<void()> ended, TAlgorithm algorithm)
        : entries(list.data()),
          algorithm(algorithm),
          onEnded(std::move(ended)),
          count(list.size()),
          results(count),
          finished(std::make_unique<std::atomic<bool>[]>(count)),
          steps(std::make_unique<std::atomic<std::uint8_t>[]>(count)),
          probes(count),
          probed(std::make_unique<std::atomic<bool>[]>(count)),
          started(std::chrono::steady_clock::now()) {}

    // Copies the path of the file at index (and tells its algorithm); false once the run has been
    // let go, when the entries may be gone.
    bool pathOf(std::size_t index, std::string& path, TAlgorithm* fileAlgorithm = nullptr,
                bool* walked = nullptr) {
        const std::lock_guard guard(entriesLock);
        if (entries == nullptr) return false;
        path = entries[index].path;
        if (fileAlgorithm != nullptr) *fileAlgorithm = AlgorithmFor(entries[index], algorithm);
        if (walked != nullptr) *walked = entries[index].walked;
        return true;
    }

    bool stopRequested() const { return stop.load(std::memory_order_relaxed); }

    // Guards entries and onEnded, both the owner's, which letting go of the run takes away. The
    // entries' own storage, which stays where it is when the vector holding it is moved.
    std::mutex entriesLock;
    const TEntry* entries;
    const TAlgorithm algorithm;  // of the files without an expected digest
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

    // Files put aside because another open of this process held them when their turn came (the
    // same file listed twice, on Windows), each with OwnFilesClosed() as it was before that
    // open: trying one again is worth it once more files have been closed.
    std::mutex asideLock;
    std::vector<std::pair<std::size_t, std::uint64_t>> aside;
    const std::chrono::steady_clock::time_point started;
};

namespace {

using TShared = TRun::TShared;
using TChunkHook = std::function<void(std::size_t, std::int64_t)>;

// Page-aligned, which suits the kernel's copy into it and reads past the cache.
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

// One chunk's read, queued or done. A file's chunks are read in order, some of them ahead of the
// digest where the ring reads while the worker digests.
struct TChunkRead {
    struct TInFlight* owner = nullptr;  // none once its file is finished: freed when it is done
    std::int64_t offset = 0;
    std::size_t filled = 0;  // of the chunk so far
    std::uint32_t error = 0;
    TFileRing::TWay way = TFileRing::TWay::Plain;
    bool needsDisk = false;  // read CachedOnly, and the rest is on the disk
    bool done = false;       // no read of it is queued
};

// One file a worker has in flight, with everything needed to read it a piece at a time.
struct TInFlight {
    std::size_t index = 0;
    // The worker's own copy: the entries may go while a system call on it has not come back.
    std::string path;
    TAlgorithm algorithm = TAlgorithm::Md5;
    TPathProbe probe;
    bool probed = false;  // the probe is there already
    bool walked = false;  // TEntry::walked
    TReadingPlan plan;
    TInputFile file;
    TAnyContext context;
    std::int64_t size = 0;
    std::int64_t fed = 0;
    long lastPercentage = 0;
    // The chunks queued for it, in the file's order; the first is the one digested next.
    std::deque<std::size_t> chunks;
    std::int64_t nextOffset = 0;  // of the next chunk to queue
    // The first chunk of a large file is read from memory only, which tells whether the file is
    // there; if not, the file is read past the cache.
    bool lookingAtCache = false;
    bool direct = false;
    unsigned char* buffer = nullptr;  // the first chunk's bytes, once read
    std::size_t filled = 0;           // of the chunk being read, kept while it waits for the disk
    bool ready = false;               // the chunk is read, or the file's last piece
    bool readFailed = false;
    std::uint32_t readError = 0;  // of a read through the ring; the file's own otherwise
    bool done = false;            // finished this round; its lane is freed after the round
};

// A file that does not match a digest whose algorithm was taken from its length alone is read
// once more with the other algorithms of that length; a match is its result.
void TryOthersOfLength(TShared& run, std::size_t index, TFileResult& result) {
    std::string path;
    std::optional<TAnyDigest> expected;
    {
        const std::lock_guard guard(run.entriesLock);
        if (run.entries == nullptr) return;
        expected = run.entries[index].expected;
        if (!expected || !expected->byLength || result.digest == *expected) return;
        path = run.entries[index].path;
    }
    if (const std::optional<TAnyDigest> match = MatchAmongOthersOfLength(path, *expected)) {
        result.digest = *match;
    }
}

void Publish(TShared& run, std::size_t index, TFileResult result) {
    if (result.outcome == TOutcome::Digested) TryOthersOfLength(run, index, result);
    run.results[index] = std::move(result);
    run.finished[index].store(true, std::memory_order_release);
    run.filesFinished.fetch_add(1, std::memory_order_relaxed);
}

// Gives the slot the file at index, and looks at what its path names; false once the run has been
// let go.
bool Take(TShared& run, TInFlight& slot, std::size_t index) {
    if (!run.pathOf(index, slot.path, &slot.algorithm, &slot.walked)) return false;
    slot.index = index;
    // Looked at before it is opened (TWorker::probeAll). The look taken for the sizes serves
    // when it found a file, since the open checks again; when it found nothing, the file may
    // have come since, so it is looked for again now that its turn has come.
    slot.probed = run.probed[index].load(std::memory_order_acquire) &&
                  run.probes[index].kind == TPathKind::Regular;
    if (slot.probed) slot.probe = run.probes[index];
    return true;
}

// Takes the next file in list order; false when none is left.
bool TakeNext(TShared& run, TInFlight& slot) {
    const std::size_t index = run.nextFile.fetch_add(1, std::memory_order_relaxed);
    return index < run.count && Take(run, slot, index);
}

void PutAside(TShared& run, std::size_t index, std::uint64_t closedBefore) {
    const std::lock_guard guard(run.asideLock);
    run.aside.emplace_back(index, closedBefore);
}

enum class TAside { None, Waiting, Taken };

// Takes a file put aside, once a file of ours has been closed since; with Waiting, none has, and
// *closedBefore is the count that one waits to see grow.
TAside TakeAside(TShared& run, TInFlight& slot, std::uint64_t* closedBefore) {
    std::size_t index;
    {
        const std::lock_guard guard(run.asideLock);
        if (run.aside.empty()) return TAside::None;
        const std::uint64_t closed = OwnFilesClosed();
        const auto ready = std::find_if(run.aside.begin(), run.aside.end(),
                                        [&](const auto& file) { return file.second < closed; });
        if (ready == run.aside.end()) {
            *closedBefore = closed;
            return TAside::Waiting;
        }
        index = ready->first;
        run.aside.erase(ready);
    }
    return Take(run, slot, index) ? TAside::Taken : TAside::None;
}

// A result when the look at the path leaves nothing to open.
std::optional<TFileResult> BeforeOpening(const TInFlight& slot) {
    switch (slot.probe.kind) {
        case TPathKind::Missing: return Placeholder(TOutcome::Missing);
        case TPathKind::NotRegular: return Placeholder(TOutcome::NotRegular);
        case TPathKind::Regular:
        case TPathKind::Unknown: break;
    }
    return std::nullopt;
}

// After the open; a result when there is nothing to read.
std::optional<TFileResult> Opened(TInFlight& slot, TOpenOutcome outcome) {
    switch (outcome) {
        case TOpenOutcome::Opened: break;
        case TOpenOutcome::Missing: return Placeholder(TOutcome::Missing);
        case TOpenOutcome::NotRegular: return Placeholder(TOutcome::NotRegular);
        case TOpenOutcome::Failed: return Failure(TOutcome::OpenFailed, slot.file);
    }
    // The size steers the per-file bar only. The file is read until a read returns nothing: a
    // file in /proc says 0 and has content, and a file that grew is caught by the change check.
    slot.size = slot.file.size();
    slot.fed = 0;
    slot.filled = 0;
    slot.nextOffset = 0;
    slot.lookingAtCache = false;
    slot.direct = false;
    slot.lastPercentage = 0;
    AnyDigestStart(slot.context, slot.algorithm);
    return std::nullopt;
}

// Reads files side by side, a chunk of each per round, so that their digests go through the
// vector lanes together. Every file in flight advances each round: the first unfinished one in
// list order, whose bar the user watches, keeps pace with the others.
//
// Opens, reads and closes go through the worker's ring, which carries those of all its files in
// one system call where it can. There the chunks of a file bigger than one are also read ahead of
// the digest, so that a file coming from the disk costs the longer of reading and digesting, not
// both.
class TWorker {
public:
    TWorker(std::shared_ptr<TShared> run, TChunkHook afterChunk, std::size_t capacity)
        : shared_(std::move(run)),
          run_(*shared_),
          afterChunk_(std::move(afterChunk)),
          slots_(std::make_unique<TInFlight[]>(capacity)),
          capacity_(capacity),
          cores_(std::max(1u, std::thread::hardware_concurrency())),
          ring_(TFileRing::Make(static_cast<unsigned>(4 * capacity + ChunksAhead))) {
        // A chunk for each file's next piece; where the ring reads ahead, as many again for the
        // pieces after it, and never fewer than a large file alone needs to keep the disk busy.
        const std::size_t chunks =
            capacity + (ring_->readsAhead() ? std::max(capacity, ChunksAhead) : 0);
        memory_ = std::make_unique<TChunkMemory>(chunks * sizeof(TChunk));
        buffers_ = static_cast<TChunk*>(memory_->data());
        reads_ = std::make_unique<TChunkRead[]>(chunks);
        for (std::size_t i = 0; i < chunks; ++i) free_.push_back(chunks - 1 - i);
        for (std::size_t i = 0; i < capacity; ++i) idle_.push_back(&slots_[i]);
        active_.reserve(capacity);
    }

    void work() {
        // A stop gives up the files in flight: they get no result, and leaving closes them.
        while (!run_.stopRequested()) {
            takeFiles();
            if (active_.empty()) break;
            if (active_.size() == 1) {
                readSharedPieces(*active_.front());
                release();
                if (active_.empty()) continue;
            }
            queueReads();
            settleAll();
            feedWholeBlocks();
            // Files that ended first, so that a hook holding up one file never holds up the
            // results of the files read beside it.
            for (TInFlight* slot : active_) {
                if (slot->readFailed) {
                    finish(*slot, {TOutcome::ReadFailed, {}, slot->readError});
                    continue;
                }
                if (!slot->ready) continue;
                slot->fed += static_cast<std::int64_t>(slot->filled);
                run_.bytesDone.fetch_add(slot->filled, std::memory_order_relaxed);
                if (slot->filled < TRun::ReadChunkSize) ending_.push_back(slot);
            }
            finishAll();
            release();
            for (TInFlight* slot : active_) {
                if (!slot->ready) continue;
                dropChunk(*slot);
                slot->filled = 0;
                stepBar(*slot);
            }
            release();
        }
    }

private:
    // A large file alone keeps this many chunks (2 MiB) on their way from the disk.
    static constexpr std::size_t ChunksAhead = 16;
    // Reads past the cache go to the disk this many at a time: the system joins neighbouring
    // reads handed over together into one request, and each request costs the digest's core
    // a notice to the disk and an interrupt, which under a hypervisor is a trip out of the
    // machine. Over one 1 GiB file not in memory, 8 of 16 chunks ahead took half the
    // processor time in the kernel that 4 of 8 did, and one at a time took more again.
    static constexpr std::size_t DiskReadBatch = 8;

    // Fills the free lanes with the next files in list order, then with those put aside, and
    // opens them all at once.
    //
    // A file that another open of ours holds is put aside rather than waited for, since this
    // worker may hold the very file that the holder's worker waits for. Only a worker with no
    // file in hand waits, for a file of ours to be closed: the holders it waits for never wait
    // while they hold one, so they finish.
    void takeFiles() {
        while (active_.size() < capacity_ && !run_.stopRequested()) {
            opening_.clear();
            while (active_.size() + opening_.size() < capacity_ && !run_.stopRequested()) {
                TInFlight* slot = idle_.back();
                if (more_ && !TakeNext(run_, *slot)) more_ = false;
                if (!more_) {
                    std::uint64_t closedBefore = 0;
                    const TAside aside = TakeAside(run_, *slot, &closedBefore);
                    if (aside == TAside::None) break;
                    if (aside == TAside::Waiting) {
                        if (!active_.empty() || !opening_.empty()) break;
                        WaitForOwnFileClosed(closedBefore, run_.stop);
                        continue;
                    }
                }
                idle_.pop_back();
                opening_.push_back(slot);
            }
            if (opening_.empty()) return;
            probeAll();
            std::erase_if(opening_, [this](TInFlight* slot) {
                std::optional<TFileResult> result = BeforeOpening(*slot);
                if (!result) return false;
                idle_.push_back(slot);
                Publish(run_, slot->index, std::move(*result));
                return true;
            });
            if (!opening_.empty()) openAll();
        }
    }

    // Looks at what the paths name before they are opened, because opening a device can itself
    // act (a serial line raises its signals, a tape drive rewinds on close). A file that a walk
    // has just met as a regular file was looked at by the walk, which tells as much as a look
    // here would: either is a moment before the open. Its disk is its folder's.
    void probeAll() {
        paths_.clear();
        for (TInFlight* slot : opening_) {
            if (!slot->probed && !slot->walked) paths_.push_back(&slot->path);
        }
        probes_.resize(paths_.size());
        if (!paths_.empty()) ring_->probe(paths_, probes_);
        std::size_t next = 0;
        for (TInFlight* slot : opening_) {
            if (!slot->probed && slot->walked) {
                slot->probe = {TPathKind::Regular, folderDevice(slot->path), 0};
            } else if (!slot->probed) {
                slot->probe = probes_[next++];
            }
            slot->plan = slot->probe.kind == TPathKind::Regular
                             ? PlanReading(DiskFactsOf(slot->probe.device))
                             : TReadingPlan{};
        }
    }

    // The device of the file's folder, asked once for the files of a folder met one after another.
    std::uint64_t folderDevice(const std::string& path) {
        std::string folder = FolderOf(path);
        if (folder != lastFolder_ || lastFolderDevice_ == 0) {
            lastFolderDevice_ = ProbePath(folder.empty() ? std::string(".") : folder).device;
            lastFolder_ = std::move(folder);
        }
        return lastFolderDevice_;
    }

    void openAll() {
        const std::uint64_t closedBefore = OwnFilesClosed();
        files_.clear();
        paths_.clear();
        for (TInFlight* slot : opening_) {
            files_.push_back(&slot->file);
            paths_.push_back(&slot->path);
        }
        outcomes_.resize(opening_.size());
        ring_->open(files_, paths_, outcomes_);
        for (std::size_t i = 0; i < opening_.size(); ++i) {
            TInFlight* slot = opening_[i];
            std::optional<TFileResult> result = Opened(*slot, outcomes_[i]);
            if (!result) {
                active_.push_back(slot);
                continue;
            }
            slot->file.close();
            idle_.push_back(slot);
            if (slot->file.heldByThisProcess()) {
                PutAside(run_, slot->index, closedBefore);
            } else {
                Publish(run_, slot->index, std::move(*result));
            }
        }
    }

    // A free chunk; when none is, one whose file has finished is waited for.
    std::size_t takeChunk() {
        while (free_.empty()) complete(ring_->next());
        const std::size_t chunk = free_.back();
        free_.pop_back();
        return chunk;
    }

    // A file waits for the disk's turn if it reads one at a time and another file has it.
    bool waitsForDisk(const TInFlight& slot) const {
        return slot.plan.oneAtATime && diskOwner_ != &slot;
    }

    void queueChunk(TInFlight& slot) {
        using enum TFileRing::TWay;
        TFileRing::TWay way = slot.direct ? PastCache : Plain;
        if (waitsForDisk(slot)) {
            way = CachedOnly;
        } else if (slot.nextOffset == 0 && mayReadPastCache(slot)) {
            way = CachedOnly;
            slot.lookingAtCache = true;
        }
        const std::size_t chunk = takeChunk();
        reads_[chunk] = {&slot, slot.nextOffset, 0, 0, way, false, false};
        slot.nextOffset += static_cast<std::int64_t>(TRun::ReadChunkSize);
        slot.chunks.push_back(chunk);
        queueRest(chunk);
    }

    // Queues the read of what the chunk still lacks.
    void queueRest(std::size_t chunk) {
        TChunkRead& read = reads_[chunk];
        read.done = false;
        ring_->queueRead(read.owner->file, buffers_[chunk].bytes + read.filled,
                         TRun::ReadChunkSize - read.filled,
                         read.offset + static_cast<std::int64_t>(read.filled), chunk, read.way);
    }

    // Every file's next chunk, then chunks further on while some are free, a file at a time in
    // list order. Enough stay free for the files that fill the lanes left empty.
    void queueReads() {
        for (TInFlight* slot : active_) {
            if (slot->chunks.empty()) queueChunk(*slot);
        }
        if (!ring_->readsAhead()) return;
        const std::size_t reserve = capacity_ - active_.size();
        const bool fewFree = free_.size() < reserve + DiskReadBatch;
        for (bool queued = true; queued;) {
            queued = false;
            for (TInFlight* slot : active_) {
                if (free_.size() <= reserve) return;
                if (waitsForDisk(*slot) || slot->lookingAtCache || slot->nextOffset >= slot->size ||
                    startsSharedPiece(*slot) || (slot->direct && fewFree)) {
                    continue;
                }
                queueChunk(*slot);
                queued = true;
            }
        }
    }

    // Whether the file's bytes from its next chunk on are read as a shared piece
    // (TRun::SharedPieceSize) once the chunks queued for it are digested. On a disk that reads
    // one file at a time, only while no other worker may want the disk or this file has its
    // turn: the two parts of a piece lie side by side, which costs such a disk no seek. A ring
    // without reads ahead reads on from the file's own position, which a piece's reads at their
    // offsets would leave behind, so there the file keeps to its chunks.
    bool startsSharedPiece(const TInFlight& slot) const {
        constexpr auto piece = static_cast<std::int64_t>(TRun::SharedPieceSize);
        return ring_->readsAhead() && active_.size() == 1 &&
               AnyDigestSharesOneMessage(slot.algorithm) && !slot.direct &&
               (!slot.plan.oneAtATime || diskOwner_ == &slot ||
                run_.workersLeft.load(std::memory_order_relaxed) == 1) &&
               idleCores() > 0 && slot.nextOffset > 0 && slot.nextOffset % piece == 0 &&
               slot.nextOffset <= slot.size - piece;
    }

    // Reads and digests the shared pieces due to the file, until its bytes left are short of a
    // piece, cores are no longer idle, the run stops or the file fails.
    void readSharedPieces(TInFlight& slot) {
        while (slot.chunks.empty() && startsSharedPiece(slot) && !run_.stopRequested()) {
            if (!pieceMemory_) pieceMemory_ = std::make_unique<TChunkMemory>(TRun::SharedPieceSize);
            auto* piece = static_cast<std::uint8_t*>(pieceMemory_->data());
            const std::int64_t offset = slot.nextOffset;
            // Written by whichever thread reads a part; read here once all parts are hashed.
            std::atomic<std::uint32_t> error{0};
            std::atomic<bool> ended{false};
            const TPieceFill fill = [&](std::uint8_t* at, std::size_t length) {
                std::size_t filled = 0;
                if (const std::uint32_t failed =
                        slot.file.readAt(at, length, offset + (at - piece), filled)) {
                    error.store(failed, std::memory_order_relaxed);
                } else if (filled < length) {
                    ended.store(true, std::memory_order_relaxed);
                }
            };
            AnyDigestFeedFilling(slot.context, piece, TRun::SharedPieceSize, idleCores() + 1, fill);
            if (const std::uint32_t failed = error.load(std::memory_order_relaxed)) {
                return finish(slot, {TOutcome::ReadFailed, {}, failed});
            }
            // The file ended before the size it had at the open: it was cut meanwhile, and what
            // was digested is no version of it.
            if (ended.load(std::memory_order_relaxed)) {
                return finish(slot, slot.file.unchanged()
                                        ? Placeholder(TOutcome::Changed)
                                        : Failure(TOutcome::ReadFailed, slot.file));
            }
            slot.nextOffset += static_cast<std::int64_t>(TRun::SharedPieceSize);
            slot.fed = slot.nextOffset;
            run_.bytesDone.fetch_add(TRun::SharedPieceSize, std::memory_order_relaxed);
            stepBar(slot);
            if (slot.done) return;
        }
    }

    // Takes what a read brought.
    void complete(const TFileRing::TDone& done) {
        TChunkRead& read = reads_[done.tag];
        if (read.owner == nullptr) {
            read.done = true;
            free_.push_back(done.tag);
            return;
        }
        read.error = done.error;
        read.filled += done.got;
        read.needsDisk = done.needsDisk;
        // A read may bring less than asked before the file's end (a network file system). Only
        // one that brings nothing ends the file, or one that ends where the file's size at the
        // open says, which the look at the file after the last read vouches for.
        const std::int64_t end = read.offset + static_cast<std::int64_t>(read.filled);
        if (done.error == 0 && !done.needsDisk && done.got != 0 &&
            read.filled < TRun::ReadChunkSize && end != read.owner->size) {
            // What is left of a chunk starts where no read past the cache may.
            if (read.way == TFileRing::TWay::PastCache) read.way = TFileRing::TWay::Plain;
            queueRest(done.tag);
            return;
        }
        read.done = true;
    }

    // Waits for every file's next chunk. Where files read one at a time, the first that finds
    // its chunk on the disk takes the disk's turn, in the order of the disk where the plan says
    // so; the files after it keep what they have and wait.
    void settleAll() {
        settling_.assign(active_.begin(), active_.end());
        if (std::any_of(settling_.begin(), settling_.end(),
                        [](const TInFlight* slot) { return slot->plan.inDiskOrder; })) {
            std::stable_sort(settling_.begin(), settling_.end(),
                             [](const TInFlight* a, const TInFlight* b) {
                                 return std::pair(a->probe.device, a->file.fileId()) <
                                        std::pair(b->probe.device, b->file.fileId());
                             });
        }
        for (TInFlight* slot : settling_) settle(*slot);
    }

    void settle(TInFlight& slot) {
        const std::size_t chunk = slot.chunks.front();
        TChunkRead& read = reads_[chunk];
        for (;;) {
            while (!read.done) complete(ring_->next());
            if (!read.needsDisk) break;
            read.needsDisk = false;
            if (!slot.lookingAtCache) {
                if (diskOwner_ != nullptr && diskOwner_ != &slot) {
                    read.needsDisk = true;
                    slot.ready = false;
                    slot.readFailed = false;
                    return;
                }
                if (diskOwner_ == nullptr) {
                    diskTurn_.lock();
                    diskOwner_ = &slot;
                }
            }
            // From the disk; past the cache for a large file that is not in memory at all.
            slot.direct = read.offset == 0 && read.filled == 0 && mayReadPastCache(slot) &&
                          slot.file.openDirect();
            read.way = slot.direct ? TFileRing::TWay::PastCache : TFileRing::TWay::Plain;
            queueRest(chunk);
        }
        slot.lookingAtCache = false;
        slot.buffer = buffers_[chunk].bytes;
        slot.filled = read.filled;
        slot.readError = read.error;
        slot.readFailed = slot.readError != 0;
        slot.ready = !slot.readFailed;
    }

    // Reads past the cache pay only with reads queued ahead, and for a file of more chunks
    // than are queued ahead.
    bool mayReadPastCache(const TInFlight& slot) const {
        return ring_->readsAhead() &&
               slot.size > static_cast<std::int64_t>(ChunksAhead * TRun::ReadChunkSize);
    }

    // The chunk digested goes back to the free ones.
    void dropChunk(TInFlight& slot) {
        if (slot.chunks.empty()) return;
        reads_[slot.chunks.front()].owner = nullptr;
        free_.push_back(slot.chunks.front());
        slot.chunks.pop_front();
    }

    // Only whole blocks go through the lanes, of one algorithm and the same count at a time: the
    // chunks of files that go on are all whole; the last pieces, shorter, join them for as far as
    // they go. MD5 and SHA-256 have lanes of their own; SHA-1 and SHA-512 go file by file.
    void feedWholeBlocks() {
        for (const TAlgorithmFacts& facts : Algorithms()) feedWholeBlocks(facts.algorithm);
    }

    void feedWholeBlocks(TAlgorithm algorithm) {
        const std::size_t block = BlockSize(algorithm);
        feeding_.clear();
        for (TInFlight* slot : active_) {
            if (slot->ready && slot->algorithm == algorithm && slot->filled >= block) {
                feeding_.push_back(slot);
            }
        }
        if (feeding_.empty()) return;
        if (const unsigned threads = idleCores() + 1;
            threads > 1 && AnyDigestSharesOneMessage(algorithm)) {
            for (TInFlight* slot : feeding_) {
                AnyDigestFeedOnThreads(slot->context, slot->buffer, slot->filled / block * block,
                                       threads);
            }
            return;
        }
        std::sort(feeding_.begin(), feeding_.end(),
                  [](const TInFlight* a, const TInFlight* b) { return a->filled < b->filled; });
        contexts_.resize(feeding_.size());
        data_.resize(feeding_.size());
        std::size_t done = 0;
        for (std::size_t first = 0; first < feeding_.size();) {
            const std::size_t blocks = feeding_[first]->filled / block;
            const std::size_t count = feeding_.size() - first;
            for (std::size_t i = 0; i < count; ++i) {
                contexts_[i] = &feeding_[first + i]->context;
                data_[i] = feeding_[first + i]->buffer + done * block;
            }
            AnyDigestFeedLanes(contexts_.data(), data_.data(), count, blocks - done);
            done = blocks;
            while (first < feeding_.size() && feeding_[first]->filled / block == done) ++first;
        }
    }

    // The cores no worker of this run holds: the last worker left over one big file hashes it
    // on them too, where its algorithm allows.
    unsigned idleCores() const {
        const unsigned busy = run_.workersLeft.load(std::memory_order_relaxed);
        return cores_ > busy ? cores_ - busy : 0;
    }

    // After the last pieces: their tails and the padding, once the files have proved unchanged.
    void finishAll() {
        files_.clear();
        paths_.clear();
        for (TInFlight* slot : ending_) {
            const std::size_t block = BlockSize(slot->algorithm);
            const std::size_t whole = slot->filled / block * block;
            AnyDigestFeed(slot->context, slot->buffer + whole, slot->filled - whole);
            files_.push_back(&slot->file);
            paths_.push_back(&slot->path);
        }
        unchanged_.resize(ending_.size());
        ring_->confirm(files_, paths_, unchanged_);
        for (std::size_t i = 0; i < ending_.size(); ++i) {
            TInFlight& slot = *ending_[i];
            if (!unchanged_[i]) {
                finish(slot, Failure(TOutcome::ReadFailed, slot.file));
                continue;
            }
            TFileResult result = Placeholder(TOutcome::Digested);
            AnyDigestFinish(result.digest, slot.context);
            finish(slot, std::move(result));
        }
        ending_.clear();
    }

    // The last piece, whatever its size, never moves the bar: only a full chunk with more to come
    // by the size does, once per rise, however large, so a small file ends short of 100.
    void stepBar(TInFlight& slot) {
        if (slot.fed >= slot.size) return;
        if (afterChunk_) afterChunk_(slot.index, slot.fed);
        const long percentage = std::lrint(static_cast<double>(slot.fed * 100) / slot.size);
        if (percentage <= slot.lastPercentage) return;
        // A look at the file costs a system call; taken with the bar's steps, it is made at most
        // a hundred times per file.
        if (!slot.file.unchanged()) {
            finish(slot, Failure(TOutcome::ReadFailed, slot.file));
            return;
        }
        run_.steps[slot.index].fetch_add(1, std::memory_order_relaxed);
        slot.lastPercentage = percentage;
    }

    void finish(TInFlight& slot, TFileResult result) {
        // Reads still on their way finish on their own; their chunks are freed as they come.
        for (const std::size_t chunk : slot.chunks) {
            reads_[chunk].owner = nullptr;
            if (reads_[chunk].done) free_.push_back(chunk);
        }
        slot.chunks.clear();
        ring_->close(slot.file);
        if (diskOwner_ == &slot) {
            diskTurn_.unlock();
            diskOwner_ = nullptr;
        }
        slot.done = true;
        Publish(run_, slot.index, std::move(result));
    }

    // Frees the lanes of the files finished.
    void release() {
        std::erase_if(active_, [this](TInFlight* slot) {
            if (!slot->done) return false;
            slot->done = false;
            idle_.push_back(slot);
            return true;
        });
    }

    const std::shared_ptr<TShared> shared_;  // keeps run_ alive after the run is let go
    TShared& run_;
    const TChunkHook afterChunk_;
    const std::unique_ptr<TInFlight[]> slots_;
    const std::size_t capacity_;
    // Asked once: the system reads a file for it each time.
    const unsigned cores_;
    // The chunks and what is known of their reads; a chunk's index is its read's tag.
    std::unique_ptr<TChunkMemory> memory_;
    TChunk* buffers_ = nullptr;
    std::unique_ptr<TChunkRead[]> reads_;
    std::vector<std::size_t> free_;
    std::unique_ptr<TChunkMemory> pieceMemory_;  // for shared pieces, once one is read
    // After the chunks, so that it goes first: it waits for the reads still writing into them.
    const std::unique_ptr<TFileRing> ring_;
    std::vector<TInFlight*> active_;  // in list order
    std::vector<TInFlight*> idle_;
    std::vector<TInFlight*> opening_;
    std::vector<TInFlight*> settling_;
    std::vector<TInFlight*> ending_;
    std::vector<TPathProbe> probes_;
    std::vector<std::uint8_t> unchanged_;
    std::vector<TInputFile*> files_;
    std::vector<const std::string*> paths_;
    std::vector<TOpenOutcome> outcomes_;
    bool more_ = true;        // files may be left to take
    std::string lastFolder_;  // folderDevice()'s
    std::uint64_t lastFolderDevice_ = 0;
    std::unique_lock<std::mutex> diskTurn_{run_.rotatingDisk, std::defer_lock};
    TInFlight* diskOwner_ = nullptr;  // the file that holds the disk's turn
    std::vector<TInFlight*> feeding_;
    std::vector<TAnyContext*> contexts_;
    std::vector<const std::uint8_t*> data_;
};

void Work(const std::shared_ptr<TShared>& run, const TChunkHook& afterChunk, std::size_t capacity) {
    TWorker(run, afterChunk, capacity).work();
    if (run->workersLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::lock_guard guard(run->entriesLock);
        if (run->entries != nullptr && run->onEnded) run->onEnded();
    }
}

}  // namespace

TRun::TRun(const std::vector<TEntry>& entries, TRunOptions options)
    : shared_(std::make_shared<TShared>(entries, std::move(options.onEnded), options.algorithm)) {
    unsigned workers = options.workers != 0 ? options.workers : std::thread::hardware_concurrency();
    workers = static_cast<unsigned>(std::min<std::size_t>(std::max(workers, 1u), entries.size()));
    shared_->workersLeft = workers;
    // Shared out so that every worker has files to read side by side from the start: four files
    // on two cores go two and two, not three and one.
    const std::size_t perWorker = (entries.size() + workers - 1) / std::max(workers, 1u);
    const std::size_t limit =
        options.filesInFlight != 0 ? options.filesInFlight : DefaultFilesInFlight();
    const std::size_t inFlight = std::clamp<std::size_t>(perWorker, 1, limit);
    // Each thread holds the state it works on, so none of them is ever waited for.
    if (options.lookAtSizes) std::thread([run = shared_] { LookAtSizes(run); }).detach();
    for (unsigned i = 0; i < workers; ++i) {
        // Each worker gets its own copy of the hook, so that it is never shared.
        std::thread([run = shared_, hook = options.afterChunk, inFlight] {
            Work(run, hook, inFlight);
        }).detach();
    }
}

std::size_t TRun::DefaultFilesInFlight() {
    // Measured over 64 cached files of 32 MiB (two workers, processor time per byte): 32 files
    // of 128 KiB chunks cost the same as 64, and 16 to 256 KiB chunks the same as 128 KiB, as
    // three quarters of the time goes to the system's copy out of the page cache. 32 keeps a
    // worker's buffers at 4 MiB.
    return std::min<std::size_t>(Md5LaneKernelWidth(BestMd5LaneKernel()), 32);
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
