#include "Checker.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "FailureWording.h"
#include "FileAccess.h"
#include "ShellQuoting.h"

namespace {

// A name on an OK or FAILED line: as it stands, unless it holds a newline that would break the
// line; then md5sum marks the line with a leading backslash and escapes the name.
std::string PrintedName(const std::string& name) {
    if (name.find('\n') == std::string::npos) return name;
    std::string printed = "\\";
    printed += EscapedName(name);
    return printed;
}

// The window says the same, in its catalogue's words.
std::string NotSupported(std::string_view algorithm) {
    return std::string(algorithm) + " check files are not supported\n";
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

}  // namespace

void TChecker::item(TCheckItem&& item) {
    ++items_;
    lastAlgorithm_ = item.expected.algorithm;
    if (!item.name.empty()) names_.emplace_back(session_.entries().size(), std::move(item.name));
    session_.append(std::move(item.path), item.expected);
}

void TChecker::problem(const TCheckProblem& problem) {
    ++badLineCount_;
    if (problem.algorithm) lastAlgorithm_ = problem.algorithm;
    if (unsupported_.empty()) unsupported_ = problem.unsupported;
    if (options_.verbosity == TVerbosity::Warn) {
        badLines_.push_back({session_.entries().size(), problem.line, lastAlgorithm_});
    }
}

std::string_view TChecker::warningTag(std::optional<TAlgorithm> lineAlgorithm) const {
    // The algorithm asked for, else the file name's: what sha256sum or cksum -a would name. Else
    // the one the line or the last line before it named, as cksum -c has it; else that of the
    // first file the lines after it name; else MD5, as md5sum says.
    std::optional<TAlgorithm> algorithm = options_.algorithm ? options_.algorithm : named_;
    if (!algorithm) algorithm = lineAlgorithm;
    if (!algorithm && !session_.entries().empty()) {
        algorithm = session_.entries().front().expected->algorithm;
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
    const TEntry& entry = session_.entries()[index];
    const std::string* listed = &entry.path;
    if (nextName_ < names_.size() && names_[nextName_].first == index) {
        listed = &names_[nextName_++].second;
    }
    if (entry.result.outcome == TOutcome::Missing && options_.ignoreMissing) return;
    const bool printing = options_.verbosity != TVerbosity::Status;
    if (entry.result.outcome != TOutcome::Digested) {
        ++unreadable_;
        err_ << prefix_ << ShellQuoted(*listed) << ": " << FailureText(entry) << '\n';
        if (printing) out_ << PrintedName(*listed) << ": FAILED open or read\n";
        return;
    }
    if (entry.result.digest != *entry.expected) {
        ++mismatched_;
        if (printing) out_ << PrintedName(*listed) << ": FAILED\n";
        return;
    }
    ++matched_;
    if (printing && options_.verbosity != TVerbosity::Quiet) {
        out_ << PrintedName(*listed) << ": OK\n";
    }
}

void TChecker::runBatch() {
    if (!session_.entries().empty()) {
        // Woken when the run ends, so that the next batch follows at once; in between, a look
        // every few milliseconds prints what is done.
        std::mutex lock;
        std::condition_variable woken;
        bool ended = false;
        TRunOptions run;
        run.lookAtSizes = false;
        run.onEnded = [&] {
            const std::lock_guard guard(lock);
            ended = true;
            woken.notify_one();
        };
        session_.start(std::move(run));
        for (;;) {
            const TSession::TUpdate update = session_.poll();
            for (std::size_t i = update.firstNewResult; i < session_.resultCount(); ++i) report(i);
            if (update.firstNewResult < session_.resultCount()) flush();
            if (update.ended) break;
            std::unique_lock guard(lock);
            woken.wait_for(guard, std::chrono::milliseconds(2), [&] { return ended; });
        }
    }
    warnUpTo(static_cast<std::size_t>(-1));
    flush();
    session_.clear();
    names_.clear();
    badLines_.clear();
    nextName_ = nextBadLine_ = 0;
}

bool TChecker::check(const std::string& checkFile, std::istream& in) {
    const bool piped = checkFile == "-";
    quotedCheckFile_ = ShellQuoted(piped ? "standard input" : checkFile);
    items_ = badLineCount_ = mismatched_ = unreadable_ = matched_ = 0;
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
        const bool waiting = got < piece_.size() && !session_.entries().empty();
        if (waiting || session_.entries().size() >= BatchItems ||
            badLines_.size() >= BatchBadLines) {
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

    if (items_ == 0) {
        err_ << prefix_ << quotedCheckFile_ << ": "
             << (unsupported_.empty() ? std::string("no properly formatted checksum lines found\n")
                                      : NotSupported(unsupported_));
        return false;
    }
    if (options_.verbosity != TVerbosity::Status) {
        if (badLineCount_ != 0) {
            err_ << prefix_ << "WARNING: " << Counted(badLineCount_, "line is", "lines are")
                 << " improperly formatted\n";
        }
        if (unreadable_ != 0) {
            err_ << prefix_ << "WARNING: "
                 << Counted(unreadable_, "listed file could not", "listed files could not")
                 << " be read\n";
        }
        if (mismatched_ != 0) {
            err_ << prefix_
                 << "WARNING: " << Counted(mismatched_, "computed checksum", "computed checksums")
                 << " did NOT match\n";
        }
        // md5sum counts a file as verified only when it matched, so a check of files that all
        // FAILED says this too.
        if (options_.ignoreMissing && matched_ == 0) {
            err_ << prefix_ << quotedCheckFile_ << ": no file was verified\n";
        }
    }
    flush();
    return mismatched_ == 0 && unreadable_ == 0 && !(options_.strict && badLineCount_ != 0) &&
           !(options_.ignoreMissing && matched_ == 0);
}
