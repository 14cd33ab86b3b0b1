// One run over a list of files: workers digest whole files in parallel, while whoever started the
// run looks at its progress whenever it likes and takes the results in list order.
//
// The run reads the paths from the caller's entries, which must not change while it runs, and
// writes nothing but its own slots; progress is a handful of counters read without locks, cheap
// enough to poll at frame rate.
//
// Letting go of a run never waits. A worker may sit in a system call that does not come back (a
// read from a dead network mount), and whoever lets go may be a window that must stay
// responsive. So the workers share the run's state with it and each holds its own copy of the
// path it works on: once let go, the run's owner is free, the entries may change, and a worker
// that comes back later drops what it found and ends, the last one out freeing the state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Entries.h"

struct TRunOptions {
    // The algorithm of the files without an expected digest; the others take their digest's.
    TAlgorithm algorithm = TAlgorithm::Md5;
    // How many threads read; 0 means one per processor core.
    unsigned workers = 0;
    // How many files each worker reads side by side, a piece of each in turn, so that their
    // digests share the core's vector lanes; 0 means as many as the lanes take at their best.
    // 1 reads one file after another.
    std::size_t filesInFlight = 0;
    // Called on a worker after each full chunk of the file at index, with the bytes read so far.
    // Lets tests act in the middle of a file; the program leaves it empty.
    std::function<void(std::size_t index, std::int64_t bytesRead)> afterChunk;
    // Looks at every listed file's size on a thread of its own, for the bytes-done display and
    // the time left. Whoever shows neither (a script's check) saves a look per file without it.
    bool lookAtSizes = true;
    // Called on the last worker as it leaves, so that whoever polls can look once more at once
    // instead of at its next frame. Never called once the run has been let go.
    std::function<void()> onEnded;
};

struct TRunProgress {
    std::size_t fileCount = 0;
    std::size_t filesFinished = 0;    // in any order
    std::size_t firstUnfinished = 0;  // list index; fileCount once every file is finished
    int currentFileSteps = 0;         // the per-file bar's steps for that file so far
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;  // the listed files' sizes, as far as they have been looked at
    bool totalKnown = false;       // every size has been looked at
    double seconds = 0;            // since the run started
    bool ended = false;            // no worker is left: finished, or stopped
};

class TRun {
public:
    // Reads of this size keep the system calls' share small against the digest's; files are
    // read in these chunks and the per-file bar steps at most once per chunk. A whole number of
    // blocks of every algorithm, so that every chunk but a file's last goes through the lanes
    // whole.
    static constexpr std::size_t ReadChunkSize = 128 * 1024;
    // A file of an algorithm whose one message hashes on several threads (BLAKE3), while its
    // worker has it alone and cores are idle, is read in pieces of this size instead, each
    // thread reading the part it hashes: in chunks, the copy out of the page cache and most of
    // the hashing fall to one thread. A power of two of BLAKE3's 1 KiB chunks, so that each
    // piece is a whole subtree of its tree. Only whole pieces after the first piece's worth,
    // which is read in chunks, the first of which tells whether the file is in memory: one
    // that is not is read from the disk in chunks queued ahead. So are a file's last bytes
    // short of a piece, and files smaller than two pieces throughout.
    static constexpr std::size_t SharedPieceSize = 2 * 1024 * 1024;
    // Each worker's buffers hold this many chunks at most, one per file in flight.
    static std::size_t DefaultFilesInFlight();

    // entries must stay as they are until the run is let go.
    explicit TRun(const std::vector<TEntry>& entries, TRunOptions options = {});
    // Lets go of the run without waiting for its workers (see above).
    ~TRun();
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;

    // Workers give up the file they read and take no other; readyCount() stays where it got to.
    // Returns at once; progress().ended tells when the workers are gone.
    void requestStop();
    bool stopRequested() const;

    TRunProgress progress();
    // How many results, counted from the first file, are final. Only grows.
    std::size_t readyCount();
    // The per-file bar's steps for the file at index so far.
    int steps(std::size_t index) const;
    // Hands over the result of a file below readyCount(), once.
    TFileResult takeResult(std::size_t index);

    struct TShared;

private:
    std::shared_ptr<TShared> shared_;
    std::size_t readyCount_ = 0;  // the polling side's own
};
