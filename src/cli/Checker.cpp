#include "Checker.h"

#include <cerrno>
#include <cstring>

#include "CheckWords.h"
#include "FailureWording.h"
#include "FileAccess.h"
#include "ShellQuoting.h"
#include "Verdict.h"

namespace {

// The window says the same, in its catalogue's words.
std::string NotSupported(std::string_view algorithm) {
    return std::string(algorithm) + " check files are not supported\n";
}

}  // namespace

void TChecker::item(TCheckItem&& item) {
    ++totals_.items;
    lastAlgorithm_ = item.expected.algorithm;
    if (listener_ && !listener_->listed(item)) return;
    if (!item.name.empty()) names_.emplace_back(batch_.entries().size(), std::move(item.name));
    batch_.append(std::move(item.path), item.expected);
}

void TChecker::problem(const TCheckProblem& problem) {
    ++totals_.badLines;
    if (problem.algorithm) lastAlgorithm_ = problem.algorithm;
    if (unsupported_.empty()) unsupported_ = problem.unsupported;
    if (options_.verbosity == TVerbosity::Warn) {
        badLines_.push_back({batch_.entries().size(), problem.line, lastAlgorithm_});
    }
}

std::string_view TChecker::warningTag(std::optional<TAlgorithm> lineAlgorithm) const {
    // The algorithm asked for, else the file name's: what sha256sum or cksum -a would name. Else
    // the one the line or the last line before it named, as cksum -c has it; else that of the
    // first file the lines after it name; else MD5, as md5sum says.
    std::optional<TAlgorithm> algorithm = options_.algorithm ? options_.algorithm : named_;
    if (!algorithm) algorithm = lineAlgorithm;
    if (!algorithm && !batch_.entries().empty()) {
        algorithm = batch_.entries().front().expected->algorithm;
    }
    return FactsOf(algorithm.value_or(TAlgorithm::Md5)).tag;
}

void TChecker::warnUpTo(std::size_t index) {
    for (; nextBadLine_ < badLines_.size() && badLines_[nextBadLine_].entriesBefore <= index;
         ++nextBadLine_) {
        const TBadLine& bad = badLines_[nextBadLine_];
        err_ << prefix_ << quotedCheckFile_ << ": " << bad.line << ": improperly formatted "
             << warningTag(bad.algorithm) << " checksum line\n";
    }
}

void TChecker::report(std::size_t index) {
    warnUpTo(index);
    const TEntry& entry = batch_.entries()[index];
    const std::string* listed = &entry.path;
    if (nextName_ < names_.size() && names_[nextName_].first == index) {
        listed = &names_[nextName_++].second;
    }
    if (entry.result.outcome == TOutcome::Missing &&
        (options_.ignoreMissing || (listener_ && listener_->missing(entry, *listed)))) {
        return;
    }
    const bool printing = options_.verbosity != TVerbosity::Status;
    if (entry.result.outcome != TOutcome::Digested) {
        ++totals_.unreadable;
        err_ << prefix_ << ShellQuoted(*listed) << ": " << FailureText(entry) << '\n';
        if (printing) out_ << PrintedName(*listed) << ": FAILED open or read\n";
        return;
    }
    if (VerdictOf(entry) != TVerdict::Matched) {
        ++totals_.mismatched;
        if (printing) out_ << PrintedName(*listed) << ": FAILED\n";
        return;
    }
    ++totals_.matched;
    if (printing && options_.verbosity != TVerbosity::Quiet) {
        out_ << PrintedName(*listed) << ": OK";
        // Matched by another algorithm of the expected digest's length than the one md5sum and
        // its kin take that length for: said, so that nobody takes it for theirs.
        if (entry.result.digest.algorithm != entry.expected->algorithm) {
            out_ << " (" << FactsOf(entry.result.digest.algorithm).name << ')';
        }
        out_ << '\n';
    }
}

void TChecker::runBatch() {
    batch_.run([this](std::size_t index) { report(index); }, [this] { flush(); });
    warnUpTo(static_cast<std::size_t>(-1));
    flush();
    batch_.clear();
    names_.clear();
    badLines_.clear();
    nextName_ = nextBadLine_ = 0;
}

bool TChecker::check(const std::string& checkFile, std::istream& in) {
    const bool piped = checkFile == "-";
    quotedCheckFile_ = ShellQuoted(piped ? "standard input" : checkFile);
    totals_ = {};
    const TCheckFileKind kind = piped ? TCheckFileKind{} : CheckFileKindOf(checkFile);
    named_ = kind.algorithm;
    lastAlgorithm_.reset();
    unsupported_ = {};

    // Standard input is read as the stream it is; a stand-in (a test's) through its istream.
    TInputFile file;
    const bool fromStream = piped && &in != &std::cin;
    if (!fromStream) {
        switch (piped ? file.openStandardInput() : file.openStream(checkFile)) {
            case TOpenOutcome::Opened: break;
            case TOpenOutcome::Missing:
                err_ << prefix_ << quotedCheckFile_ << ": " << std::strerror(ENOENT) << '\n';
                return false;
            case TOpenOutcome::NotRegular:
                // A folder: md5sum opens it, and its first read fails.
                err_ << prefix_ << quotedCheckFile_ << ": read error\n";
                return false;
            case TOpenOutcome::Failed:
                err_ << prefix_ << quotedCheckFile_ << ": " << EnglishReason(file.systemError())
                     << '\n';
                return false;
        }
    }

    // A list named for an algorithm not checked yet would be read by its digests' lengths (or
    // as the algorithm -a asks for), and its intact files called damaged: it is refused.
    if (!kind.unsupported.empty()) {
        err_ << prefix_ << quotedCheckFile_ << ": " << NotSupported(kind.unsupported);
        return false;
    }

    TCheckFileParser parser({}, *this, spacing_, {options_.algorithm, named_});
    bool readFailed = false;
    for (;;) {
        std::size_t got = 0;
        if (fromStream) {
            in.read(piece_.data(), static_cast<std::streamsize>(piece_.size()));
            got = static_cast<std::size_t>(in.gcount());
            readFailed = in.bad();
        } else {
            readFailed = !file.readSome(piece_.data(), piece_.size(), got);
        }
        if (readFailed || got == 0) break;
        parser.feed(std::string_view(piece_.data(), got));
        // A pipe or a terminal that has nothing more for now: what came so far is checked
        // before waiting for more, as md5sum checks each line as it comes.
        const bool waiting = got < piece_.size() && !batch_.entries().empty();
        if (waiting || batch_.full() || badLines_.size() >= BatchBadLines) {
            runBatch();
        }
    }
    if (!readFailed) parser.finish();
    spacing_ = parser.spacing();
    runBatch();
    if (readFailed) {
        err_ << prefix_ << quotedCheckFile_ << ": read error\n";
        return false;
    }

    if (totals_.items == 0) {
        err_ << prefix_ << quotedCheckFile_ << ": "
             << (unsupported_.empty() ? std::string("no properly formatted checksum lines found\n")
                                      : NotSupported(unsupported_));
        return false;
    }
    if (options_.verbosity != TVerbosity::Status && !listener_) {
        if (totals_.badLines != 0) {
            err_ << prefix_ << "WARNING: " << Counted(totals_.badLines, "line is", "lines are")
                 << " improperly formatted\n";
        }
        if (totals_.unreadable != 0) {
            err_ << prefix_ << "WARNING: "
                 << Counted(totals_.unreadable, "listed file could not", "listed files could not")
                 << " be read\n";
        }
        if (totals_.mismatched != 0) {
            err_ << prefix_ << "WARNING: "
                 << Counted(totals_.mismatched, "computed checksum", "computed checksums")
                 << " did NOT match\n";
        }
        // md5sum counts a file as verified only when it matched, so a check of files that all
        // FAILED says this too.
        if (options_.ignoreMissing && totals_.matched == 0) {
            err_ << prefix_ << quotedCheckFile_ << ": no file was verified\n";
        }
    }
    flush();
    return totals_.mismatched == 0 && totals_.unreadable == 0 &&
           !(options_.strict && totals_.badLines != 0) &&
           !(options_.ignoreMissing && totals_.matched == 0);
}
