// Reading check files: their lines, in whatever encoding they come, turned into the files to
// check (each with the path its name stands for) and the lines that name none. The text may be
// UTF-8 (with or without a byte order mark), UTF-16 with a byte order mark, or GBK as Chinese
// Windows writes it, taken from the first line that is not valid UTF-8 on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CheckLine.h"
#include "PathForm.h"

struct TCheckItem {
    std::string
        path;  // the file system's bytes, relative names resolved against the reader's folder
    // As the line gives it, unescaped (what md5sum -c prints), only where that differs from path;
    // empty where it is path itself, so that a list read against the working folder holds each
    // name once.
    std::string name;
    TAnyDigest expected{};
    std::size_t line = 0;  // counted from 1

    const std::string& listedName() const { return name.empty() ? path : name; }
};

// A line that names no file to check; the rest of the file is still used.
struct TCheckProblem {
    std::size_t line = 0;  // counted from 1
    TCheckProblemKind kind = TCheckProblemKind::UnknownLine;
    std::size_t hexDigits = 0;  // with OtherDigest: tells which algorithm it looks like
    // Where the line's tag, the algorithm asked for or the file's name tells it.
    std::optional<TAlgorithm> algorithm;
    std::string_view unsupported;  // with UnsupportedAlgorithm: the algorithm its tag names
};

enum class TCheckFileFailure {
    None,
    Missing,       // nothing at the path
    NotRegular,    // a folder; or, where only regular files are read, a device, a FIFO or a socket
    OpenFailed,    // reason says why
    ReadFailed,    // reason says why
    NoUsableLine,  // read, but not one line names a file with a digest
    // Of an algorithm this program does not check yet, by its name or (with no usable line) by
    // its lines' tags: unsupported names it.
    UnsupportedAlgorithm,
};

// A check file full of junk must not fill the memory with reports about it: the first lines
// are enough to show what is wrong, the count says how much.
inline constexpr std::size_t MaxProblemsKept = 100;

struct TCheckFile {
    std::vector<TCheckItem> items;
    // The first MaxProblemsKept of the lines that name no file, and the count of them all; the
    // lines of a signature around the list are counted apart.
    std::vector<TCheckProblem> problems;
    std::size_t problemCount = 0;
    std::size_t signatureLineCount = 0;
    TCheckFileFailure failure = TCheckFileFailure::None;
    std::uint32_t systemError = 0;  // with OpenFailed and ReadFailed: errno, or GetLastError
    std::string_view unsupported;   // with UnsupportedAlgorithm: "BLAKE2"

    bool usable() const { return failure == TCheckFileFailure::None; }
};

// Reads a check file's lines as its bytes come in, piece by piece, and hands each line's meaning
// to the sink in file order; a line split between two pieces waits for the rest. However the
// bytes are cut, the same lines come out, so neither the whole text nor the parsed list need be
// held at once.
// A line's file as the parser has it, its views good for the call only.
struct TCheckItemView {
    std::string_view path;
    std::string_view name;  // empty where it is path itself (TCheckItem::name)
    const TAnyDigest& expected;
    std::size_t line;
};

class TCheckFileParser {
public:
    class TSink {
    public:
        virtual void item(TCheckItem&& item) = 0;
        virtual void problem(const TCheckProblem& problem) = 0;
        // Each line that names a file, before it is made a TCheckItem for item(): a sink that
        // keeps little of each line takes it here, and a long list then costs no allocation a
        // line.
        virtual void itemView(const TCheckItemView& view);

    protected:
        ~TSink() = default;
    };

    // Relative names resolve against folder; empty: they stay relative, that is, relative to the
    // working folder, as md5sum takes them. The lines' algorithms are decided as algorithm says.
    TCheckFileParser(std::string folder, TSink& sink,
                     TCheckSpacing spacing = TCheckSpacing::Undecided,
                     TLineAlgorithm algorithm = {});
    ~TCheckFileParser();
    TCheckFileParser(const TCheckFileParser&) = delete;
    TCheckFileParser& operator=(const TCheckFileParser&) = delete;

    void feed(std::string_view piece);
    // The last line, when the file does not end with a line break.
    void finish();
    TCheckSpacing spacing() const;

    struct TState;

private:
    std::unique_ptr<TState> state_;
};

struct TCheckFileReading {
    // Relative names resolve against this folder; unset: the check file's own folder, so that a
    // list keeps working wherever it was moved with its files.
    std::optional<std::string> folder;
    // Read only a regular file, so that a FIFO or a device picked by mistake is refused without
    // waiting for it. Off: whatever the path gives is read, as a command-line tool reads it.
    bool regularOnly = true;
};

// Lines without a tag take the algorithm the check file's name implies (CheckFileKindOf), else
// the one their digest's length tells. A file whose name is that of an algorithm this program
// does not check yet is refused unread (UnsupportedAlgorithm), never read by its digests' lengths.
TCheckFile ReadCheckFile(const std::string& checkFilePath, const TCheckFileReading& reading = {});

// The parsing alone, over a check file's bytes. Relative names resolve against folder (empty:
// left relative). Where a name could mean more than one path (a backslash that may be a
// separator, GBK bytes that may be the file system's own), the one that exists is taken.
TCheckFile ParseCheckFile(std::string_view bytes, const std::string& folder,
                          const TLineAlgorithm& algorithm = {});
