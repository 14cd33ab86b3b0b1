/*
 * Prints digest lines in the order of the names given, whether they are files, folders to walk or
 * streams. Files queue in a batch, whose finished entries come back through report(), which prints
 * a line, reads a device as a stream, or reports a failure. Whatever writes outside the batch,
 * such as standard input or a folder that can't be read, must empty the batch first to keep its
 * place. One failure makes the whole print return false, but the remaining names are still
 * handled.
 */
#include "Printer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "CheckFile.h"
#include "CommandLine.h"
#include "FailureWording.h"
#include "FileAccess.h"
#include "FolderWalk.h"
#include "ShellQuoting.h"

TPrinter::TPrinter(const TOptions& options, std::ostream& out, std::ostream& err, std::istream& in)
    : options_(options),
      out_(out),
      err_(err),
      in_(in),
      algorithm_(options.algorithm.value_or(TAlgorithm::Md5)),
      form_{.tagged = options.tag,
            .binary = options.binary.value_or(false),
            .end = options.zero ? TLineForm::Nul : TLineForm::Lf},
      batch_(
          [&] {
              // The same choice as algorithm_, which printStream() uses: if the two differed,
              // files and streams in one output would get digests of different algorithms.
              TRunOptions run = CommandLineRunOptions();
              run.algorithm = options.algorithm.value_or(TAlgorithm::Md5);
              return run;
          }(),
          true),
      flushing_([this] {
          out_.flush();
          err_.flush();
      }) {}

bool TPrinter::print(const std::vector<std::string>& names) {
    const std::atomic<bool> never{false};
    TWalkListener walk;
    walk.file = [this](std::string path) { add(std::move(path), true); };
    walk.unreadable = [this](const std::string& folder, std::uint32_t error) {
        // Its place among the lines is after every file met before it.
        runBatch();
        fail(folder, EnglishReason(error));
    };
    for (const std::string& name : names) {
        if (name == "-") {
            // printStream() writes at once, so with the names "a - b" the line for a has to be out
            // before standard input is read.
            runBatch();
            printStream(name);
        } else if (options_.recursive && KindOfPointedPath(name) == TPointedKind::Folder) {
            WalkFolder(name, walk, never);
        } else {
            // A folder without -r too: the run finds it no file, and it is reported in its turn.
            add(name);
        }
    }
    // Brings out the files of a last batch that never filled up. It has to precede the return, as
    // their failures are noted only when they are reported.
    runBatch();
    return allPrinted_;
}

void TPrinter::add(std::string path, bool walked) {
    if (walked) {
        batch_.appendWalked(std::move(path));
    } else {
        batch_.append(std::move(path));
    }
    // The walk goes on finding files while those found are read.
    if (batch_.full()) batch_.runAhead([this](const TEntry& entry) { report(entry); }, flushing_);
}

void TPrinter::runBatch() {
    batch_.finish([this](const TEntry& entry) { report(entry); }, flushing_);
    out_.flush();
}

void TPrinter::report(const TEntry& entry) {
    switch (entry.result.outcome) {
        case TOutcome::Digested: printLine(entry.result.digest, entry.path); return;
        case TOutcome::NotRegular:
            // Read on the spot, in the entry's turn, so its line keeps its place. A folder has no
            // bytes to digest and falls through to the failure below.
            if (KindOfPointedPath(entry.path) != TPointedKind::Folder) {
                printStream(entry.path);
                return;
            }
            break;
        default: break;
    }
    fail(entry.path, FailureText(entry));
}

void TPrinter::printLine(const TAnyDigest& digest, const std::string& name) {
    // The buffer is reused from line to line and only appended to, so the previous line must go
    // first.
    line_.clear();
    AppendCheckLine(line_, digest, PathAsWritten(name), form_);
    out_ << line_;
}

void TPrinter::printStream(const std::string& name) {
    TAnyContext context;
    AnyDigestStart(context, algorithm_);
    std::vector<char> piece(TRun::ReadChunkSize);
    if (name == "-" && &in_ != &std::cin) {
        // A stand-in for standard input (a test's), read through its istream.
        while (in_.read(piece.data(), static_cast<std::streamsize>(piece.size())) ||
               in_.gcount() > 0) {
            // The last read usually comes up short and fails, yet gcount() still tells of bytes to
            // digest; without that second test the end of the input would be lost.
            AnyDigestFeed(context, piece.data(), static_cast<std::size_t>(in_.gcount()));
        }
    } else {
        TInputFile file;
        const TOpenOutcome opened = name == "-" ? file.openStandardInput() : file.openStream(name);
        if (opened != TOpenOutcome::Opened) {
            fail(name, opened == TOpenOutcome::Missing      ? std::strerror(ENOENT)
                       : opened == TOpenOutcome::NotRegular ? std::strerror(EISDIR)
                                                            : EnglishReason(file.systemError()));
            return;
        }
        for (std::size_t got = 0;;) {
            // A failure midway leaves without a line, since a digest of only part of the data
            // would look like a real one.
            if (!file.readSome(piece.data(), piece.size(), got)) {
                fail(name, EnglishReason(file.systemError()));
                return;
            }
            if (got == 0) break;
            AnyDigestFeed(context, piece.data(), got);
        }
    }
    TAnyDigest digest;
    AnyDigestFinish(digest, context);
    printLine(digest, name);
    out_.flush();
}

void TPrinter::fail(const std::string& name, const std::string& reason) {
    allPrinted_ = false;
    // Lines already printed go out before the error, so that the two keep their order when both
    // streams end in one terminal.
    out_.flush();
    err_ << ProgramName << ": " << ShellQuoted(name) << ": " << reason << '\n';
    err_.flush();
}
