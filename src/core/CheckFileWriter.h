// Writing check files: the entries' digests in the form of their algorithm's tool (md5sum,
// sha256sum, ...), or tagged when they are of several, so that the tools (and this program) can
// check the files later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Entries.h"

// md5sum's escape for a name on a line of its own: \\ for a backslash, \n for a newline, \r
// for a carriage return. A line that carries an escaped name starts with a backslash.
std::string EscapedName(std::string_view name);

// How a check line is written, as md5sum, sha256sum, ... write them.
struct TLineForm {
    bool tagged = false;  // "MD5 (name) = digest", as with --tag; else "digest  name"
    bool binary = false;  // untagged: "digest *name", as with -b
    enum TEnd : std::uint8_t {
        Lf,
        CrLf,  // where a list written so is added to
        Nul,   // as with -z: the name as it is, never escaped
    } end = Lf;
};

// Appends one line: the name escaped (and the line marked with a leading backslash) where it holds
// a backslash, a newline or a carriage return, except with Nul.
void AppendCheckLine(std::string& text, const TAnyDigest& digest, std::string_view name,
                     const TLineForm& form = {});

// The algorithms of the digests a check file over the entries holds, in the table's order.
std::vector<TAlgorithm> CheckFileAlgorithms(const std::vector<TEntry>& entries);

// A check file over the entries. Digests of one algorithm are written as its tool writes them,
// "digest  name" (MD5's exactly as md5sum writes them); digests of several, each line tagged with
// its algorithm, "SHA256 (name) = digest", as the tools write them with --tag, so that one file
// holds them all and cksum -c checks it. LF, UTF-8 without byte order mark, names with a
// backslash, a newline or a carriage return escaped as the tools escape them. Names are relative
// to checkFileFolder when the file lies below it, absolute otherwise.
// Each entry is written with its expected digest where it has one, else with the digest it was
// found to have; leftOut counts the entries with neither, which are not written, and mismatched
// (where given) the entries whose file did not match the expected digest written for it. A
// listed file that moved (TSession::findMoves) is written once, under its new name; one that is
// missing keeps its line, as the command line's update keeps it.
std::string CheckFileBytes(const std::vector<TEntry>& entries, const std::string& checkFileFolder,
                           std::size_t& leftOut, std::size_t* mismatched = nullptr);
