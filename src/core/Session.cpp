/*
 * Holds the list of entries, the run over them and resultCount_, which splits the list into
 * entries with a result and entries still without. start() wipes the old results and creates the
 * run; poll() moves finished results into the entries and drops the run at its end. Until then the
 * editing calls refuse, so even after requestStop() the list opens up again only through poll().
 */
#include "Session.h"

#include "TreeAudit.h"

TSession::TSession() = default;
TSession::~TSession() = default;
TSession::TSession(TSession&&) noexcept = default;
TSession& TSession::operator=(TSession&&) noexcept = default;

bool TSession::append(std::string path, std::optional<TAnyDigest> expected) {
    if (running()) return false;
    // New entries go behind those with results, so resultCount_ needs no change.
    entries_.push_back({std::move(path), expected, {}});
    return true;
}

bool TSession::setExpected(std::size_t index, const TAnyDigest& expected, bool byUser) {
    if (running() || index >= entries_.size()) return false;
    entries_[index].expected = expected;
    entries_[index].expectedByUser = byUser;
    return true;
}

bool TSession::appendWalked(std::string path) {
    if (running()) return false;
    entries_.push_back({std::move(path), std::nullopt, {}});
    entries_.back().walked = true;
    return true;
}

bool TSession::appendUnlisted(std::string path, TAlgorithm algorithm) {
    if (running()) return false;
    entries_.push_back({std::move(path), std::nullopt, {}});
    entries_.back().unlisted = algorithm;
    return true;
}

bool TSession::removeRows(const std::vector<std::size_t>& sortedIndices) {
    if (running()) return false;
    // The indices are sorted, so checking the last covers them all, and a refusal comes before
    // anything has moved.
    if (!sortedIndices.empty() && sortedIndices.back() >= entries_.size()) return false;
    std::size_t kept = 0, next = 0, resultsKept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (next < sortedIndices.size() && sortedIndices[next] == i) {
            ++next;
            continue;
        }
        // Results fill the front of the list, and counting the kept ones keeps that true: of five
        // entries with three results, removing 1 and 4 leaves three entries and two results.
        if (i < resultCount_) ++resultsKept;
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
    }
    entries_.resize(kept);
    resultCount_ = resultsKept;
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
    for (TEntry& entry : entries_) {
        entry.result = {};
        entry.movedTo.clear();
        entry.movedFrom.clear();
    }
    resultCount_ = 0;
    // The run reads the paths from the entries, which cannot change while it runs.
    run_ = std::make_unique<TRun>(entries_, std::move(options));
    return true;
}

void TSession::requestStop() {
    if (run_) run_->requestStop();
}

TSession::TUpdate TSession::poll() {
    TUpdate update;
    update.firstNewResult = resultCount_;
    if (!run_) return update;
    // Read before the ready count: the other way round, the run could end in between and its last
    // results would go with run_.reset().
    update.progress = run_->progress();
    for (const std::size_t ready = run_->readyCount(); resultCount_ < ready; ++resultCount_) {
        entries_[resultCount_].result = run_->takeResult(resultCount_);
    }
    // A stopped run is over at once, whatever its workers are doing: one may be held in a system
    // call that never returns, and nobody should wait for that. Files finished out of order
    // behind one that a stop left unread keep no result: results stay in list order.
    if (update.progress.ended || run_->stopRequested()) {
        update.ended = true;
        // Judged by what is missing, not by the request: a stop that came after the last result
        // was taken in counts as an ordinary end.
        update.stopped = resultCount_ < entries_.size();
        run_.reset();
    }
    return update;
}

std::size_t TSession::findMoves() {
    if (running()) return 0;
    TMoves moves;
    // The missing files are gathered before any is matched, since an unlisted file may stand ahead
    // of the one it replaces.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        TEntry& entry = entries_[i];
        entry.movedTo.clear();
        entry.movedFrom.clear();
        if (i < resultCount_ && !entry.unlisted && entry.expected &&
            entry.result.outcome == TOutcome::Missing) {
            moves.addMissing(i, *entry.expected);
        }
    }
    std::size_t found = 0;
    for (std::size_t i = 0; i < resultCount_ && !moves.empty(); ++i) {
        TEntry& entry = entries_[i];
        if (!entry.unlisted || entry.expected || entry.result.outcome != TOutcome::Digested) {
            continue;
        }
        // take() uses the missing entry up: with two missing files of one digest and one unlisted
        // file that has it, the first is marked and found is 1.
        if (const std::optional<std::size_t> missing = moves.take(entry.result.digest)) {
            entries_[*missing].movedTo = entry.path;
            entry.movedFrom = entries_[*missing].path;
            ++found;
        }
    }
    return found;
}

std::vector<std::size_t> TSession::failures() const {
    std::vector<std::size_t> failed;
    // The indices come out ascending, each once, as removeRows() takes them.
    for (std::size_t i = 0; i < resultCount_; ++i) {
        if (entries_[i].result.failed()) failed.push_back(i);
    }
    return failed;
}
