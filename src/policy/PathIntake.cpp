// Files coming in, by every way there is: the open dialogs, a drop, the command line and a second
// start. One route for all of them, off the window's thread.
#include <atomic>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "CheckFile.h"
#include "FolderWalk.h"
#include "PathForm.h"
#include "UriList.h"
#include "WindowPolicy.h"
#include "WindowTexts.h"
#include "Wording.h"

// What an add brings in, made on a thread of its own: a folder of a hundred thousand files, or a
// check file on a slow share, must not hold up the window. The policy takes the paths in at its
// frames. Shared with that thread, so that letting go of an add never waits for it.
struct TWindowPolicy::TAdding {
    // What tells whether a path is listed already is worked out here rather than on the window's
    // thread.
    using TSameness = TPathSameness;
    struct TItem {
        std::string path;
        std::optional<TCheckFile> checkFile;  // with a check file: what it lists
        // The path's own; with a check file, one for each file it lists.
        std::vector<TSameness> sameness;
    };
    struct TUnreadable {
        std::string folder;
        std::uint32_t error;
    };

    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::atomic<std::size_t> found{0};
    // The paths listed before the add, copied for this thread: the list grows meanwhile.
    std::vector<std::string> listedPaths;
    TSamenessProbe probe;  // this thread's own

    std::mutex lock;  // guards what follows
    // The sameness of the paths listed before, in list order; ready before the first item.
    std::vector<TSameness> listed;
    bool listedReady = false;
    std::vector<TItem> items;
    std::vector<TUnreadable> unreadable;
    std::size_t unreadableCount = 0;
    std::function<void()> wake;  // cleared when the policy lets go

    // Items go over in batches, so that a folder of a hundred thousand files costs a few hundred
    // turns of the lock, not a hundred thousand.
    std::vector<TItem> batch;

    TSameness samenessOf(const std::string& path) { return probe.of(path); }

    void push(TItem item) {
        // The paths a folder's walk gives are in the normal form once the folder is.
        item.path = NormalPath(item.path);
        if (item.checkFile) {
            item.sameness.reserve(item.checkFile->items.size());
            for (const TCheckItem& listedItem : item.checkFile->items) {
                item.sameness.push_back(samenessOf(listedItem.path));
            }
        } else {
            item.sameness.push_back(samenessOf(item.path));
        }
        batch.push_back(std::move(item));
        if (batch.size() >= 1024) handOver();
    }

    void tellListed() {
        std::vector<TSameness> sameness;
        sameness.reserve(listedPaths.size());
        for (const std::string& path : listedPaths) {
            if (stop.load(std::memory_order_relaxed)) break;
            sameness.push_back(samenessOf(path));
        }
        listedPaths = {};
        const std::lock_guard guard(lock);
        listed = std::move(sameness);
        listedReady = true;
    }

    void handOver() {
        const std::lock_guard guard(lock);
        found.fetch_add(batch.size(), std::memory_order_relaxed);
        if (items.empty()) {
            items.swap(batch);
        } else {
            std::move(batch.begin(), batch.end(), std::back_inserter(items));
            batch.clear();
        }
    }

    void bringIn(const std::vector<std::string>& paths, bool asCheckFiles) {
        tellListed();
        TWalkListener listener;
        listener.file = [this](std::string path) { push({std::move(path), std::nullopt, {}}); };
        listener.unreadable = [this](const std::string& folder, std::uint32_t error) {
            const std::lock_guard guard(lock);
            if (unreadable.size() < ItemsListed) unreadable.push_back({folder, error});
            ++unreadableCount;
        };
        for (const std::string& path : paths) {
            if (stop.load(std::memory_order_relaxed)) break;
            // A folder is a folder whatever its name: one called "set.md5" is walked.
            if (KindOfPointedPath(path) == TPointedKind::Folder) {
                WalkFolder(path, listener, stop);
            } else if (asCheckFiles || LooksLikeCheckFile(path)) {
                // Names in a check file the user opened mean files beside it.
                push({path, ReadCheckFile(path), {}});
            } else {
                // Whatever else it is, it is listed: the run says what it found there.
                push({path, std::nullopt, {}});
            }
        }
        handOver();
        done.store(true, std::memory_order_release);
        const std::lock_guard guard(lock);
        if (wake) wake();
    }
};

TWindowPolicy::~TWindowPolicy() {
    if (!adding_) return;
    adding_->stop = true;
    const std::lock_guard guard(adding_->lock);
    adding_->wake = nullptr;
}

// ---- the dialogs

void TWindowPolicy::AddBtnClick() {
    if (!enabled(TCommand::Add)) return;
    TFileQuestion question;
    question.title = Text(TTextId::OpenTitle);
    question.filters = {Filter(TTextId::AllFilesFilter, {"*"}), CheckFilesFilter()};
    question.proposedPath = proposedOpenPath_;
    question.several = true;
    face_.askForFiles(question);
}

void TWindowPolicy::AddFolderClick() {
    if (!enabled(TCommand::AddFolder)) return;
    TFileQuestion question;
    question.title = Text(TTextId::FolderTitle);
    question.proposedPath = proposedOpenPath_.empty() ? "" : FolderOf(proposedOpenPath_);
    question.folder = true;
    face_.askForFiles(question);
}

void TWindowPolicy::ImportCheckFileClick() {
    if (!enabled(TCommand::ImportCheckFile)) return;
    TFileQuestion question;
    question.title = Text(TTextId::ImportTitle);
    question.filters = {Filter(TTextId::AllFilesFilter, {"*"}), CheckFilesFilter()};
    question.selectedFilter = 1;
    question.proposedPath = proposedOpenPath_;
    face_.askForCheckFile(question);
}

void TWindowPolicy::filesChosen(const std::vector<std::string>& paths) {
    if (!paths.empty()) openPathChosen(paths.front());
    addPaths(paths);
}

void TWindowPolicy::checkFileChosen(const std::string& path) {
    if (path.empty()) return;
    openPathChosen(path);
    addPaths({path}, true);
}

void TWindowPolicy::openPathChosen(const std::string& path) {
    proposedOpenPath_ = path;
    remembered().setText(SettingName::AddFolder, FolderOf(path));
}

// ---- the one route

void TWindowPolicy::addPaths(std::vector<std::string> paths, bool asCheckFiles) {
    if (ended_) return;
    if (busy()) {
        if (!paths.empty()) waitingPaths_.emplace_back(std::move(paths), asCheckFiles);
        return;
    }
    // Paths from anywhere in the one spelling that the list holds, shows and saves.
    for (std::string& path : paths) path = NormalPath(path);
    adding_ = std::make_shared<TAdding>();
    adding_->wake = [&face = face_] { face.wake(); };
    adding_->listedPaths.reserve(session_.entries().size());
    for (const TEntry& entry : session_.entries()) adding_->listedPaths.push_back(entry.path);
    known_.clear();
    knownListed_ = false;
    addedBefore_ = session_.entries().size();
    skipped_ = 0;
    statusBeforeAdding_ = view_.statusText;
    view_.statusText = Text(TTextId::AddingFiles);
    show();
    face_.setFrameTimer(true);
    std::thread([adding = adding_, paths = std::move(paths), asCheckFiles] {
        adding->bringIn(paths, asCheckFiles);
    }).detach();
}

void TWindowPolicy::Dropped(const std::string& uriList) {
    TDroppedPaths dropped = PathsFromUriList(uriList);
    if (!dropped.others.empty()) {
        std::string text = Text(TTextId::DropRefused);
        AppendListed(text, dropped.others, dropped.others.size(), DisplayTextOf);
        showBox(TBoxKind::Information, text);
    }
    if (!dropped.paths.empty()) addPaths(std::move(dropped.paths));
}

void TWindowPolicy::addWaitingPaths() {
    if (waitingPaths_.empty()) return;
    auto [paths, asCheckFiles] = std::move(waitingPaths_.front());
    waitingPaths_.erase(waitingPaths_.begin());
    addPaths(std::move(paths), asCheckFiles);
}

void TWindowPolicy::stopAdding() {
    if (adding_) adding_->stop = true;
}

void TWindowPolicy::addingFrame() {
    takeAdded();
    if (adding_->done.load(std::memory_order_acquire)) {
        takeAdded();  // what came between the first look and the end
        finishAdding();
        return;
    }
    view_.statusText = Text(TTextId::AddingFound,
                            {std::to_string(adding_->found.load(std::memory_order_relaxed))});
    show();
}

void TWindowPolicy::takeAdded() {
    std::vector<TAdding::TItem> items;
    std::vector<TAdding::TSameness> listedBefore;
    {
        const std::lock_guard guard(adding_->lock);
        items.swap(adding_->items);
        if (!knownListed_ && adding_->listedReady) {
            listedBefore.swap(adding_->listed);
            knownListed_ = true;
        }
    }
    // The same file twice among the entries listed before (a hard link made since) is left as
    // it is: the first of them stands for both.
    for (std::size_t i = 0; i < listedBefore.size(); ++i) known_.add(listedBefore[i], i);
    // Listed already by the same name as the file system takes it, or as the same file.
    const auto append = [&](std::string path, const TAdding::TSameness& same,
                            const std::optional<TAnyDigest>& expected) {
        if (const std::optional<std::size_t> index = known_.find(path, same)) {
            // Listed already: a check file's digest is still taken, so that the file is checked.
            if (expected) {
                session_.setExpected(*index, *expected);
                face_.rowsChanged(TList::Files, {TRowsChange::Changed, *index, *index, 0});
            } else {
                ++skipped_;
            }
            return;
        }
        known_.add(same, session_.entries().size());
        session_.append(std::move(path), expected);
    };
    const std::size_t before = session_.entries().size();
    for (TAdding::TItem& item : items) {
        if (!item.checkFile) {
            append(std::move(item.path), item.sameness[0], std::nullopt);
            continue;
        }
        const TCheckFile& checkFile = *item.checkFile;
        if (!checkFile.usable()) {
            showErrorBox(CheckFileErrorText(item.path, checkFile));
            continue;
        }
        for (std::size_t i = 0; i < checkFile.items.size(); ++i) {
            append(checkFile.items[i].path, item.sameness[i], checkFile.items[i].expected);
        }
        if (checkFile.problemCount == 0) continue;
        std::string text = CountText(TTextId::LinesNotUsed, checkFile.problemCount,
                                     {DisplayTextOf(NameOf(item.path))});
        AppendListed(text, checkFile.problems, checkFile.problemCount,
                     [](const TCheckProblem& problem) {
                         return Text(TTextId::LineProblem,
                                     {std::to_string(problem.line), CheckProblemText(problem)});
                     });
        showBox(TBoxKind::Warning, text);
    }
    const std::size_t count = session_.entries().size();
    if (count > before) face_.rowsChanged(TList::Files, {TRowsChange::Appended, 0, 0, count});
}

void TWindowPolicy::finishAdding() {
    const std::shared_ptr<TAdding> adding = std::move(adding_);
    const bool stopped = adding->stop.load();
    std::vector<TAdding::TUnreadable> unreadable;
    std::size_t unreadableCount;
    {
        const std::lock_guard guard(adding->lock);
        adding->wake = nullptr;
        unreadable.swap(adding->unreadable);
        unreadableCount = adding->unreadableCount;
    }
    known_.clear();
    face_.setFrameTimer(false);

    const std::size_t count = session_.entries().size();
    const std::size_t added = count - addedBefore_;
    if (count == 0) {
        // Nothing listed, nothing to enable: the window is as it was before.
        view_.statusText = statusBeforeAdding_;
    } else {
        // Even with nothing added (a cancelled dialog), the buttons and the count are brought up
        // to date.
        buttons_.fill(true);
        view_.statusText = Text(TTextId::FilesToCalculate, {std::to_string(count)});
        if (skipped_ > 0) view_.statusText += CountText(TTextId::Duplicates, skipped_);
    }
    if (stopped) {
        showingVerdicts_ = false;
        showFigures(CountText(TTextId::AddStopped, added), false);
    } else if (added > 0) {
        showingVerdicts_ = false;
        showFigures(Text(TTextId::Welcome), false);
    }
    show();
    if (unreadableCount > 0) {
        std::string text = Text(TTextId::FoldersUnreadable);
        // The adding thread kept only the first ItemsListed.
        AppendListed(text, unreadable, unreadableCount, [](const TAdding::TUnreadable& folder) {
            return Text(TTextId::FolderReason,
                        {DisplayTextOf(folder.folder), ReasonText(folder.error)});
        });
        text += '\n';
        text += CountText(TTextId::FolderCount, unreadableCount);
        showBox(TBoxKind::Warning, text);
    }
    addWaitingPaths();
}
