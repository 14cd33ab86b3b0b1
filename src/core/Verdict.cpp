/*
 * Turns what is known of an entry into one verdict, tallies verdicts over a list, and reads a
 * digest out of pasted text. The verdict is worked out afresh from the entry's fields at each call
 * and stored nowhere, so the counts follow the entries as they stand. Pasted text is trimmed, then
 * tried as bare hexadecimal and last as a check file line; the first reading that fits wins.
 */
#include "Verdict.h"

#include <algorithm>
#include <cctype>

#include "CheckFile.h"

// The order of the tests decides: a move is settled before the outcome is looked at, or a listed
// file that has moved would count as unreadable. An unlisted entry that has an expected digest is
// judged like a listed one.
TVerdict VerdictOf(const TEntry& entry) {
    if (entry.unlisted && !entry.expected) {
        return entry.movedFrom.empty() ? TVerdict::New : TVerdict::MovedHere;
    }
    if (!entry.movedTo.empty()) return TVerdict::Moved;
    if (!entry.expected) return TVerdict::Unchecked;
    switch (entry.result.outcome) {
        case TOutcome::Pending: return TVerdict::Unchecked;
        case TOutcome::Digested:
            // A digest of another algorithm says nothing of the file: it waits for a run that
            // digests the file with the expected digest's algorithm. Unless the expected digest's
            // algorithm was only taken from its length, and the file gave its bytes with another
            // of that length (OtherAlgorithms.h).
            if (entry.result.digest.algorithm != entry.expected->algorithm) {
                // Differing bytes give Unchecked here, not Mismatched: the file may still match by
                // the algorithm the digest names.
                return entry.expected->byLength &&
                               entry.result.digest.size() == entry.expected->size() &&
                               entry.result.digest.bytes == entry.expected->bytes
                           ? TVerdict::Matched
                           : TVerdict::Unchecked;
            }
            return entry.result.digest == *entry.expected ? TVerdict::Matched
                                                          : TVerdict::Mismatched;
        default: return TVerdict::Unreadable;
    }
}

TVerdictCounts CountVerdicts(const std::vector<TEntry>& entries) {
    TVerdictCounts counts;
    for (const TEntry& entry : entries) {
        switch (VerdictOf(entry)) {
            case TVerdict::Unchecked:
            case TVerdict::MovedHere: break;
            case TVerdict::New: ++counts.added; break;
            case TVerdict::Moved: ++counts.moved; break;
            case TVerdict::Matched: ++counts.matched; break;
            case TVerdict::Mismatched: ++counts.mismatched; break;
            case TVerdict::Unreadable: ++counts.unreadable; break;
        }
    }
    return counts;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The result is a view into the caller's text, and empty when that is all white space.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool IsHex(std::string_view text) {
    // The cast matters: isxdigit is undefined for a negative char, which a UTF-8 byte may be.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

std::optional<TAnyDigest> SingleCheckLineDigest(std::string_view line) {
    const TCheckFile parsed = ParseCheckFile(line, {});
    // Text that parses to no item, or to several, gives no single digest to choose.
    if (parsed.items.size() != 1) return std::nullopt;
    return parsed.items.front().expected;
}

}  // namespace

TPastedDigest DigestFromPastedText(std::string_view text) {
    TPastedDigest pasted;
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty()) {
        pasted.problem = TPasteProblem::NoText;
    } else if ((pasted.digest = DigestFromHexText(trimmed))) {
    } else if (IsHex(trimmed)) {
        // 39 digits, say a SHA-1 copied one short, end here with hexDigits 39.
        pasted.problem = TPasteProblem::OtherHex;
        pasted.hexDigits = trimmed.size();
    } else if (trimmed.find('\n') == std::string_view::npos &&
               (pasted.digest = SingleCheckLineDigest(trimmed))) {
    } else {
        pasted.problem = TPasteProblem::NoDigest;
        // One byte more than is shown, which tells whether there was more.
        pasted.start = trimmed.substr(0, 41);
    }
    return pasted;
}
