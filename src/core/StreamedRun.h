// Files run a batch at a time, each result handed over in list order as soon as it and every one
// before it are in: the loop of the command line's check, print and audit. A caller that meets
// its files one by one (lines of a check file, a folder's walk) adds them as they come and runs
// the batch once it is large enough, so that a list of millions of files costs no more memory
// than one batch.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Session.h"

class TStreamedRun {
public:
    // A batch this large keeps every worker busy for long stretches while its bookkeeping stays a
    // few megabytes.
    static constexpr std::size_t BatchItems = 16 * 1024;

    // options: for every batch; onEnded is the loop's own. Sizes are not looked at unless asked.
    // runsAhead: the caller runs its batches with runAhead(), whose first batches are small.
    explicit TStreamedRun(TRunOptions options, bool runsAhead = false);

    // To the batch being filled.
    void append(std::string path, std::optional<TAnyDigest> expected = {});
    // A file that a folder's walk has just met as a regular file (TSession::appendWalked).
    void appendWalked(std::string path);
    const std::vector<TEntry>& entries() const { return session_.entries(); }
    bool full() const { return session_.entries().size() >= limit_; }

    // Runs the batch: report(index) for each entry in list order as soon as its result is in,
    // then flush() after each look that brought results. The entries stay until clear().
    void run(const std::function<void(std::size_t index)>& report,
             const std::function<void()>& flush);
    void clear() { session_.clear(); }

    // For a caller that can go on finding files while the last ones found are read (a walk):
    // sees the batch started ahead before through, reporting each of its entries in list order,
    // then starts the batch filled so far and returns at once, with an empty batch to fill.
    // The first batches are small and grow, so that the reading starts early.
    void runAhead(const std::function<void(const TEntry& entry)>& report,
                  const std::function<void()>& flush);
    // Sees the batch started ahead through, then runs the batch filled to its end and clears it.
    void finish(const std::function<void(const TEntry& entry)>& report,
                const std::function<void()>& flush);

private:
    void start(TSession& session);
    void seeThrough(TSession& session, const std::function<void(std::size_t index)>& report,
                    const std::function<void()>& flush);
    void seeAheadThrough(const std::function<void(const TEntry& entry)>& report,
                         const std::function<void()>& flush);

    TRunOptions options_;
    // Woken when a run ends, so that what follows it comes at once. Before the sessions, so that
    // it outlives a run let go while it is still under way.
    std::mutex lock_;
    std::condition_variable woken_;
    bool ended_ = false;
    TSession session_;   // being filled
    TSession ahead_;     // started ahead, or seen through already
    std::size_t limit_;  // entries in a full batch
};

// The options of the command line's runs: as the program's defaults, with CHECKMD5_WORKERS (when
// set to a number) as the count of workers, so that a test can hold the output of one against
// that of several.
TRunOptions CommandLineRunOptions();
