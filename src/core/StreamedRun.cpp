/*
 * Runs batches of files through two sessions, one being filled while the other may be read. run()
 * starts the filled batch and polls it to its end, while runAhead() first sees the earlier batch
 * through, then swaps the sessions and starts the new one. The last batch started ahead is
 * reported only by a further runAhead() or by finish(), so a caller that runs ahead has to end
 * with finish().
 */
#include "StreamedRun.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

// The first batch run ahead: a walk meets this many files in about a millisecond, and the batches
// after it grow fourfold, at about the pace the walk outruns the reading.
constexpr std::size_t FirstBatchAhead = 1024;

}  // namespace

TStreamedRun::TStreamedRun(TRunOptions options, bool runsAhead)
    : options_(std::move(options)), limit_(runsAhead ? FirstBatchAhead : BatchItems) {}

void TStreamedRun::append(std::string path, std::optional<TAnyDigest> expected) {
    // Done at the first entry of each batch, because limit_ grows between batches and runAhead()
    // swaps the vectors.
    if (session_.entries().empty()) session_.reserve(limit_);
    session_.append(std::move(path), expected);
}

void TStreamedRun::appendWalked(std::string path) {
    if (session_.entries().empty()) session_.reserve(limit_);
    session_.appendWalked(std::move(path));
}

void TStreamedRun::start(TSession& session) {
    {
        // Cleared before the session starts: a short run may end before start() returns, and
        // clearing the flag afterwards would lose that.
        const std::lock_guard guard(lock_);
        ended_ = false;
    }
    TRunOptions run = options_;
    run.onEnded = [this] {
        const std::lock_guard guard(lock_);
        ended_ = true;
        woken_.notify_one();
    };
    session.start(std::move(run));
}

void TStreamedRun::seeThrough(TSession& session,
                              const std::function<void(std::size_t index)>& report,
                              const std::function<void()>& flush) {
    // Until the run ends, a look every few milliseconds hands over what is done.
    for (;;) {
        const TSession::TUpdate update = session.poll();
        // Reported before the look at update.ended, so that the results that came with the end are
        // not dropped.
        for (std::size_t i = update.firstNewResult; i < session.resultCount(); ++i) report(i);
        if (update.firstNewResult < session.resultCount()) flush();
        if (update.ended) break;
        std::unique_lock guard(lock_);
        // The timeout lets partial results through; ended_ is tested before sleeping, so an end
        // that came since the poll is not slept over.
        woken_.wait_for(guard, std::chrono::milliseconds(2), [this] { return ended_; });
    }
}

void TStreamedRun::run(const std::function<void(std::size_t index)>& report,
                       const std::function<void()>& flush) {
    if (session_.entries().empty()) return;
    start(session_);
    seeThrough(session_, report, flush);
}

void TStreamedRun::seeAheadThrough(const std::function<void(const TEntry& entry)>& report,
                                   const std::function<void()>& flush) {
    if (!ahead_.running()) return;
    seeThrough(
        ahead_, [&](std::size_t index) { report(ahead_.entries()[index]); }, flush);
}

void TStreamedRun::runAhead(const std::function<void(const TEntry& entry)>& report,
                            const std::function<void()>& flush) {
    // Has to come before the swap: session_.clear() would refuse a session that is still running.
    seeAheadThrough(report, flush);
    if (session_.entries().empty()) return;
    std::swap(session_, ahead_);
    session_.clear();
    start(ahead_);
    // With runsAhead the limit goes 1024, 4096, 16384 and then stays at BatchItems.
    limit_ = std::min(limit_ * 4, BatchItems);
}

void TStreamedRun::finish(const std::function<void(const TEntry& entry)>& report,
                          const std::function<void()>& flush) {
    // The batch ahead was filled earlier, so its entries are reported first.
    seeAheadThrough(report, flush);
    run([&](std::size_t index) { report(session_.entries()[index]); }, flush);
    session_.clear();
}

TRunOptions CommandLineRunOptions() {
    TRunOptions options;
    options.lookAtSizes = false;
    if (const char* workers = std::getenv("CHECKMD5_WORKERS")) {
        options.workers = static_cast<unsigned>(std::strtoul(workers, nullptr, 10));
    }
    return options;
}
