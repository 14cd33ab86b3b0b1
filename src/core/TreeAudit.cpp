#include "TreeAudit.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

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

// The plain forms of the listed paths, one after another in blocks that stay where they are, so
// that a list of many names costs a few allocations rather than one a name.
struct TListedFiles::TNames {
    static constexpr std::size_t BlockSize = 1u << 16;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* next = nullptr;
    std::size_t left = 0;

    std::string_view keep(std::string_view text) {
        if (text.size() > left) {
            left = std::max(text.size(), BlockSize);
            blocks.emplace_back(new char[left]);
            next = blocks.back().get();
        }
        std::copy(text.begin(), text.end(), next);
        const std::string_view kept(next, text.size());
        next += text.size();
        left -= text.size();
        return kept;
    }
};

TListedFiles::TListedFiles()
    : names_(std::make_unique<TNames>()),
      index_([this](std::size_t index) { return paths_[index]; }) {}
TListedFiles::~TListedFiles() = default;

namespace {

// The walk's order (FolderWalk.h): names in byte order folder by folder, so that a folder's
// files come where its name does: a separator is below every other byte.
bool WalkedBefore(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        if (a[i] == '/') return true;
        if (b[i] == '/') return false;
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

// The path in its plain form: the path itself where it is one, else made in `made`.
std::string_view PlainOf(std::string_view path, std::string& made) {
    if (IsPlainPath(path)) return path;
    made = PlainPath(std::string(path));
    return made;
}

}  // namespace

std::optional<std::size_t> TListedFiles::findName(std::string_view plain) {
    if (next_ < paths_.size() && paths_[next_] == plain) return next_++;
    if (inOrder_) {
        const auto found = std::lower_bound(paths_.begin(), paths_.end(), plain, WalkedBefore);
        if (found == paths_.end() || *found != plain) return std::nullopt;
        next_ = static_cast<std::size_t>(found - paths_.begin()) + 1;
        return next_ - 1;
    }
    const std::optional<std::size_t> found = index_.findName(plain, PathKeyHash(plain));
    if (found) next_ = *found + 1;
    return found;
}

void TListedFiles::reserve(std::size_t count) {
    paths_.reserve(count);
    if (!inOrder_) index_.reserve(count);
}

bool TListedFiles::add(std::string_view path) { return add(path, false); }

bool TListedFiles::addLasting(std::string_view path) { return add(path, true); }

bool TListedFiles::add(std::string_view path, bool lasting) {
    std::string made;
    const std::string_view plain = PlainOf(path, made);
    if (inOrder_ && NamesAreTheirBytes() &&
        (paths_.empty() || WalkedBefore(paths_.back(), plain))) {
        // After every path so far: none of them.
    } else {
        if (inOrder_) {
            inOrder_ = false;
            index_.reserve(std::max(paths_.capacity(), paths_.size() + 1));
            for (std::size_t i = 0; i < paths_.size(); ++i) {
                index_.addName(PathKeyHash(paths_[i]), i);
            }
        }
        if (findName(plain)) return false;
        index_.addName(PathKeyHash(plain), paths_.size());
    }
    paths_.push_back(lasting && plain.data() == path.data() ? plain : names_->keep(plain));
    if (probe_) {
        if (const auto file = probe_->identityOf(std::string(plain))) {
            index_.addFile(*file, paths_.size() - 1);
        }
    }
    anyUnreachable_ = true;  // until the walk looks again
    return true;
}

void TListedFiles::leaveOut(const std::string& path) {
    leftOut_.push_back(PlainPath(path));
    if (probe_) leftOutFiles_.push_back(probe_->identityOf(leftOut_.back()));
    leftOutOwn_.reset();
}

void TListedFiles::expectWalk(const std::string& folder, bool subfolders) {
    TWalkReach reach(folder, subfolders);
    anyUnreachable_ = !std::all_of(paths_.begin(), paths_.end(),
                                   [&](std::string_view path) { return reach.reaches(path); });
}

void TListedFiles::lookAtIdentities() {
    probe_.emplace();
    std::string path;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        path = paths_[i];
        if (const auto file = probe_->identityOf(path)) index_.addFile(*file, i);
    }
    for (const std::string& leftOut : leftOut_) leftOutFiles_.push_back(probe_->identityOf(leftOut));
}

TListedFiles::TFound TListedFiles::find(std::string_view path, std::size_t* index) {
    std::string made;
    const std::string_view plain = PlainOf(path, made);
    if (const auto named = findName(plain)) {
        if (index) *index = *named;
        return TFound::Listed;
    }
    for (const std::string& leftOut : leftOut_) {
        if (SamePath(leftOut, plain)) return TFound::LeftOut;
    }
    if (made.empty()) made = plain;
    // Not by its name: perhaps by the file it is. Where every listed file is met by its own name,
    // only a file with another name of its own can be one of them.
    if (!anyUnreachable_) {
        const TOwnIdentity own = OwnIdentityOf(made);
        if (!own.otherNames) {
            if (!leftOutOwn_) {
                leftOutOwn_.emplace();
                for (const std::string& leftOut : leftOut_) {
                    leftOutOwn_->push_back(OwnIdentityOf(leftOut));
                }
            }
            for (const TOwnIdentity& leftOut : *leftOutOwn_) {
                if (own.file && leftOut.file == own.file) return TFound::LeftOut;
            }
            return TFound::Unlisted;
        }
    }
    if (!probe_) lookAtIdentities();
    const std::optional<TFileIdentity> file = probe_->identityOf(made);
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

namespace {

// The folder a tree walk lists: the current one as "./", whose files are then named without it.
std::string WalkedFolder(const TTreeWalk& walk) {
    return walk.root.empty() ? JoinedPath(".", "") : walk.root;
}

void Meet(const TTreeWalk& walk, TListedFiles& listed, std::string path) {
    // "./a" as "a", as a check file made in the folder names it.
    if (walk.root.empty()) path.erase(0, 2);
    std::size_t index = 0;
    switch (listed.find(path, &index)) {
        case TListedFiles::TFound::Listed:
            if (walk.met) walk.met(index);
            return;
        case TListedFiles::TFound::LeftOut: return;
        case TListedFiles::TFound::Unlisted: walk.unlisted(std::move(path)); return;
    }
}

}  // namespace

void WalkTree(const TTreeWalk& walk, TListedFiles& listed) {
    const std::atomic<bool> never{false};
    TWalkListener listener;
    listener.subfolders = walk.subfolders;
    listener.unreadable = walk.unreadable;
    listener.file = [&](std::string path) { Meet(walk, listed, std::move(path)); };
    const std::string folder = WalkedFolder(walk);
    listed.expectWalk(folder, walk.subfolders);
    WalkFolder(folder, listener, walk.stop ? *walk.stop : never);
}

void WalkTreeWhileListing(const TTreeWalk& walk, TListedFiles& listed,
                          const std::function<bool()>& list) {
    // What the walk meets is handed to the listing thread a folder at a time (a long folder in
    // parts), each with its files' names one after another in one text, each ended by a null
    // character, which no name holds; or, for a folder that could not be listed, the system's
    // error code. Handed in small parts, the text is memory used again and again rather than
    // one long text that grows, which costs a fault for each page it reaches.
    struct TFolder {
        std::string path;  // with its separator
        std::uint32_t error = 0;
        std::string names;
    };
    constexpr std::size_t PartSize = 16 * 1024;
    std::mutex mutex;
    std::condition_variable handed;
    std::deque<TFolder> waiting;
    bool walked = false;
    TFolder filling;
    const auto handOver = [&] {
        {
            const std::lock_guard lock(mutex);
            waiting.push_back(std::move(filling));
        }
        handed.notify_one();
        filling = TFolder();
    };
    const auto endWalk = [&] {
        if (!filling.path.empty()) handOver();
        {
            const std::lock_guard lock(mutex);
            walked = true;
        }
        handed.notify_one();
    };
    TWalkListener listener;
    listener.subfolders = walk.subfolders;
    listener.unreadable = [&](const std::string& folder, std::uint32_t error) {
        if (!filling.path.empty()) handOver();
        filling.path = folder;
        filling.error = error;
        handOver();
    };
    listener.file = [&](std::string path) {
        const std::string_view folder = std::string_view(path).substr(0, LastSeparator(path) + 1);
        if (filling.path != folder || filling.names.size() >= PartSize) {
            if (!filling.path.empty()) handOver();
            filling.path = folder;
        }
        filling.names.append(path, folder.size());
        filling.names += '\0';
    };

    // The list is made, and then the walk's folders met in the walk's order as they come.
    const std::string folder = WalkedFolder(walk);
    std::exception_ptr failure;
    std::thread listing([&] {
        bool listMade = false;
        try {
            listMade = list();
            if (listMade) listed.expectWalk(folder, walk.subfolders);
        } catch (...) {
            failure = std::current_exception();
        }
        std::string path;
        for (;;) {
            TFolder one;
            {
                std::unique_lock lock(mutex);
                handed.wait(lock, [&] { return !waiting.empty() || walked; });
                if (waiting.empty()) return;
                one = std::move(waiting.front());
                waiting.pop_front();
            }
            // Once nothing is to be told, what the walk hands over is only let go.
            if (!listMade || failure) continue;
            try {
                if (one.error != 0) {
                    walk.unreadable(one.path, one.error);
                    continue;
                }
                for (std::size_t start = 0; start < one.names.size();) {
                    const std::size_t nameEnd = one.names.find('\0', start);
                    path = one.path;
                    path.append(one.names, start, nameEnd - start);
                    Meet(walk, listed, path);
                    start = nameEnd + 1;
                }
            } catch (...) {
                failure = std::current_exception();
            }
        }
    });
    const std::atomic<bool> never{false};
    try {
        WalkFolder(folder, listener, walk.stop ? *walk.stop : never);
    } catch (...) {
        endWalk();
        listing.join();
        throw;
    }
    endWalk();
    listing.join();
    if (failure) std::rethrow_exception(failure);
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
