#include "Session.h"

TSession::TSession() = default;
TSession::~TSession() = default;
TSession::TSession(TSession&&) noexcept = default;
TSession& TSession::operator=(TSession&&) noexcept = default;

bool TSession::append(std::string path, std::optional<TDigest> expected) {
    if (running()) return false;
    entries_.push_back({std::move(path), expected, {}});
    return true;
}

bool TSession::setExpected(std::size_t index, const TDigest& expected) {
    if (running() || index >= entries_.size()) return false;
    entries_[index].expected = expected;
    return true;
}

bool TSession::removeAt(std::size_t index) {
    if (running() || index >= entries_.size()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < resultCount_) --resultCount_;
    return true;
}

bool TSession::clear() {
    if (running()) return false;
    entries_.clear();
    resultCount_ = 0;
    return true;
}

bool TSession::start(TRunOptions options) {
    if (running()) return false;
    std::vector<std::string> paths;
    paths.reserve(entries_.size());
    for (TEntry& entry : entries_) {
        entry.result = {};
        paths.push_back(entry.path);
    }
    resultCount_ = 0;
    run_ = std::make_unique<TRun>(std::move(paths), std::move(options));
    return true;
}

void TSession::requestStop() {
    if (run_) run_->requestStop();
}

TSession::TUpdate TSession::poll() {
    TUpdate update;
    update.firstNewResult = resultCount_;
    if (!run_) return update;
    update.progress = run_->progress();
    for (const std::size_t ready = run_->readyCount(); resultCount_ < ready; ++resultCount_) {
        entries_[resultCount_].result = run_->takeResult(resultCount_);
    }
    if (update.progress.ended) {
        // Files finished out of order behind one that a stop left unread keep no result: results
        // stay in list order.
        update.ended = true;
        update.stopped = resultCount_ < entries_.size();
        run_.reset();
    }
    return update;
}

std::vector<std::size_t> TSession::failures() const {
    std::vector<std::size_t> failed;
    for (std::size_t i = 0; i < resultCount_; ++i) {
        if (entries_[i].result.failed()) failed.push_back(i);
    }
    return failed;
}
