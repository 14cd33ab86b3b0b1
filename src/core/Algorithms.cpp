#include "Algorithms.h"

#include <algorithm>
#include <cctype>

#include "CheckFileNames.h"
#include "CheckNames.h"

namespace {

constexpr const char* Md5Names[] = {CHECKMD5_CHECK_FILE_NAMES_MD5};
constexpr const char* Sha1Names[] = {CHECKMD5_CHECK_FILE_NAMES_SHA1};
constexpr const char* Sha256Names[] = {CHECKMD5_CHECK_FILE_NAMES_SHA256};
constexpr const char* Sha512Names[] = {CHECKMD5_CHECK_FILE_NAMES_SHA512};
constexpr const char* TaggedNames[] = {CHECKMD5_CHECK_FILE_NAMES_TAGGED};

// A name (a check file's, or a tag where a trailing "*" stands for any end) and the algorithm it
// names, of those the program does not check yet.
struct TUnsupportedName {
    std::string_view name;
    std::string_view algorithm;
};

constexpr TUnsupportedName UnsupportedFileNames[] = {CHECKMD5_UNSUPPORTED_CHECK_FILE_NAMES};

// As b2sum, b3sum, xxhsum and cksum write their tags with --tag, and OpenSSL its own.
constexpr TUnsupportedName UnsupportedTags[] = {
    {"BLAKE2b", "BLAKE2"},   {"BLAKE2b-*", "BLAKE2"}, {"BLAKE2B-*", "BLAKE2"},
    {"BLAKE2s-*", "BLAKE2"}, {"BLAKE2S-*", "BLAKE2"}, {"BLAKE3", "BLAKE3"},
    {"SHA224", "SHA-224"},   {"SHA2-224", "SHA-224"}, {"SHA384", "SHA-384"},
    {"SHA2-384", "SHA-384"}, {"SHA3-*", "SHA-3"},     {"SM3", "SM3"},
    {"XXH32", "XXH32"},      {"XXH64", "XXH64"},      {"XXH3", "XXH3"},
    {"XXH128", "XXH128"},
};

constexpr TAlgorithmFacts Table[] = {
    {TAlgorithm::Md5, "MD5", "MD5", "md5sum", "md5", 32, Md5Names},
    {TAlgorithm::Sha1, "SHA-1", "SHA1", "sha1sum", "sha1", 40, Sha1Names},
    {TAlgorithm::Sha256, "SHA-256", "SHA256", "sha256sum", "sha256", 64, Sha256Names},
    {TAlgorithm::Sha512, "SHA-512", "SHA512", "sha512sum", "sha512", 128, Sha512Names},
};

// FactsOf looks an algorithm up by its place, and the digests' lengths are the engines' own.
constexpr bool TableFollowsTheEngines() {
    for (std::size_t i = 0; i < std::size(Table); ++i) {
        if (std::size_t(Table[i].algorithm) != i ||
            Table[i].hexDigits != 2 * DigestSize(Table[i].algorithm)) {
            return false;
        }
    }
    return true;
}
static_assert(std::size(Table) == AlgorithmCount && TableFollowsTheEngines());

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool NameMatches(std::string_view pattern, std::string_view name) {
    if (!pattern.starts_with('*')) return SameIgnoringCase(pattern, name);
    pattern.remove_prefix(1);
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
        if (facts.tag == tag) return facts.algorithm;
    }
    return std::nullopt;
}

std::optional<TAlgorithm> AlgorithmOfCksumName(std::string_view name) {
    for (const TAlgorithmFacts& facts : Table) {
        if (facts.cksumName == name) return facts.algorithm;
    }
    return std::nullopt;
}

std::optional<TAlgorithm> AlgorithmOfHexDigits(std::size_t hexDigits) {
    for (const TAlgorithmFacts& facts : Table) {
        if (facts.hexDigits == hexDigits) return facts.algorithm;
    }
    return std::nullopt;
}

std::span<const char* const> TaggedCheckFileNames() { return TaggedNames; }

std::string_view UnsupportedAlgorithmOfTag(std::string_view tag) {
    for (const TUnsupportedName& known : UnsupportedTags) {
        // Tags are taken as the tools write them, in capitals; a trailing "*" for a length.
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
    for (const TAlgorithmFacts& facts : Table) {
        if (AnyMatches(facts.fileNames, name)) return {true, facts.algorithm, {}};
    }
    for (const TUnsupportedName& known : UnsupportedFileNames) {
        if (NameMatches(known.name, name)) return {true, std::nullopt, known.algorithm};
    }
    return {AnyMatches(TaggedNames, name), std::nullopt, {}};
}
