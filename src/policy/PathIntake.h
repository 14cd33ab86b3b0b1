// The window's intake: what it holds while paths come in (the add going on, the files listed
// already, the paths that wait for a run or an add to end) and where the open dialogs start.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileIndex.h"

struct TPathIntake {
    // How the paths of one add are taken.
    struct TWay {
        bool asCheckFiles = false;
        bool listNewFiles = false;  // a check file's folder is walked for the files it omits
        bool newFilesOnly = false;  // and only those come in, not the files it lists
    };
    struct TAdding;

    explicit TPathIntake(TFileIndex::TPathAt pathAt) : known(std::move(pathAt)) {}

    std::shared_ptr<TAdding> adding;
    // While paths come in: the listed files, to list each file once however it is named; how
    // many came in before, how many were already listed, and the first status panel as it was.
    TFileIndex known;
    bool knownListed = false;  // the entries listed before the add are in known
    std::size_t addedBefore = 0;
    std::size_t skipped = 0;
    std::string statusBeforeAdding;
    std::vector<std::pair<std::vector<std::string>, TWay>> waitingPaths;
    // The check files this add checked its folders against, and the new files it found there.
    std::vector<std::string> checkedAgainst;
    std::size_t newFilesFound = 0;
    // Check files opened while the choice to list their folders' new files was off: choosing it
    // lists those folders' new files at once.
    std::vector<std::string> checkFilesNotWalked;
    bool listNewFiles = false;
    std::string proposedOpenPath;
};
