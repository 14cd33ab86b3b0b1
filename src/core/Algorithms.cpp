/*
 * Maps algorithms to their names, tags, digest lengths and check-file names, and back again,
 * through searches of one constant table. The table's order carries meaning: FactsOf indexes it by
 * the enum's value, and the searches by length or file name return the first row that fits. Rows
 * also point to a family row, from which the extension is taken and within which a digest's length
 * picks the member. Compile-time checks hold the table to these rules, so a misplaced row stops
 * the build. The data is constant, so the lookups need no set-up and no order of calls.
 */
#include "Algorithms.h"

#include <algorithm>
#include <cctype>

#include "CheckFileNames.h"
#include "CheckNames.h"

namespace {

// The order within a list matters at its front: ExtensionOf reads the first entry of a family's
// own row, which must therefore begin with "*.".
constexpr const char* Md5Names[] = {CHECKMD5_CHECK_FILE_NAMES_MD5};
constexpr const char* Sha1Names[] = {CHECKMD5_CHECK_FILE_NAMES_SHA1};
constexpr const char* Sha256Names[] = {CHECKMD5_CHECK_FILE_NAMES_SHA256};
constexpr const char* Sha512Names[] = {CHECKMD5_CHECK_FILE_NAMES_SHA512};
constexpr const char* Blake3Names[] = {CHECKMD5_CHECK_FILE_NAMES_BLAKE3};
constexpr const char* Crc32Names[] = {CHECKMD5_CHECK_FILE_NAMES_CRC32};
constexpr const char* Sha224Names[] = {CHECKMD5_CHECK_FILE_NAMES_SHA224};
constexpr const char* Sha384Names[] = {CHECKMD5_CHECK_FILE_NAMES_SHA384};
constexpr const char* Sha3_256Names[] = {CHECKMD5_CHECK_FILE_NAMES_SHA3_256};
// The front of this list gives no extension, since the SHA3-512 row names SHA3-256 as its family
// and ExtensionOf reads that row's list instead.
constexpr const char* Sha3_512Names[] = {CHECKMD5_CHECK_FILE_NAMES_SHA3_512};
constexpr const char* Sm3Names[] = {CHECKMD5_CHECK_FILE_NAMES_SM3};
constexpr const char* Blake2bNames[] = {CHECKMD5_CHECK_FILE_NAMES_BLAKE2B};
constexpr const char* Xxh64Names[] = {CHECKMD5_CHECK_FILE_NAMES_XXH64};
constexpr const char* Xxh3Names[] = {CHECKMD5_CHECK_FILE_NAMES_XXH3};
constexpr const char* Xxh128Names[] = {CHECKMD5_CHECK_FILE_NAMES_XXH128};
constexpr const char* TaggedNames[] = {CHECKMD5_CHECK_FILE_NAMES_TAGGED};

// A name (a check file's, or a tag where a trailing "*" stands for any end) and the algorithm it
// names, of those the program does not check yet.
struct TUnsupportedName {
    std::string_view name;
    std::string_view algorithm;
};

constexpr TUnsupportedName UnsupportedFileNames[] = {CHECKMD5_UNSUPPORTED_CHECK_FILE_NAMES};

// Tags of algorithms the program does not check, as their tools write them.
constexpr TUnsupportedName UnsupportedTags[] = {
    {"BLAKE2s-*", "BLAKE2s"}, {"BLAKE2S-*", "BLAKE2s"}, {"SHA3-224", "SHA3-224"},
    {"SHA3-384", "SHA3-384"}, {"XXH32", "XXH32"},
};

using enum TAlgorithm;
using enum TMenuPlace;
// For the shorter BLAKE2b rows: no file name leads to them directly. They are reached by tag, or
// from the BLAKE2b family by the digest's length.
constexpr std::span<const char* const> NoNames;

// One row per algorithm, in TAlgorithm's order: MD5 first, the program's default.
constexpr TAlgorithmFacts Table[] = {
    {Md5, "MD5", "MD5", "", "md5sum", "md5", 32, Md5Names, Md5, Common},
    {Sha1, "SHA-1", "SHA1", "", "sha1sum", "sha1", 40, Sha1Names, Sha1, Common},
    {Sha256, "SHA-256", "SHA256", "SHA2-256", "sha256sum", "sha256", 64, Sha256Names, Sha256,
     Common},
    {Sha512, "SHA-512", "SHA512", "SHA2-512", "sha512sum", "sha512", 128, Sha512Names, Sha512,
     Common},
    {Blake3, "BLAKE3", "BLAKE3", "", "b3sum", "blake3", 64, Blake3Names, Blake3, Common},
    {Crc32, "CRC32", "CRC32", "", "rhash --sfv", "crc32", 8, Crc32Names, Crc32, Common, false,
     TListForm::Sfv},
    {Sha224, "SHA-224", "SHA224", "SHA2-224", "sha224sum", "sha224", 56, Sha224Names, Sha224, More},
    {Sha384, "SHA-384", "SHA384", "SHA2-384", "sha384sum", "sha384", 96, Sha384Names, Sha384, More},
    {Sha3_256, "SHA3-256", "SHA3-256", "", "rhash --sha3-256", "sha3-256", 64, Sha3_256Names,
     Sha3_256, More},
    {Sha3_512, "SHA3-512", "SHA3-512", "", "rhash --sha3-512", "sha3-512", 128, Sha3_512Names,
     Sha3_256, More},
    {Sm3, "SM3", "SM3", "", "cksum -a sm3", "sm3", 64, Sm3Names, Sm3, More},
    {Blake2b, "BLAKE2b", "BLAKE2b", "BLAKE2B-512", "b2sum", "blake2b", 128, Blake2bNames, Blake2b,
     More, true},
    {Blake2b384, "BLAKE2b-384", "BLAKE2b-384", "BLAKE2B-384", "b2sum -l 384", "", 96, NoNames,
     Blake2b, None},
    {Blake2b256, "BLAKE2b-256", "BLAKE2b-256", "BLAKE2B-256", "b2sum -l 256", "", 64, NoNames,
     Blake2b, None},
    {Blake2b224, "BLAKE2b-224", "BLAKE2b-224", "BLAKE2B-224", "b2sum -l 224", "", 56, NoNames,
     Blake2b, None},
    {Blake2b160, "BLAKE2b-160", "BLAKE2b-160", "BLAKE2B-160", "b2sum -l 160", "", 40, NoNames,
     Blake2b, None},
    {Xxh64, "XXH64", "XXH64", "", "xxhsum", "xxh64", 16, Xxh64Names, Xxh64, More},
    {Xxh3, "XXH3", "XXH3", "", "xxhsum -H3", "xxh3", 16, Xxh3Names, Xxh3, More, false,
     TListForm::Tagged},
    {Xxh128, "XXH128", "XXH128", "", "xxhsum -H2", "xxh128", 32, Xxh128Names, Xxh128, More},
};

// FactsOf looks an algorithm up by its place, and the digests' lengths are the engines' own.
constexpr bool TableFollowsTheEngines() {
    for (std::size_t i = 0; i < std::size(Table); ++i) {
        // Two hex digits stand for each byte, so MD5's 16-byte digest needs 32 in its row.
        if (std::size_t(Table[i].algorithm) != i ||
            Table[i].hexDigits != 2 * DigestSize(Table[i].algorithm)) {
            return false;
        }
    }
    return true;
}
// The count is checked as well as the order, because an algorithm without a row would make FactsOf
// read past the table's end.
static_assert(std::size(Table) == AlgorithmCount && TableFollowsTheEngines());

// Each family's first check-file name is its extension, the one the window saves with.
constexpr bool FamiliesHaveExtensions() {
    for (const TAlgorithmFacts& facts : Table) {
        // Looked up through the family, so that rows with no names of their own, such as
        // BLAKE2b-256, pass on BLAKE2b's list.
        const auto names = Table[std::size_t(facts.family)].fileNames;
        if (names.empty() || !std::string_view(names.front()).starts_with("*.")) return false;
    }
    return true;
}
static_assert(FamiliesHaveExtensions());

// Where several rows share a length, the earlier one wins: 16 gives XXH64 because its row stands
// before XXH3's. Moving rows can thus change what an untagged digest is taken for.
constexpr std::optional<TAlgorithm> FirstOfLength(std::size_t hexDigits) {
    for (const TAlgorithmFacts& facts : Table) {
        if (facts.hexDigits == hexDigits) return facts.algorithm;
    }
    return std::nullopt;
}
// The first row of a length is what md5sum, sha1sum, sha256sum and sha512sum (and cksum -c)
// take that length for.
static_assert(FirstOfLength(32) == Md5 && FirstOfLength(40) == Sha1 &&
              FirstOfLength(64) == Sha256 && FirstOfLength(128) == Sha512);

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal is given no end for b and would read past
    // it. The casts keep bytes above 0x7F from reaching tolower as negative values, for which its
    // behaviour is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool NameMatches(std::string_view pattern, std::string_view name) {
    if (!pattern.starts_with('*')) return SameIgnoringCase(pattern, name);
    pattern.remove_prefix(1);
    // Strictly longer, so the star stands for at least one character: "*.md5" takes "a.md5" but
    // not a file named just ".md5".
    return name.size() > pattern.size() &&
           SameIgnoringCase(pattern, name.substr(name.size() - pattern.size()));
}

bool AnyMatches(std::span<const char* const> patterns, std::string_view name) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const char* pattern) { return NameMatches(pattern, name); });
}

}  // namespace

std::span<const TAlgorithmFacts> Algorithms() { return Table; }

const TAlgorithmFacts& FactsOf(TAlgorithm algorithm) { return Table[std::size_t(algorithm)]; }

std::optional<TAlgorithm> AlgorithmOfTag(std::string_view tag) {
    for (const TAlgorithmFacts& facts : Table) {
        // Without the check for an empty otherTag, an empty tag would match the MD5 row, which has
        // none. Case counts here, unlike in file names.
        if (facts.tag == tag || (!facts.otherTag.empty() && facts.otherTag == tag))
            return facts.algorithm;
    }
    return std::nullopt;
}

std::optional<TAlgorithm> AlgorithmOfCksumName(std::string_view name) {
    for (const TAlgorithmFacts& facts : Table) {
        // The shorter BLAKE2b rows have an empty cksumName; skipping them keeps an empty name from
        // being taken for BLAKE2b-384.
        if (!facts.cksumName.empty() && facts.cksumName == name) return facts.algorithm;
    }
    return std::nullopt;
}

std::optional<TAlgorithm> AlgorithmOfHexDigits(std::size_t hexDigits) {
    return FirstOfLength(hexDigits);
}

// In table order and without the algorithm itself: MD5 gives XXH128 alone, while SHA-256 gives
// BLAKE3, SHA3-256, SM3 and BLAKE2b-256.
std::vector<TAlgorithm> OthersOfLength(TAlgorithm algorithm) {
    std::vector<TAlgorithm> others;
    for (const TAlgorithmFacts& facts : Table) {
        if (facts.algorithm != algorithm && facts.hexDigits == FactsOf(algorithm).hexDigits)
            others.push_back(facts.algorithm);
    }
    return others;
}

std::string_view ExtensionOf(TAlgorithm algorithm) {
    // Goes through the family because a member's own list may be empty, and front() of an empty
    // span is undefined. FamiliesHaveExtensions guarantees that the family's list has a first
    // entry.
    const std::string_view first = FactsOf(FactsOf(algorithm).family).fileNames.front();
    return first.substr(first.find('.') + 1);
}

std::optional<TAlgorithm> FamilyMemberOfHexDigits(TAlgorithm family, std::size_t hexDigits) {
    for (const TAlgorithmFacts& facts : Table) {
        // Any member may stand for its family, as its row is resolved to the family first. BLAKE2b
        // with 64 digits gives BLAKE2b-256, SHA3-256 with 128 gives SHA3-512, and a length no
        // member has gives nullopt.
        if (facts.family == FactsOf(family).family && facts.hexDigits == hexDigits)
            return facts.algorithm;
    }
    return std::nullopt;
}

std::span<const char* const> TaggedCheckFileNames() { return TaggedNames; }

std::string_view UnsupportedAlgorithmOfTag(std::string_view tag) {
    for (const TUnsupportedName& known : UnsupportedTags) {
        // Tags are taken as the tools write them; a trailing "*" for a length.
        if (known.name.ends_with('*')
                ? tag.size() >= known.name.size() &&
                      tag.starts_with(known.name.substr(0, known.name.size() - 1))
                : tag == known.name) {
            return known.algorithm;
        }
    }
    return {};
}

TCheckFileKind CheckFileKindOf(const std::string& path) {
    const std::size_t separator = LastSeparator(path);
    const std::string_view name = separator == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(separator + 1);
    // Supported names are tried before unsupported ones and tagged ones last, so a name that fits
    // several lists is settled by the first. The unsupported name returned is a view of constant
    // data and does not depend on path.
    for (const TAlgorithmFacts& facts : Table) {
        if (AnyMatches(facts.fileNames, name)) return {true, facts.algorithm, {}};
    }
    for (const TUnsupportedName& known : UnsupportedFileNames) {
        if (NameMatches(known.name, name)) return {true, std::nullopt, known.algorithm};
    }
    // A tagged list counts as a check file but names no algorithm; a name that fits nothing gives
    // false with the other fields empty.
    return {AnyMatches(TaggedNames, name), std::nullopt, {}};
}
