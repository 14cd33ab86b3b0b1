#include "StreamedRun.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

TStreamedRun::TStreamedRun(TRunOptions options) : options_(std::move(options)) {}

void TStreamedRun::append(std::string path, std::optional<TAnyDigest> expected) {
    session_.append(std::move(path), expected);
}

void TStreamedRun::run(const std::function<void(std::size_t index)>& report,
                       const std::function<void()>& flush) {
    if (session_.entries().empty()) return;
    // Woken when the run ends, so that the next batch follows at once; in between, a look every
    // few milliseconds hands over what is done.
    std::mutex lock;
    std::condition_variable woken;
    bool ended = false;
    TRunOptions run = options_;
    run.onEnded = [&] {
        const std::lock_guard guard(lock);
        ended = true;
        woken.notify_one();
    };
    session_.start(std::move(run));
    for (;;) {
        const TSession::TUpdate update = session_.poll();
        for (std::size_t i = update.firstNewResult; i < session_.resultCount(); ++i) report(i);
        if (update.firstNewResult < session_.resultCount()) flush();
        if (update.ended) break;
        std::unique_lock guard(lock);
        woken.wait_for(guard, std::chrono::milliseconds(2), [&] { return ended; });
    }
}

TRunOptions CommandLineRunOptions() {
    TRunOptions options;
    options.lookAtSizes = false;
    if (const char* workers = std::getenv("CHECKMD5_WORKERS")) {
        options.workers = static_cast<unsigned>(std::strtoul(workers, nullptr, 10));
    }
    return options;
}
