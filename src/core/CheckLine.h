// One line of a check file and what it means: md5sum's lines ("digest  name", "digest *name", a
// leading backslash for escaped names), the tagged BSD and OpenSSL lines ("MD5 (name) = digest",
// "MD5(name)= digest"), BSD's reversed lines ("digest name") and this program's own results
// files ("digest --- path"), and .sfv files ("name DIGEST"), for every algorithm. Which form a line
// has, which algorithm and digest it carries and what is wrong with it are decided here and nowhere
// else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Algorithms.h"

enum class TCheckProblemKind : std::uint8_t {
    UnknownLine,  // no form of check line at all
    NoName,       // a digest and nothing after it
    BadEscape,    // an escaped name with an escape other than \\, \n and \r
    NulInName,    // a name no file system can hold
    BadDigest,    // a digest of another length than its algorithm's (or than any algorithm's)
    OtherDigest,  // the digest of another algorithm than the line's (SHA-224's in a SHA-256 list)
    OtherAlgorithm,  // a line of another algorithm than the only one asked for
    // A line whose tag names an algorithm this program does not check ("XXH32 (name) = ");
    // unsupported names it.
    UnsupportedAlgorithm,
    ResultsLineWithoutDigest,  // a results-file line for a file that had no digest
    // A line of an OpenPGP signature around the list, as Fedora signs its CHECKSUM files: the
    // tools count it among the lines they do not take; a window need not list it.
    SignatureLine,
};

// How the untagged lines separate digest and name: md5sum's "digest  name" (or "digest *name")
// or BSD's reversed "digest name". The first such line decides for every line after it, as
// md5sum decides, and md5sum keeps that decision from one check file to the next.
enum class TCheckSpacing : std::uint8_t { Undecided, Md5sum, Reversed };

// What decides a line's algorithm: its tag; else the one algorithm asked for (cksum's -a); else
// the algorithm the check file's name implies; else the length of its digest, as cksum -c takes
// it. A digest whose length contradicts its tag, the algorithm asked for or the file's name makes
// the line unusable, as the tools have it.
struct TLineAlgorithm {
    std::optional<TAlgorithm> only;   // lines of any other algorithm are unusable
    std::optional<TAlgorithm> named;  // by the check file's name
};

// One line's meaning: a name with its digest, a problem, or nothing (blank, comment).
struct TCheckLine {
    enum TKind : std::uint8_t { Nothing, Problem, Item } kind = Nothing;
    TCheckProblemKind problem = TCheckProblemKind::UnknownLine;
    std::size_t hexDigits = 0;  // with OtherDigest and BadDigest
    // The line's algorithm, with a problem too where its tag, the algorithm asked for or the
    // file's name tells it.
    std::optional<TAlgorithm> algorithm;
    std::string_view unsupported;  // with UnsupportedAlgorithm: "BLAKE2"
    TAnyDigest digest{};
    // The name, unescaped: the line's own bytes where it was not escaped, so that a line costs
    // no copy of its name.
    std::string_view name() const { return escaped ? std::string_view(unescaped) : inText; }

    std::string_view inText;  // into the text parsed
    std::string unescaped;
    bool escaped = false;
};

// The text of one line, without its line feed (a carriage return before it is allowed). The
// spacing is what the lines before decided; an untagged line that decides it sets it.
TCheckLine ParseCheckLine(std::string_view text, TCheckSpacing& spacingSoFar,
                          const TLineAlgorithm& algorithm = {});

// Hexadecimal digits in either case, and nothing else, as a digest of the algorithm the reference
// tools take that length for (AlgorithmOfHexDigits), marked byLength where others share it.
std::optional<TAnyDigest> DigestFromHexText(std::string_view text);
