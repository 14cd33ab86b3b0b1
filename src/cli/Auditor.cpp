/*
 * Audits a folder tree in two passes that share their records. First a TChecker goes through the
 * check files with the TAuditor as its listener, which records the listed paths and sets missing
 * files aside with their expected digests. Then the walk takes the files not listed and, while a
 * missing file may still be matched, digests them in batches to tell a moved file from a new one.
 * Missing files that found no match are reported last, before the summary, since until the walk
 * ends any of them may turn out to have moved.
 */
#include "Auditor.h"

#include <cerrno>
#include <cstring>

#include "CheckFile.h"
#include "CheckWords.h"
#include "CommandLine.h"
#include "FailureWording.h"
#include "FileAccess.h"
#include "SaveFile.h"
#include "ShellQuoting.h"
#include "StreamedRun.h"

namespace {

const std::string Prefix = std::string(ProgramName) + ": ";

// "old: MOVED to new", both names escaped, and the line marked, where either holds a newline.
std::string MovedLine(const std::string& from, const std::string& to) {
    // A single leading backslash marks the whole line, so one name with a newline puts both
    // through EscapedName.
    if (from.find('\n') == std::string::npos && to.find('\n') == std::string::npos) {
        return from + ": MOVED to " + to + '\n';
    }
    return '\\' + EscapedName(from) + ": MOVED to " + EscapedName(to) + '\n';
}

void TellUnreadableFolder(std::ostream& err, const std::string& folder, std::uint32_t error) {
    err << Prefix << ShellQuoted(folder) << ": " << EnglishReason(error) << '\n';
}

}  // namespace

TAuditor::TAuditor(const TOptions& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err), printing_(options.verbosity != TVerbosity::Status) {}

bool TAuditor::listed(const TCheckItem& item) { return listed_.add(item.path); }

bool TAuditor::missing(const TEntry& entry, const std::string& listedName) {
    // The size before push_back is the index the new entry is about to get; walk() uses it to find
    // the entry again, so these two lines must keep their order. The entry must carry an expected
    // digest.
    moves_.addMissing(missing_.size(), *entry.expected);
    missing_.push_back({listedName});
    return true;
}

// The counts and lists are members that are not reset here, so one TAuditor serves one audit.
bool TAuditor::audit(const std::vector<std::string>& checkFiles, std::istream& in) {
    for (const std::string& checkFile : checkFiles) {
        if (checkFile != "-") listed_.leaveOut(checkFile);
    }
    TChecker checker(options_, out_, err_, this);
    bool checked = true;
    for (const std::string& checkFile : checkFiles) {
        // check() stands before the &&, so a check file that fails does not keep the later ones
        // from being checked.
        checked = checker.check(checkFile, in) && checked;
        const TChecker::TTotals& totals = checker.totals();
        counts_.ok += totals.matched;
        counts_.failed += totals.mismatched;
        counts_.unreadable += totals.unreadable;
        badLines_ += totals.badLines;
    }
    // The walk needs the paths and missing files of all the check files: a file listed in the last
    // one would otherwise be told as new.
    const bool walked = walk();
    for (const TMissing& file : missing_) {
        if (file.moved) continue;
        ++counts_.missing;
        err_ << Prefix << ShellQuoted(file.name) << ": " << std::strerror(ENOENT) << '\n';
        if (printing_) out_ << PrintedName(file.name) << ": FAILED open or read\n";
    }
    // Flushing the results before the warnings keeps them in order where both streams reach the
    // same terminal.
    out_.flush();
    summarize();
    err_.flush();
    return checked && walked && counts_.clean();
}

bool TAuditor::walk() {
    bool walked = true;
    const std::vector<TAlgorithm> algorithms = moves_.algorithms();
    TRunOptions run = CommandLineRunOptions();
    if (!algorithms.empty()) run.algorithm = algorithms.front();
    TStreamedRun batch(run);
    // A file digested with more than one algorithm has an entry for each, one after the other;
    // each entry but the first run's names its algorithm by a digest of it.
    const std::size_t perFile = algorithms.size();
    const auto report = [&](std::size_t index) {
        // Waits for the last of a file's entries. With two algorithms, index 2 returns and index 3
        // gives first = 2, so entries 2 and 3 are looked at together.
        if (index % perFile != perFile - 1) return;
        const std::size_t first = index + 1 - perFile;
        const std::string& path = batch.entries()[first].path;
        for (std::size_t i = first; i <= index; ++i) {
            const TFileResult& result = batch.entries()[i].result;
            if (result.outcome != TOutcome::Digested) continue;
            if (const std::optional<std::size_t> moved = moves_.take(result.digest)) {
                missing_[*moved].moved = true;
                ++counts_.moved;
                if (printing_) out_ << MovedLine(missing_[*moved].name, PathAsWritten(path));
                // The first match settles the file, so it accounts for one missing file at most. A
                // file with no match, or with no digest made, goes on to be told as new.
                return;
            }
        }
        newFile(path);
    };
    const auto runBatch = [&] {
        batch.run(report, [&] { out_.flush(); });
        batch.clear();
    };

    TTreeWalk tree;
    tree.root = options_.root.value_or("");
    tree.subfolders = options_.recursive;
    tree.unlisted = [&](std::string path) {
        // New files are digested only where a missing file may have moved to one of them.
        if (moves_.empty()) {
            // Telling the file at once keeps the walk's order: moves_ is consulted for matches
            // only while a batch runs, and the batch is emptied right after, so no earlier file is
            // still waiting.
            newFile(path);
            return;
        }
        for (std::size_t i = 0; i < perFile; ++i) {
            std::optional<TAnyDigest> algorithm;
            if (i > 0) algorithm = TAnyDigest{algorithms[i], {}};
            batch.append(i + 1 < perFile ? path : std::move(path), algorithm);
        }
        // Asked once the file's entries are all in, so that they never split over two batches,
        // which would upset the index sums in report.
        if (batch.full()) runBatch();
    };
    tree.unreadable = [&](const std::string& folder, std::uint32_t error) {
        // The files waiting in the batch were met before this folder, so their lines go out ahead
        // of its complaint.
        runBatch();
        out_.flush();
        TellUnreadableFolder(err_, folder, error);
        walked = false;
    };
    WalkTree(tree, listed_);
    // The last batch is seldom full and would otherwise go unreported.
    runBatch();
    return walked;
}

void TAuditor::newFile(const std::string& path) {
    ++counts_.added;
    if (printing_) out_ << PrintedName(PathAsWritten(path)) << ": NEW\n";
}

void TAuditor::summarize() const {
    // With --status nothing is summed up in words, but the counts are kept all the same, as
    // audit() draws its answer from them.
    if (!printing_) return;
    const auto warn = [&](std::size_t count, const char* one, const char* many, const char* rest) {
        if (count != 0) err_ << Prefix << "WARNING: " << Counted(count, one, many) << rest << '\n';
    };
    warn(badLines_, "line is", "lines are", " improperly formatted");
    warn(counts_.unreadable, "listed file could not", "listed files could not", " be read");
    warn(counts_.failed, "computed checksum", "computed checksums", " did NOT match");
    warn(counts_.missing, "listed file is", "listed files are", " missing");
    warn(counts_.moved, "listed file was", "listed files were", " moved");
    warn(counts_.added, "file is", "files are", " new, listed in no check file");
}
