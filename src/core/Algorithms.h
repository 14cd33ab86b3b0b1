// The algorithms the program digests with, and what every layer needs to know of each: how
// people write its name, the tag of BSD's lines ("SHA256 (name) = digest"), the coreutils tool
// that writes and checks its lists, cksum's name for it, the length of its digest, and the names
// of the check files whose untagged lines are of it. The check-file names come from
// cmake/CheckFileNames.cmake, which the packages read too.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "any_digest.h"

inline constexpr std::size_t AlgorithmCount = 4;

struct TAlgorithmFacts {
    TAlgorithm algorithm;
    std::string_view name;       // as people write it: "SHA-256"
    std::string_view tag;        // of BSD's and OpenSSL's lines: "SHA256"
    std::string_view tool;       // coreutils' tool for it: "sha256sum"
    std::string_view cksumName;  // what cksum -a calls it: "sha256"
    std::size_t hexDigits;       // of its digest as text
    // Check files named so hold its digests: "*.sha256", "SHA256SUMS", "sha256sum.txt", ...
    std::span<const char* const> fileNames;
};

// MD5 first, the program's default, then in the order of TAlgorithm.
std::span<const TAlgorithmFacts> Algorithms();
const TAlgorithmFacts& FactsOf(TAlgorithm algorithm);

// Tags are taken as the tools write them, in capitals.
std::optional<TAlgorithm> AlgorithmOfTag(std::string_view tag);
std::optional<TAlgorithm> AlgorithmOfCksumName(std::string_view name);
// 32 -> MD5, 40 -> SHA-1, 64 -> SHA-256, 128 -> SHA-512.
std::optional<TAlgorithm> AlgorithmOfHexDigits(std::size_t hexDigits);

// Check files whose every line names its algorithm in a tag, as Fedora's CHECKSUM does.
std::span<const char* const> TaggedCheckFileNames();

// The algorithm a line's tag names where it is one the program does not check yet, by the name
// people read ("BLAKE2" for "BLAKE2b" and "BLAKE2b-256"); empty for any other tag.
std::string_view UnsupportedAlgorithmOfTag(std::string_view tag);

// What a check file's name says of it: whether it is one, and of which algorithm its untagged
// lines are (none where each line's tag or length tells), or which algorithm the program does
// not check yet it is of ("BLAKE2" for "b2sums.txt"; from cmake/CheckFileNames.cmake).
struct TCheckFileKind {
    bool checkFile = false;
    std::optional<TAlgorithm> algorithm;
    std::string_view unsupported;
};
// The path's last part against the names above: "*" stands for any start, case is ignored.
TCheckFileKind CheckFileKindOf(const std::string& path);
