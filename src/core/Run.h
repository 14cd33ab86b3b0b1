// One run over a list of files: workers digest whole files in parallel, while whoever started the
// run looks at its progress whenever it likes and takes the results in list order.
//
// The workers never touch anything but the run's own slots, so the caller's list stays its own;
// progress is a handful of counters read without locks, cheap enough to poll at frame rate.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Entries.h"
#include "FileAccess.h"

struct TRunOptions {
    // How many files are read at once; 0 means one per processor core.
    unsigned workers = 0;
    // Called on a worker after each full chunk of the file at index, with the bytes read so far.
    // Lets tests act in the middle of a file; the program leaves it empty.
    std::function<void(std::size_t index, std::int64_t bytesRead)> afterChunk;
    // Called on the last worker as it leaves, so that whoever polls can look once more at once
    // instead of at its next frame.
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
    // read in these chunks and the per-file bar steps at most once per chunk.
    static constexpr std::size_t ReadChunkSize = 128 * 1024;

    explicit TRun(std::vector<std::string> paths, TRunOptions options = {});
    // Stops the workers and waits for them.
    ~TRun();
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;

    // Workers give up the file they read and take no other; readyCount() stays where it got to.
    // Returns at once; progress().ended tells when the workers are gone.
    void requestStop();
    bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }

    TRunProgress progress();
    // How many results, counted from the first file, are final. Only grows.
    std::size_t readyCount();
    // The per-file bar's steps for the file at index so far.
    int steps(std::size_t index) const { return steps_[index].load(std::memory_order_relaxed); }
    // Hands over the result of a file below readyCount(), once.
    TFileResult takeResult(std::size_t index) { return std::move(results_[index]); }

private:
    void work(const TRunOptions& options);
    void lookAtSizes();
    TFileResult digestFile(std::size_t index, unsigned char* buffer, const TRunOptions& options);

    const std::vector<std::string> paths_;
    std::vector<TFileResult> results_;
    // Per file: set once its result is written; the result is read only after this is seen.
    std::unique_ptr<std::atomic<bool>[]> finished_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> steps_;
    // What the look at the sizes found per file, so that a worker coming later need not look
    // again: probes_[i] is valid once probed_[i] is set.
    std::vector<TPathProbe> probes_;
    std::unique_ptr<std::atomic<bool>[]> probed_;

    std::atomic<std::size_t> nextFile_{0};
    std::atomic<std::size_t> filesFinished_{0};
    std::atomic<std::uint64_t> bytesDone_{0};
    std::atomic<std::uint64_t> bytesTotal_{0};
    std::atomic<bool> totalKnown_{false};
    std::atomic<unsigned> workersLeft_{0};
    std::atomic<bool> stop_{false};
    std::size_t readyCount_ = 0;  // the polling side's own

    std::mutex rotatingDisk_;  // held while a file on a spinning disk is read
    const std::chrono::steady_clock::time_point started_;
    std::thread sizes_;
    std::vector<std::thread> workers_;
};
