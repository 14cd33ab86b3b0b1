// Files coming in, by every way there is: the open dialogs, a drop, the command line and a second
// start. One route for all of them, off the window's thread.
#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "CheckFile.h"
#include "FolderWalk.h"
#include "PathForm.h"
#include "TreeAudit.h"
#include "UriList.h"
#include "WindowPolicy.h"
#include "WindowTexts.h"
#include "Wording.h"

// What an add brings in, made on a thread of its own: a folder of a hundred thousand files, or a
// check file on a slow share, must not hold up the window. The policy takes the paths in at its
// frames. Shared with that thread, so that letting go of an add never waits for it.
struct TPathIntake::TAdding {
    // What tells whether a path is listed already is worked out here rather than on the window's
    // thread.
    using TSameness = TPathSameness;
    struct TItem {
        std::string path;
        std::optional<TCheckFile> checkFile;  // with a check file: what it lists
        // The path's own; with a check file, one for each file it lists (none without listed).
        std::vector<TSameness> sameness;
        // With a check file: whether its files come in, and whether its folder was walked for
        // the files it does not name.
        bool listed = true;
        bool walked = false;
        // A file of a checked folder that its check files do not name: their algorithm.
        std::optional<TAlgorithm> unlisted{};
    };
    // A folder to be checked against its check files: what they list, and the algorithm its
    // new files are digested with (their last line's, as the command line's update takes it).
    struct TCheckedFolder {
        std::string folder;
        TListedFiles listed;
        std::optional<TAlgorithm> algorithm;
        std::vector<TItem> checkFiles;  // handed over once the folder is walked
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
            if (item.listed) {
                item.sameness.reserve(item.checkFile->items.size());
                for (const TCheckItem& listedItem : item.checkFile->items) {
                    item.sameness.push_back(samenessOf(listedItem.path));
                }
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

    void tellUnreadable(const std::string& folder, std::uint32_t error) {
        const std::lock_guard guard(lock);
        if (unreadable.size() < ItemsListed) unreadable.push_back({folder, error});
        ++unreadableCount;
    }

    // The check files at the folder's top level, in the walk's order.
    std::vector<std::string> checkFilesIn(const std::string& folder) {
        std::vector<std::string> found;
        TWalkListener listener;
        listener.subfolders = false;
        listener.file = [&](std::string path) {
            if (LooksLikeCheckFile(path)) found.push_back(std::move(path));
        };
        WalkFolder(folder, listener, stop);
        return found;
    }

    // Reads the check file into the folder it is to be checked in, once for every folder.
    void checkIn(std::vector<std::unique_ptr<TCheckedFolder>>& folders, const std::string& folder,
                 TItem item) {
        auto at = std::find_if(folders.begin(), folders.end(), [&](const auto& checked) {
            return SamePath(checked->folder, folder);
        });
        if (at == folders.end()) {
            folders.push_back(std::make_unique<TCheckedFolder>());
            folders.back()->folder = folder;
            at = std::prev(folders.end());
        }
        TCheckedFolder& checked = **at;
        checked.listed.leaveOut(item.path);
        for (const TCheckItem& listedItem : item.checkFile->items) {
            checked.listed.add(listedItem.path);
        }
        if (!item.checkFile->items.empty()) {
            checked.algorithm = item.checkFile->items.back().expected.algorithm;
        } else if (!checked.algorithm) {
            checked.algorithm = CheckFileKindOf(item.path).algorithm;
        }
        item.walked = true;
        checked.checkFiles.push_back(std::move(item));
    }

    // The check files' items, then the folder's files they do not name.
    void walk(TCheckedFolder& checked) {
        for (TItem& item : checked.checkFiles) push(std::move(item));
        const TAlgorithm algorithm = checked.algorithm.value_or(TAlgorithm::Md5);
        TTreeWalk tree;
        tree.root = checked.folder;
        tree.stop = &stop;
        tree.unlisted = [&](std::string path) {
            push({std::move(path), std::nullopt, {}, true, false, algorithm});
        };
        tree.unreadable = [this](const std::string& folder, std::uint32_t error) {
            tellUnreadable(folder, error);
        };
        WalkTree(tree, checked.listed);
    }

    void bringIn(const std::vector<std::string>& paths, const TPathIntake::TWay& intake) {
        tellListed();
        TWalkListener listener;
        listener.file = [this](std::string path) { push({std::move(path), std::nullopt, {}}); };
        listener.unreadable = [this](const std::string& folder, std::uint32_t error) {
            tellUnreadable(folder, error);
        };
        // The folders of the check files opened, walked once all of them are read, so that two
        // check files of one folder (its MD5SUMS and SHA256SUMS) are held against it together.
        std::vector<std::unique_ptr<TCheckedFolder>> checkFilesFolders;
        for (const std::string& path : paths) {
            if (stop.load(std::memory_order_relaxed)) break;
            // A folder is a folder whatever its name: one called "set.md5" is walked.
            if (KindOfPointedPath(path) == TPointedKind::Folder) {
                const std::vector<std::string> checkFiles = checkFilesIn(path);
                if (checkFiles.empty()) {
                    WalkFolder(path, listener, stop);
                    continue;
                }
                std::vector<std::unique_ptr<TCheckedFolder>> folder;
                for (const std::string& checkFile : checkFiles) {
                    TItem item{checkFile, ReadCheckFile(checkFile), {}};
                    if (item.checkFile->usable()) {
                        checkIn(folder, path, std::move(item));
                    } else {
                        push(std::move(item));
                    }
                }
                if (!folder.empty()) {
                    walk(*folder.front());
                } else {
                    WalkFolder(path, listener, stop);
                }
            } else if (intake.asCheckFiles || LooksLikeCheckFile(path)) {
                // Names in a check file the user opened mean files beside it.
                TItem item{path, ReadCheckFile(path), {}};
                item.listed = !intake.newFilesOnly;
                if (intake.listNewFiles && item.checkFile->usable()) {
                    checkIn(checkFilesFolders, FolderOf(path), std::move(item));
                } else {
                    push(std::move(item));
                }
            } else {
                // Whatever else it is, it is listed: the run says what it found there.
                push({path, std::nullopt, {}});
            }
        }
        for (const auto& checked : checkFilesFolders) {
            if (stop.load(std::memory_order_relaxed)) break;
            walk(*checked);
        }
        handOver();
        done.store(true, std::memory_order_release);
        const std::lock_guard guard(lock);
        if (wake) wake();
    }
};

TWindowPolicy::~TWindowPolicy() {
    if (!intake_.adding) return;
    intake_.adding->stop = true;
    const std::lock_guard guard(intake_.adding->lock);
    intake_.adding->wake = nullptr;
}

// ---- the dialogs

void TWindowPolicy::AddBtnClick() {
    if (!enabled(TCommand::Add)) return;
    TFileQuestion question;
    question.title = Text(TTextId::OpenTitle);
    question.filters = {Filter(TTextId::AllFilesFilter, {"*"}), CheckFilesFilter()};
    question.proposedPath = intake_.proposedOpenPath;
    question.several = true;
    face_.askForFiles(question);
}

void TWindowPolicy::AddFolderClick() {
    if (!enabled(TCommand::AddFolder)) return;
    TFileQuestion question;
    question.title = Text(TTextId::FolderTitle);
    question.proposedPath =
        intake_.proposedOpenPath.empty() ? "" : FolderOf(intake_.proposedOpenPath);
    question.folder = true;
    face_.askForFiles(question);
}

void TWindowPolicy::ImportCheckFileClick() {
    if (!enabled(TCommand::ImportCheckFile)) return;
    TFileQuestion question;
    question.title = Text(TTextId::ImportTitle);
    question.filters = {Filter(TTextId::AllFilesFilter, {"*"}), CheckFilesFilter()};
    question.selectedFilter = 1;
    question.proposedPath = intake_.proposedOpenPath;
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
    intake_.proposedOpenPath = path;
    remembered().setText(SettingName::AddFolder, FolderOf(path));
}

// ---- the one route

void TWindowPolicy::addPaths(std::vector<std::string> paths, bool asCheckFiles) {
    addPathsAs(std::move(paths), {asCheckFiles, intake_.listNewFiles, false});
}

void TWindowPolicy::addPathsAs(std::vector<std::string> paths, const TPathIntake::TWay& intake) {
    if (closing_.ended) return;
    if (busy()) {
        if (!paths.empty()) intake_.waitingPaths.emplace_back(std::move(paths), intake);
        return;
    }
    // Paths from anywhere in the one spelling that the list holds, shows and saves.
    for (std::string& path : paths) path = NormalPath(path);
    intake_.adding = std::make_shared<TPathIntake::TAdding>();
    intake_.adding->wake = [&face = face_] { face.wake(); };
    intake_.adding->listedPaths.reserve(session_.entries().size());
    for (const TEntry& entry : session_.entries())
        intake_.adding->listedPaths.push_back(entry.path);
    intake_.known.clear();
    intake_.knownListed = false;
    intake_.addedBefore = session_.entries().size();
    intake_.skipped = 0;
    intake_.checkedAgainst.clear();
    intake_.newFilesFound = 0;
    intake_.statusBeforeAdding = view_.statusText;
    view_.statusText = Text(TTextId::AddingFiles);
    show();
    face_.setFrameTimer(true);
    std::thread([adding = intake_.adding, paths = std::move(paths), intake] {
        adding->bringIn(paths, intake);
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
    if (intake_.waitingPaths.empty()) return;
    auto [paths, intake] = std::move(intake_.waitingPaths.front());
    intake_.waitingPaths.erase(intake_.waitingPaths.begin());
    addPathsAs(std::move(paths), intake);
}

void TWindowPolicy::stopAdding() {
    if (intake_.adding) intake_.adding->stop = true;
}

void TWindowPolicy::addingFrame() {
    takeAdded();
    if (intake_.adding->done.load(std::memory_order_acquire)) {
        takeAdded();  // what came between the first look and the end
        finishAdding();
        return;
    }
    view_.statusText =
        Text(TTextId::AddingFound,
             {std::to_string(intake_.adding->found.load(std::memory_order_relaxed))});
    show();
}

void TWindowPolicy::takeAdded() {
    std::vector<TPathIntake::TAdding::TItem> items;
    std::vector<TPathIntake::TAdding::TSameness> listedBefore;
    {
        const std::lock_guard guard(intake_.adding->lock);
        items.swap(intake_.adding->items);
        if (!intake_.knownListed && intake_.adding->listedReady) {
            listedBefore.swap(intake_.adding->listed);
            intake_.knownListed = true;
        }
    }
    // The same file twice among the entries listed before (a hard link made since) is left as
    // it is: the first of them stands for both.
    for (std::size_t i = 0; i < listedBefore.size(); ++i) intake_.known.add(listedBefore[i], i);
    // Listed already by the same name as the file system takes it, or as the same file.
    const auto append = [&](std::string path, const TPathIntake::TAdding::TSameness& same,
                            const std::optional<TAnyDigest>& expected) {
        if (const std::optional<std::size_t> index = intake_.known.find(path, same)) {
            // Listed already: a check file's digest is still taken, so that the file is checked.
            if (expected) {
                session_.setExpected(*index, *expected);
                face_.rowsChanged(TList::Files, {TRowsChange::Changed, *index, *index, 0});
            } else {
                ++intake_.skipped;
            }
            return;
        }
        intake_.known.add(same, session_.entries().size());
        session_.append(std::move(path), expected);
    };
    const std::size_t before = session_.entries().size();
    for (TPathIntake::TAdding::TItem& item : items) {
        if (item.unlisted) {
            // A new file of a checked folder listed already (by another way in, or as a file
            // another check file names) stays as it is.
            if (intake_.known.find(item.path, item.sameness[0])) continue;
            intake_.known.add(item.sameness[0], session_.entries().size());
            session_.appendUnlisted(std::move(item.path), *item.unlisted);
            ++intake_.newFilesFound;
            continue;
        }
        if (!item.checkFile) {
            append(std::move(item.path), item.sameness[0], std::nullopt);
            continue;
        }
        const TCheckFile& checkFile = *item.checkFile;
        if (!checkFile.usable()) {
            showErrorBox(CheckFileErrorText(item.path, checkFile));
            continue;
        }
        if (item.walked) {
            intake_.checkedAgainst.push_back(item.path);
        } else {
            intake_.checkFilesNotWalked.push_back(item.path);
        }
        if (!item.listed) continue;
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
    const std::shared_ptr<TPathIntake::TAdding> adding = std::move(intake_.adding);
    const bool stopped = adding->stop.load();
    std::vector<TPathIntake::TAdding::TUnreadable> unreadable;
    std::size_t unreadableCount;
    {
        const std::lock_guard guard(adding->lock);
        adding->wake = nullptr;
        unreadable.swap(adding->unreadable);
        unreadableCount = adding->unreadableCount;
    }
    intake_.known.clear();
    face_.setFrameTimer(false);

    const std::size_t count = session_.entries().size();
    const std::size_t added = count - intake_.addedBefore;
    if (count == 0) {
        // Nothing listed, nothing to enable: the window is as it was before.
        view_.statusText = intake_.statusBeforeAdding;
    } else {
        // Even with nothing added (a cancelled dialog), the buttons and the count are brought up
        // to date.
        buttons_.fill(true);
        view_.statusText = Text(TTextId::FilesToCalculate, {std::to_string(count)});
        if (intake_.skipped > 0)
            view_.statusText += CountText(TTextId::Duplicates, intake_.skipped);
    }
    if (stopped) {
        display_.showingVerdicts = false;
        showFigures(CountText(TTextId::AddStopped, added), false);
    } else if (!intake_.checkedAgainst.empty()) {
        std::string names;
        for (const std::string& checkFile : intake_.checkedAgainst) {
            if (!names.empty()) names += Text(TTextId::NameSeparator);
            names += DisplayTextOf(NameOf(checkFile));
        }
        display_.showingVerdicts = false;
        showFigures(CountText(TTextId::CheckedAgainst, intake_.newFilesFound, {names}), true);
    } else if (added > 0) {
        display_.showingVerdicts = false;
        showFigures(Text(TTextId::Welcome), false);
    }
    show();
    if (unreadableCount > 0) {
        std::string text = Text(TTextId::FoldersUnreadable);
        // The adding thread kept only the first ItemsListed.
        AppendListed(text, unreadable, unreadableCount,
                     [](const TPathIntake::TAdding::TUnreadable& folder) {
                         return Text(TTextId::FolderReason,
                                     {DisplayTextOf(folder.folder), ReasonText(folder.error)});
                     });
        text += '\n';
        text += CountText(TTextId::FolderCount, unreadableCount);
        showBox(TBoxKind::Warning, text);
    }
    addWaitingPaths();
}
