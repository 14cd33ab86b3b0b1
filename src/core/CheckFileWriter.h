// Writing check files: the entries' digests in the form of their algorithm's tool (md5sum,
// sha256sum, ...), or tagged when they are of several, so that the tools (and this program) can
// check the files later.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Entries.h"

// md5sum's escape for a name on a line of its own: \\ for a backslash, \n for a newline, \r
// for a carriage return. A line that carries an escaped name starts with a backslash.
std::string EscapedName(std::string_view name);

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
// (where given) the entries whose file did not match the expected digest written for it.
std::string CheckFileBytes(const std::vector<TEntry>& entries, const std::string& checkFileFolder,
                           std::size_t& leftOut, std::size_t* mismatched = nullptr);
