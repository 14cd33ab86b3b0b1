// Save: the results file, or a check file that md5sum -c (sha256sum -c, cksum -c, ...) and this
// program can check later.
#include <algorithm>

#include "Algorithms.h"
#include "CheckFile.h"
#include "ResultsFile.h"
#include "Verdict.h"
#include "WindowPolicy.h"
#include "WindowTexts.h"
#include "Wording.h"

namespace {

constexpr std::size_t CheckFileFilter = 1;  // the save dialog's second filter

// The name's extension, where it is that of one of the filters: its dot's place, else npos.
std::size_t FilterExtensionAt(const std::string& name, const std::vector<TFileFilter>& filters) {
    for (const TFileFilter& filter : filters) {
        const std::string ending = '.' + filter.extension;
        if (name.size() > ending.size() && name.ends_with(ending)) {
            return name.size() - ending.size();
        }
    }
    return std::string::npos;
}

// The save dialog's first name, without extension, says what the digests are of, as those who
// publish them name their files: "OrlixMD5", "OrlixSHA256", and for several algorithms
// "OrlixChecksums".
std::string SaveNameFor(const std::vector<TAlgorithm>& algorithms) {
    const std::string stem = WindowDescription().saveNameStem;
    if (algorithms.size() > 1) return stem + "Checksums";
    return stem + std::string(FactsOf(algorithms[0]).tag);
}

// One of the names above, with any extension: a name the program chose, not the user.
bool IsProposedName(const std::string& name) {
    const std::string stem = name.substr(0, name.find('.'));
    if (stem == SaveNameFor({TAlgorithm::Md5, TAlgorithm::Sha1})) return true;
    const auto algorithms = Algorithms();
    return std::any_of(algorithms.begin(), algorithms.end(), [&](const TAlgorithmFacts& facts) {
        return stem == SaveNameFor({facts.algorithm});
    });
}

}  // namespace

// The check file's type follows what it will hold: digests of one algorithm are that tool's file
// ("*.md5", "*.sha256"), of several a file of tagged lines that this program and cksum -c read.
std::vector<TFileFilter> TWindowPolicy::saveFilters() const {
    const std::vector<TAlgorithm> algorithms = CheckFileAlgorithms(session_.entries());
    TFileFilter checkFiles;
    if (algorithms.size() > 1) {
        checkFiles = Filter(TTextId::MixedFilesFilter, {"*.checksum"}, "checksum");
    } else {
        const TAlgorithmFacts& facts = FactsOf(algorithms.empty() ? algorithm_ : algorithms[0]);
        const std::string extension(ExtensionOf(facts.algorithm));
        checkFiles = Filter(Text(TTextId::AlgorithmFilesFilter, {facts.name}), {"*." + extension},
                            extension);
    }
    return {Filter(TTextId::TextFilesFilter, {"*.txt"}, "txt"), std::move(checkFiles)};
}

void TWindowPolicy::SaveBtnClick() {
    if (!enabled(TCommand::Save)) return;
    const std::size_t missing = session_.entries().size() - session_.resultCount();
    // A results file pairs every listed file with its result, or it is not written at all; the
    // user hears so before choosing a name.
    if (missing > 0) {
        showBox(TBoxKind::Warning, CountText(TTextId::NoResultsYet, missing));
        return;
    }
    TFileQuestion question;
    question.title = Text(TTextId::SaveTitle);
    question.filters = saveFilters();
    question.save = true;
    std::vector<TAlgorithm> algorithms = CheckFileAlgorithms(session_.entries());
    if (algorithms.empty()) algorithms = {algorithm_};
    const std::string name = SaveNameFor(algorithms) + '.' + question.filters[0].extension;
    question.proposedPath = saving_.proposedPath;
    if (question.proposedPath.empty()) {
        // Where the user saved at an earlier start, else beside the files it is about.
        const std::string folder = !saving_.savedFolder.empty() ? saving_.savedFolder
                                   : session_.entries().empty()
                                       ? std::string()
                                       : FolderOf(session_.entries()[0].path);
        question.proposedPath = JoinedPath(folder, name);
    } else if (IsProposedName(NameOf(saving_.proposedPath))) {
        // The name chosen last is the user's own, kept; one the program gave follows the digests.
        const std::size_t separator = LastSeparator(saving_.proposedPath);
        question.proposedPath = saving_.proposedPath.substr(0, separator + 1) + name;
    }
    face_.askForSaveTarget(question);
}

std::string TWindowPolicy::saveNameForFilter(const std::string& name, std::size_t filter) const {
    const std::vector<TFileFilter> filters = saveFilters();
    if (filter >= filters.size()) return name;
    const std::size_t dot = FilterExtensionAt(name, filters);
    // A name typed without one of the types' extensions is the user's own, used as typed.
    if (dot == std::string::npos) return name;
    return name.substr(0, dot + 1) + filters[filter].extension;
}

void TWindowPolicy::saveTargetChosen(const std::string& path, std::size_t filter) {
    if (busy() || path.empty()) return;
    saving_.proposedPath = path;
    remembered().setText(SettingName::SaveFolder, FolderOf(path));
    std::size_t leftOut = 0, mismatched = 0;
    bool inUtf8 = false;
    const std::string contents =
        filter == CheckFileFilter
            ? CheckFileBytes(session_.entries(), FolderOf(path), leftOut, &mismatched)
            : ResultsFileBytes(session_.entries(), ResultLine, &inUtf8);
    if (const std::uint32_t error = WriteFileWholeOrNothing(path, contents)) {
        showErrorBox(SaveErrorText(path, error));
        return;
    }
    // Said in the panel, where it stays until something else is: a save that went well has no
    // box of its own.
    const std::string savedTo = Text(TTextId::SavedTo, {DisplayTextOf(path)});
    display_.showingVerdicts = false;
    if (inUtf8) {
        // Saved whole all the same; the user hears why the file is not in the usual encoding.
        const unsigned codePage = ResultsCodePage();
        const std::string encoding =
            codePage == 936 ? "GBK" : Text(TTextId::CodePage, {std::to_string(codePage)});
        const std::string why = Text(TTextId::SavedAsUtf8, {encoding});
        showFigures(why, false);
        view_.figuresToolTip = savedTo + "\n" + why;
    } else {
        showFigures(savedTo, true);
    }
    show();
    // Either file holds the expected digest of a file that failed its check, so that a later
    // check does not pass it; the user hears so, since the rows show what the files hold now.
    if (filter != CheckFileFilter) {
        const TVerdictCounts verdicts = CountVerdicts(session_.entries());
        mismatched = verdicts.mismatched + verdicts.unreadable;
    }
    std::string notes;
    if (mismatched > 0) {
        notes = CountText(
            filter == CheckFileFilter ? TTextId::SavedMismatched : TTextId::SavedFailedChecks,
            mismatched);
    }
    if (leftOut > 0) {
        if (!notes.empty()) notes += "\n";
        notes += CountText(TTextId::SavedLeftOut, leftOut);
    }
    if (!notes.empty()) showBox(mismatched > 0 ? TBoxKind::Warning : TBoxKind::Information, notes);
}
