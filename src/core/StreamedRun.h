// Files run a batch at a time, each result handed over in list order as soon as it and every one
// before it are in: the loop of the command line's check, print and audit. A caller that meets
// its files one by one (lines of a check file, a folder's walk) adds them as they come and runs
// the batch once it is large enough, so that a list of millions of files costs no more memory
// than one batch.
#pragma once

#include <cstddef>
#include <functional>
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
    explicit TStreamedRun(TRunOptions options);

    void append(std::string path, std::optional<TAnyDigest> expected = {});
    const std::vector<TEntry>& entries() const { return session_.entries(); }
    bool full() const { return session_.entries().size() >= BatchItems; }

    // Runs the batch: report(index) for each entry in list order as soon as its result is in,
    // then flush() after each look that brought results. The entries stay until clear().
    void run(const std::function<void(std::size_t index)>& report,
             const std::function<void()>& flush);
    void clear() { session_.clear(); }

private:
    TRunOptions options_;
    TSession session_;
};

// The options of the command line's runs: as the program's defaults, with CHECKMD5_WORKERS (when
// set to a number) as the count of workers, so that a test can hold the output of one against
// that of several.
TRunOptions CommandLineRunOptions();
