// One line of a check file and what it means: md5sum's lines ("digest  name", "digest *name", a
// leading backslash for escaped names), the tagged BSD and OpenSSL lines ("MD5 (name) = digest",
// "MD5(name)= digest"), BSD's reversed lines ("digest name") and this program's own results
// files ("digest --- path"). Which form a line has, which digest it carries and what is wrong
// with it are decided here and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "md5.h"

enum class TCheckProblemKind : std::uint8_t {
    UnknownLine,               // no form of check line at all
    NoName,                    // a digest and nothing after it
    BadEscape,                 // an escaped name with an escape other than \\, \n and \r
    NulInName,                 // a name no file system can hold
    BadDigest,                 // an MD5 line whose digest is not 32 hexadecimal digits
    OtherDigest,               // the digest of another algorithm (SHA-1, SHA-256, ...)
    ResultsLineWithoutDigest,  // a results-file line for a file that had no digest
};

// How the untagged lines separate digest and name: md5sum's "digest  name" (or "digest *name")
// or BSD's reversed "digest name". The first such line decides for every line after it, as
// md5sum decides, and md5sum keeps that decision from one check file to the next.
enum class TCheckSpacing : std::uint8_t { Undecided, Md5sum, Reversed };

// One line's meaning: a name with its digest, a problem, or nothing (blank, comment).
struct TCheckLine {
    enum TKind : std::uint8_t { Nothing, Problem, Item } kind = Nothing;
    TCheckProblemKind problem = TCheckProblemKind::UnknownLine;
    std::size_t hexDigits = 0;  // with OtherDigest
    std::string name;           // unescaped
    TDigest digest{};
};

// The text of one line, without its line feed (a carriage return before it is allowed). The
// spacing is what the lines before decided; an untagged line that decides it sets it.
TCheckLine ParseCheckLine(std::string_view text, TCheckSpacing& spacingSoFar);

// 32 hexadecimal digits in either case, and nothing else, as a digest.
std::optional<TDigest> DigestFromHexText(std::string_view text);
