// What a check comes to: for each entry with an expected digest, whether its file matched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entries.h"

enum class TVerdict {
    Unchecked,  // no expected digest, or no result of its algorithm yet
    Matched,
    Mismatched,
    Unreadable,  // missing, not a regular file, or failed while read
    // Of a folder checked against its check files:
    New,        // a file none of them names (whatever its result)
    Moved,      // a listed file that is missing, and whose content an unlisted file holds
    MovedHere,  // that unlisted file
};

TVerdict VerdictOf(const TEntry& entry);

struct TVerdictCounts {
    std::size_t matched = 0;
    std::size_t mismatched = 0;
    std::size_t unreadable = 0;
    std::size_t added = 0;  // New
    std::size_t moved = 0;  // Moved (each counted once, by the listed file)

    // The listed files whose check came to a verdict.
    std::size_t checked() const { return matched + mismatched + unreadable; }
    // Whether the list came from a checked folder, which then has its own words.
    bool audited() const { return added + moved > 0; }
    bool any() const { return checked() > 0 || audited(); }
};

TVerdictCounts CountVerdicts(const std::vector<TEntry>& entries);

enum class TPasteProblem : std::uint8_t {
    None,
    NoText,    // nothing but white space
    OtherHex,  // a run of hexadecimal digits of another length (hexDigits says how many)
    NoDigest,  // text with no digest in it (start holds its beginning)
};

// A digest as people paste it: 32, 40, 64 or 128 hexadecimal digits in either case (MD5, SHA-1,
// SHA-256, SHA-512) with white space around them, or one line of a check file. Otherwise no
// digest, and problem says what the text is.
struct TPastedDigest {
    std::optional<TAnyDigest> digest;
    TPasteProblem problem = TPasteProblem::None;
    std::size_t hexDigits = 0;
    std::string start;  // the text's first 41 bytes, with NoDigest
};

TPastedDigest DigestFromPastedText(std::string_view text);
