/*
 * Turns result outcomes, check-file problems, paste problems and system error codes into text,
 * mostly by a switch that picks a catalogue entry and fills in its arguments. System error codes
 * go through ReasonText, and paths through DisplayTextOf, before they enter a message. An empty
 * string stands for nothing to say, as for a pending result or a check file that did not fail. No
 * state is kept between calls.
 */
#include "Wording.h"

#include <algorithm>
#include <vector>

#include "Algorithms.h"
#include "FileAccess.h"

namespace {

// The algorithm a digest of that many hexadecimal digits most likely belongs to; empty: none.
std::string_view AlgorithmByLength(std::size_t hexDigits) {
    // The view returned owns no characters: it refers to the name in the algorithm's facts, which
    // must outlive its use.
    if (const std::optional<TAlgorithm> algorithm = AlgorithmOfHexDigits(hexDigits)) {
        return FactsOf(*algorithm).name;
    }
    return {};
}

// The digest lengths of every algorithm, shortest first, as two arguments of a text: all but the
// last, separated as the language separates numbers, then the last ("8, 16 … 96" and "128").
struct TDigestLengths {
    std::string allButLast;
    std::string last;
};

TDigestLengths DigestLengths() {
    std::vector<std::size_t> lengths;
    for (const TAlgorithmFacts& facts : Algorithms()) lengths.push_back(facts.hexDigits);
    std::sort(lengths.begin(), lengths.end());
    // unique() drops only neighbouring repeats, so the sort has to come first. Lengths 32, 64, 40,
    // 64 end up as 32, 40, 64: the first two are joined in allButLast and "64" is last.
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    std::string allButLast;
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i) {
        if (i > 0) allButLast += Text(TTextId::NumberSeparator);
        allButLast += std::to_string(lengths[i]);
    }
    // back() needs at least one algorithm in the table; with a single length allButLast stays
    // empty.
    return {allButLast, std::to_string(lengths.back())};
}

}  // namespace

std::string ReasonText(std::uint32_t error) {
    const TTextId id = ReasonIdOf(error);
    return id == TTextId::None ? SystemErrorText(error) : Text(id);
}

std::string ResultLine(const TFileResult& result) {
    switch (result.outcome) {
        case TOutcome::Pending: return {};
        case TOutcome::Digested: return AnyDigestToText(result.digest);
        case TOutcome::Missing: return Text(TTextId::ResultMissing);
        case TOutcome::NotRegular: return Text(TTextId::ResultNotRegular);
        case TOutcome::OpenFailed:
            return Text(TTextId::ResultOpenFailed, {ReasonText(result.error)});
        case TOutcome::ReadFailed:
            return Text(TTextId::ResultReadFailed, {ReasonText(result.error)});
        case TOutcome::Changed: return Text(TTextId::ResultChanged);
    }
    return {};
}

std::string DigestRowText(const TAnyDigest& digest) {
    if (digest.algorithm == TAlgorithm::Md5) return AnyDigestToText(digest);
    return std::string(FactsOf(digest.algorithm).tag) + ' ' + AnyDigestToText(digest);
}

std::string ResultRowText(const TFileResult& result) {
    // Only a digest is worded differently here; the other outcomes go on to ResultLine, so the
    // list and the results file use the same words for them.
    if (result.outcome == TOutcome::Digested) return DigestRowText(result.digest);
    return ResultLine(result);
}

std::string FailureMessage(const TEntry& entry) {
    const TFileResult& result = entry.result;
    const std::string path = DisplayTextOf(entry.path);
    if (result.outcome == TOutcome::OpenFailed) {
        return Text(TTextId::CannotOpenFile, {path, ReasonText(result.error)});
    }
    // A file that changed gets its reason from the catalogue, and result.error is not consulted;
    // the code matters for the other outcomes that reach this point. Call this only for an entry
    // that failed.
    const std::string reason = result.outcome == TOutcome::Changed ? Text(TTextId::ResultChanged)
                                                                   : ReasonText(result.error);
    return Text(TTextId::CannotReadFile, {path, reason});
}

std::string CheckProblemText(const TCheckProblem& problem) {
    switch (problem.kind) {
        case TCheckProblemKind::UnknownLine:
        case TCheckProblemKind::OtherAlgorithm:
        case TCheckProblemKind::SignatureLine: return Text(TTextId::UnknownLine);
        case TCheckProblemKind::NoName: return Text(TTextId::NoName);
        case TCheckProblemKind::BadEscape: return Text(TTextId::BadEscape);
        case TCheckProblemKind::NulInName: return Text(TTextId::NulInName);
        case TCheckProblemKind::BadDigest: {
            // Where the algorithm is known, the message can name the one length it needs, such as
            // 64 digits for SHA256; otherwise it lists the lengths of the whole table.
            if (problem.algorithm) {
                const TAlgorithmFacts& facts = FactsOf(*problem.algorithm);
                return Text(TTextId::BadDigestNamed, {facts.name, std::to_string(facts.hexDigits)});
            }
            const TDigestLengths lengths = DigestLengths();
            return Text(TTextId::BadDigest, {lengths.allButLast, lengths.last});
        }
        case TCheckProblemKind::ResultsLineWithoutDigest:
            return Text(TTextId::ResultsLineWithoutDigest);
        case TCheckProblemKind::OtherDigest: {
            // The digit count hints at what the digest really is. An MD5 line with 64 digits names
            // both MD5 and the algorithm found for 64; if none is found, only MD5 is named.
            // Without a known algorithm the hint stands alone, with "?" when the length matches
            // nothing.
            const std::string_view looksLike = AlgorithmByLength(problem.hexDigits);
            if (!problem.algorithm) {
                return Text(TTextId::OtherDigestUnsupported, {looksLike.empty() ? "?" : looksLike});
            }
            const std::string_view name = FactsOf(*problem.algorithm).name;
            if (!looksLike.empty()) return Text(TTextId::OtherDigestNamed, {name, looksLike});
            return Text(TTextId::OtherDigest, {name});
        }
        case TCheckProblemKind::UnsupportedAlgorithm:
            return Text(TTextId::UnsupportedLine, {problem.unsupported});
    }
    return {};
}

std::string CheckFileErrorText(const std::string& path, const TCheckFile& checkFile) {
    const std::string shown = DisplayTextOf(path);
    switch (checkFile.failure) {
        case TCheckFileFailure::None: return {};
        case TCheckFileFailure::Missing: return Text(TTextId::CheckFileMissing, {shown});
        case TCheckFileFailure::NotRegular: return Text(TTextId::CheckFileNotRegular, {shown});
        case TCheckFileFailure::OpenFailed:
        case TCheckFileFailure::ReadFailed:
            // Opening and reading failures share one text, so the reason from systemError is what
            // tells them apart.
            return Text(TTextId::CheckFileUnreadable, {shown, ReasonText(checkFile.systemError)});
        case TCheckFileFailure::NoUsableLine: return Text(TTextId::CheckFileUnusable, {shown});
        case TCheckFileFailure::UnsupportedAlgorithm:
            return Text(TTextId::CheckFileUnsupported, {shown, checkFile.unsupported});
    }
    return {};
}

std::string PasteProblemText(const TPastedDigest& pasted) {
    switch (pasted.problem) {
        case TPasteProblem::None: return {};
        case TPasteProblem::NoText: return Text(TTextId::PasteNoText);
        case TPasteProblem::OtherHex: {
            const TDigestLengths lengths = DigestLengths();
            return Text(TTextId::PasteOtherHex,
                        {std::to_string(pasted.hexDigits), lengths.allButLast, lengths.last});
        }
        case TPasteProblem::NoDigest: {
            std::string start = DisplayTextOf(pasted.start.substr(0, 40));
            // Tested on the pasted text rather than on start, whose length DisplayTextOf may have
            // altered. The limit counts bytes: 40 are shown whole, 41 are cut to 40 and followed
            // by the ellipsis.
            if (pasted.start.size() > 40) start += "…";
            return Text(TTextId::PasteNoDigest, {start});
        }
    }
    return {};
}

std::string SaveErrorText(const std::string& target, std::uint32_t error) {
    return Text(TTextId::SaveFailed, {DisplayTextOf(target), ReasonText(error)});
}
