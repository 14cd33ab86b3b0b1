// The command line's check, as md5sum -c, sha1sum -c, sha256sum -c, sha512sum -c and cksum -c
// check.
#pragma once

#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Arguments.h"
#include "CheckFile.h"
#include "CommandLine.h"
#include "Session.h"

// Checks check files one after the other, as md5sum -c does, printing each line as soon as it
// and every line before it are done. The lines are read in pieces and run in batches, so that
// neither the check file nor its list of names is ever held whole: a list of millions of files
// takes no more memory than one of thousands.
class TChecker final : public TCheckFileParser::TSink {
public:
    TChecker(const TOptions& options, std::ostream& out, std::ostream& err)
        : options_(options), out_(out), err_(err), piece_(PieceSize) {}

    // True when the check file was read and everything it lists matched.
    bool check(const std::string& checkFile, std::istream& in);

private:
    // Reads of this size keep the system calls few; a batch this large keeps every worker busy
    // for long stretches while its bookkeeping stays a few megabytes.
    static constexpr std::size_t PieceSize = 64 * 1024;
    static constexpr std::size_t BatchItems = 16 * 1024;
    static constexpr std::size_t BatchBadLines = 64 * 1024;

    void item(TCheckItem&& item) override;
    void problem(const TCheckProblem& problem) override;
    void runBatch();
    void report(std::size_t index);
    void warnUpTo(std::size_t index);
    // The tag of the algorithm a bad line's warning names, as the tools name it.
    std::string_view warningTag(std::optional<TAlgorithm> lineAlgorithm) const;
    void flush() {
        out_.flush();
        err_.flush();
    }

    const TOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    const std::string prefix_ = std::string(ProgramName) + ": ";
    std::vector<char> piece_;
    // md5sum decides the spacing once for all the check files of a run, not once per file.
    TCheckSpacing spacing_ = TCheckSpacing::Undecided;

    // The batch: the entries to run, the listed names that differ from the entries' paths, and
    // (with --warn) the lines that name no file, each with the count of entries before it.
    TSession session_;
    std::vector<std::pair<std::size_t, std::string>> names_;
    struct TBadLine {
        std::size_t entriesBefore, line;
        std::optional<TAlgorithm> algorithm;  // where the line or a line before it told one
    };
    std::vector<TBadLine> badLines_;
    std::size_t nextName_ = 0, nextBadLine_ = 0;

    // The check file's totals, the algorithm its name implies and the last one a line named.
    std::string quotedCheckFile_;
    std::size_t items_ = 0, badLineCount_ = 0, mismatched_ = 0, unreadable_ = 0, matched_ = 0;
    std::optional<TAlgorithm> named_, lastAlgorithm_;
    // The first algorithm not checked yet that a line's tag named: with no usable line, the
    // check file is refused as one of it.
    std::string_view unsupported_;
};
