// The check-file reader over any bytes: every form of line, every encoding (UTF-8 with or without
// its byte order mark, UTF-16 either way round, GBK), this program's own results files. Beyond
// not crashing, it holds the reader to what it promises:
// - however the bytes are cut into pieces, the same lines come out;
// - the files it reads, written again by the check-file writer and by the results-file writer,
//   are read back with the same names and digests;
// - UTF-16 always becomes valid UTF-8, and text that GBK turns into UTF-8 turns back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "CheckFile.h"
#include "FuzzSupport.h"
#include "ResultsFile.h"
#include "TextDecoding.h"

namespace {

// What the reader made of a file: the items, and every line's meaning as text, to compare.
class TReading : public TCheckFileParser::TSink {
public:
    void item(TCheckItem&& item) override {
        lines += "item " + std::to_string(item.line) + ' ' + AnyDigestToText(item.expected) + ' ' +
                 item.path + '|' + item.name + '\n';
        items.push_back(std::move(item));
    }
    void problem(const TCheckProblem& problem) override {
        lines += "problem " + std::to_string(problem.line) + ' ' +
                 std::to_string(int(problem.kind)) + ' ' + std::to_string(problem.hexDigits) + ' ' +
                 (problem.algorithm ? std::string(FactsOf(*problem.algorithm).name) : "-") + '\n';
    }

    std::vector<TCheckItem> items;
    std::string lines;
};

// The input's length chooses how the lines' algorithms are decided and what spacing earlier
// check files left, so that every kind of file meets every rule.
struct TReadingRule {
    TLineAlgorithm algorithm;
    TCheckSpacing spacing;
};

TReadingRule RuleFor(std::size_t size) {
    TReadingRule rule{{}, TCheckSpacing(size % 3)};
    const std::size_t choice = size / 3 % (2 * AlgorithmCount + 1);
    if (choice == 0) return rule;
    const TAlgorithm algorithm = Algorithms()[(choice - 1) % AlgorithmCount].algorithm;
    if (choice <= AlgorithmCount) {
        rule.algorithm.only = algorithm;
    } else {
        rule.algorithm.named = algorithm;
    }
    return rule;
}

TReading Read(std::string_view bytes, const TReadingRule& rule, bool inPieces) {
    TReading reading;
    TCheckFileParser parser("", reading, rule.spacing, rule.algorithm);
    if (!inPieces) parser.feed(bytes);
    // Cuts everywhere: inside a byte order mark, a UTF-16 pair, a GBK character, a CR LF.
    constexpr std::size_t Sizes[] = {1, 2, 3, 5, 8, 13, 64, 4093};
    for (std::size_t next = 0; inPieces && !bytes.empty(); ++next) {
        const std::size_t size = std::min(bytes.size(), Sizes[next % std::size(Sizes)]);
        parser.feed(bytes.substr(0, size));
        bytes.remove_prefix(size);
    }
    parser.finish();
    return reading;
}

// The files as a run lists them, each with the digest it ought to have; names a writer cannot
// write are left out.
std::vector<TEntry> EntriesOf(const std::vector<TCheckItem>& items, std::string_view unwritable) {
    std::vector<TEntry> entries;
    for (const TCheckItem& item : items) {
        const std::string& name = item.listedName();
        if (name.empty() || name.find_first_of(unwritable) != std::string::npos) continue;
        TEntry entry;
        entry.path = name;
        entry.expected = item.expected;
        entry.result.outcome = TOutcome::Digested;
        entry.result.digest = item.expected;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A check file of one algorithm is written as its tool writes it, untagged, so that a digest
// whose length other algorithms share (BLAKE3 and SHA-256) is known by the file's name, as the
// name the program proposes for it gives. A results file holds digests bare: only their bytes
// come back, with whichever algorithm of that length is taken first.
void RequireReadBack(const std::vector<TEntry>& entries, const std::string& written,
                     bool resultsFile) {
    TLineAlgorithm named;
    if (!entries.empty() &&
        std::all_of(entries.begin(), entries.end(), [&](const TEntry& entry) {
            return entry.expected->algorithm == entries[0].expected->algorithm;
        })) {
        named.named = entries[0].expected->algorithm;
    }
    const TCheckFile back = ParseCheckFile(written, "", resultsFile ? TLineAlgorithm{} : named);
    Require(back.items.size() == entries.size(), "every file written is read back");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Require(back.items[i].listedName() == entries[i].path, "its name is read back");
        Require(resultsFile ? AnyDigestToText(back.items[i].expected) ==
                                  AnyDigestToText(*entries[i].expected)
                            : back.items[i].expected == *entries[i].expected,
                "its digest is read back");
    }
}

void RequireDecodingPromises(std::string_view bytes) {
    for (const bool bigEndian : {false, true}) {
        Require(IsValidUtf8(Utf8FromUtf16(bytes, bigEndian)), "UTF-16 becomes valid UTF-8");
    }
    TGbkText gbk;
    if (const std::optional<std::string> text = gbk.toUtf8(bytes)) {
        Require(IsValidUtf8(*text), "GBK becomes valid UTF-8");
        Require(gbk.fromUtf8(*text) == std::string(bytes), "GBK text turns back into its bytes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TReadingRule rule = RuleFor(size);
    const TReading whole = Read(bytes, rule, false);
    Require(Read(bytes, rule, true).lines == whole.lines, "pieces read as the whole does");

    std::size_t leftOut = 0;
    // The check-file writer escapes every byte a line cannot hold; the results file has no
    // escapes, so that names with a line break cannot be written to it.
    const std::vector<TEntry> entries = EntriesOf(whole.items, "");
    RequireReadBack(entries, CheckFileBytes(entries, "", leftOut), false);
    const std::vector<TEntry> plainEntries = EntriesOf(whole.items, "\r\n");
    RequireReadBack(plainEntries, ResultsFileBytes(plainEntries, [](const TFileResult& result) {
                        return AnyDigestToText(result.digest);
                    }),
                    true);

    RequireDecodingPromises(bytes);
    return 0;
}
