#include "TreeAudit.h"

#include <algorithm>
#include <atomic>

#include "FolderWalk.h"
#include "PathForm.h"

std::size_t& TAuditCounts::operator[](TAuditOutcome outcome) {
    switch (outcome) {
        case TAuditOutcome::Ok: return ok;
        case TAuditOutcome::Failed: return failed;
        case TAuditOutcome::Missing: return missing;
        case TAuditOutcome::Unreadable: return unreadable;
        case TAuditOutcome::New: return added;
        case TAuditOutcome::Moved: break;
    }
    return moved;
}

TListedFiles::TListedFiles()
    : index_([this](std::size_t index) -> const std::string& { return paths_[index]; }) {}

bool TListedFiles::add(const std::string& path) {
    std::string plain = PlainPath(path);
    const std::size_t key = PathKeyHash(plain);
    if (index_.findName(plain, key)) return false;
    index_.addName(key, paths_.size());
    if (probe_) {
        if (const auto file = probe_->identityOf(plain)) index_.addFile(*file, paths_.size());
    }
    paths_.push_back(std::move(plain));
    return true;
}

void TListedFiles::leaveOut(const std::string& path) {
    leftOut_.push_back(PlainPath(path));
    if (probe_) leftOutFiles_.push_back(probe_->identityOf(leftOut_.back()));
}

void TListedFiles::lookAtIdentities() {
    probe_.emplace();
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (const auto file = probe_->identityOf(paths_[i])) index_.addFile(*file, i);
    }
    for (const std::string& path : leftOut_) leftOutFiles_.push_back(probe_->identityOf(path));
}

TListedFiles::TFound TListedFiles::find(const std::string& path, std::size_t* index) {
    const std::string plain = PlainPath(path);
    if (const auto named = index_.findName(plain, PathKeyHash(plain))) {
        if (index) *index = *named;
        return TFound::Listed;
    }
    for (const std::string& leftOut : leftOut_) {
        if (SamePath(leftOut, plain)) return TFound::LeftOut;
    }
    // Not by its name: perhaps by the file it is.
    if (!probe_) lookAtIdentities();
    const std::optional<TFileIdentity> file = probe_->identityOf(plain);
    if (!file) return TFound::Unlisted;
    if (const auto same = index_.findFile(*file)) {
        if (index) *index = *same;
        return TFound::Listed;
    }
    if (std::find(leftOutFiles_.begin(), leftOutFiles_.end(), file) != leftOutFiles_.end()) {
        return TFound::LeftOut;
    }
    return TFound::Unlisted;
}

void WalkTree(const TTreeWalk& walk, TListedFiles& listed) {
    const std::atomic<bool> never{false};
    const bool here = walk.root.empty();
    TWalkListener listener;
    listener.subfolders = walk.subfolders;
    listener.unreadable = walk.unreadable;
    listener.file = [&](std::string path) {
        // "./a" as "a", as a check file made in the folder names it.
        if (here) path.erase(0, 2);
        std::size_t index = 0;
        switch (listed.find(path, &index)) {
            case TListedFiles::TFound::Listed:
                if (walk.met) walk.met(index);
                return;
            case TListedFiles::TFound::LeftOut: return;
            case TListedFiles::TFound::Unlisted: walk.unlisted(std::move(path)); return;
        }
    };
    WalkFolder(here ? JoinedPath(".", "") : walk.root, listener, never);
}

void TMoves::addMissing(std::size_t id, const TAnyDigest& expected) {
    TAnyContext context;
    AnyDigestStart(context, expected.algorithm);
    TAnyDigest ofNothing;
    AnyDigestFinish(ofNothing, context);
    if (expected != ofNothing) waiting_[expected].push_back(id);
}

std::vector<TAlgorithm> TMoves::algorithms() const {
    std::vector<TAlgorithm> algorithms;
    for (const auto& [digest, ids] : waiting_) {
        if (algorithms.empty() || algorithms.back() != digest.algorithm) {
            algorithms.push_back(digest.algorithm);
        }
    }
    return algorithms;
}

std::optional<std::size_t> TMoves::take(const TAnyDigest& digest) {
    const auto found = waiting_.find(digest);
    if (found == waiting_.end()) return std::nullopt;
    const std::size_t id = found->second.front();
    found->second.pop_front();
    if (found->second.empty()) waiting_.erase(found);
    return id;
}
