// The algorithms the program digests with, one row each, and what every layer needs to know of
// each: how people write its name, the tag of BSD's lines ("SHA256 (name) = digest"), the tool
// that writes and checks its lists, the name -a takes for it (cksum's where cksum has one), the
// length of its digest, the names of the check files whose untagged lines are of it, and where
// the window's menu offers it. The check-file names come from cmake/CheckFileNames.cmake, which
// the packages read too; the engine's side of the row (start, feed, finish) is in any_digest.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "any_digest.h"

inline constexpr std::size_t AlgorithmCount = EngineCount;

// Where the window's "calculate with" menu shows an algorithm.
enum class TMenuPlace : std::uint8_t {
    Common,  // in the menu itself
    More,    // in its submenu
    None,    // a digest length of another row's algorithm (BLAKE2b-256): read, never offered
};

// How its tool writes its lists.
enum class TListForm : std::uint8_t {
    Md5sum,  // "digest  name", tagged with --tag
    Tagged,  // "XXH3 (name) = digest" always, as xxhsum -H3 writes it
    Sfv,     // "name DIGEST" in capitals, ';' comments, as rhash --sfv writes it
};

struct TAlgorithmFacts {
    TAlgorithm algorithm;
    std::string_view name;       // as people write it: "SHA-256"
    std::string_view tag;        // of BSD's and OpenSSL's lines: "SHA256"
    std::string_view otherTag;   // the same algorithm as OpenSSL 3 tags it: "SHA2-256"
    std::string_view tool;       // the tool whose twin the command line is for it: "sha256sum"
    std::string_view cksumName;  // what -a calls it, cksum's name where cksum has it: "sha256"
    std::size_t hexDigits;       // of its digest as text
    // Check files named so hold its digests: "*.sha256", "SHA256SUMS", "sha256sum.txt", ...
    std::span<const char* const> fileNames;
    // The row whose digest lengths this one is among (BLAKE2b-256's is BLAKE2b): a check file
    // named for the family takes, for an untagged line, the member its digest's length tells.
    TAlgorithm family;
    TMenuPlace menu;
    // With -a and this algorithm, -l takes the digest lengths of the family, as b2sum's does.
    bool lengths = false;
    TListForm lines = TListForm::Md5sum;
};

// MD5 first, the program's default, then in the order of TAlgorithm.
std::span<const TAlgorithmFacts> Algorithms();
const TAlgorithmFacts& FactsOf(TAlgorithm algorithm);

// Tags are taken as the tools write them, in capitals.
std::optional<TAlgorithm> AlgorithmOfTag(std::string_view tag);
std::optional<TAlgorithm> AlgorithmOfCksumName(std::string_view name);
// What the reference tools take a digest of that length for where nothing else tells: 32 ->
// MD5, 40 -> SHA-1, 64 -> SHA-256, 128 -> SHA-512, and the one algorithm of any other length
// (16 -> XXH64, as xxhsum takes it, 8 -> CRC32, 56 -> SHA-224, 96 -> SHA-384).
std::optional<TAlgorithm> AlgorithmOfHexDigits(std::size_t hexDigits);
// The others of the same length, which a file whose digest was taken by its length alone is
// tried with before it is called changed ("d41d…  name" may be an XXH128 list's line).
std::vector<TAlgorithm> OthersOfLength(TAlgorithm algorithm);
// The extension of the check files of the algorithm's family: "md5", "b2" for BLAKE2b-256.
std::string_view ExtensionOf(TAlgorithm algorithm);
// The member of the algorithm's family whose digests have that length.
std::optional<TAlgorithm> FamilyMemberOfHexDigits(TAlgorithm family, std::size_t hexDigits);

// Check files whose every line names its algorithm in a tag, as Fedora's CHECKSUM does.
std::span<const char* const> TaggedCheckFileNames();

// The algorithm a line's tag names where it is one the program does not check, by the name
// people read ("BLAKE2" for "BLAKE2s-256"); empty for any other tag.
std::string_view UnsupportedAlgorithmOfTag(std::string_view tag);

// What a check file's name says of it: whether it is one, and of which algorithm (or family) its
// untagged lines are (none where each line's tag or length tells), or which algorithm the
// program does not check it is of ("XXH32" for "a.xxh32"; from cmake/CheckFileNames.cmake).
struct TCheckFileKind {
    bool checkFile = false;
    std::optional<TAlgorithm> algorithm;
    std::string_view unsupported;
};
// The path's last part against the names above: "*" stands for any start, case is ignored.
TCheckFileKind CheckFileKindOf(const std::string& path);
