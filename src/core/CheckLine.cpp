#include "CheckLine.h"

#include <algorithm>
#include <array>
#include <variant>

namespace {

// Looked up rather than worked out: every line of a long list is scanned digit by digit.
constexpr std::array<signed char, 256> HexValues = [] {
    std::array<signed char, 256> values{};
    for (int c = 0; c < 256; ++c) {
        values[c] = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
    }
    return values;
}();

int HexValue(char digit) { return HexValues[static_cast<unsigned char>(digit)]; }

std::size_t HexRunAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && HexValue(text[end]) >= 0) ++end;
    return end - at;
}

TAnyDigest DigestFromHex(TAlgorithm algorithm, std::string_view hex) {
    TAnyDigest digest{algorithm, {}};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        digest.bytes[i] =
            static_cast<std::uint8_t>(HexValue(hex[2 * i]) << 4 | HexValue(hex[2 * i + 1]));
    }
    return digest;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Tags are ASCII whatever the locale says of other bytes, and every untagged line is tried for
// one: a plain comparison rather than a call.
bool IsTagCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// md5sum's escape: a line that starts with a backslash has \\, \n and \r in its name.
std::optional<std::string> Unescaped(std::string_view name) {
    std::string plain;
    plain.reserve(name.size());
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (name[at] != '\\') {
            plain += name[at];
            continue;
        }
        if (++at == name.size()) return std::nullopt;
        switch (name[at]) {
            case '\\': plain += '\\'; break;
            case 'n': plain += '\n'; break;
            case 'r': plain += '\r'; break;
            default: return std::nullopt;
        }
    }
    return plain;
}

TCheckLine Problem(TCheckProblemKind kind) {
    TCheckLine line;
    line.kind = TCheckLine::Problem;
    line.problem = kind;
    return line;
}

// A digest of hexDigits that cannot be of the algorithm (where one is decided): one of another
// algorithm, or of none.
TCheckLine DigestProblem(std::size_t hexDigits, std::optional<TAlgorithm> algorithm) {
    const bool other = AlgorithmOfHexDigits(hexDigits).has_value();
    TCheckLine line =
        Problem(other ? TCheckProblemKind::OtherDigest : TCheckProblemKind::BadDigest);
    line.hexDigits = hexDigits;
    line.algorithm = algorithm;
    return line;
}

// Whether another algorithm's digests are as long as the algorithm's, looked up once for each:
// every untagged line of a list asks.
bool SharesItsLength(TAlgorithm algorithm) {
    static const std::array<bool, AlgorithmCount> shares = [] {
        std::array<bool, AlgorithmCount> each{};
        for (std::size_t i = 0; i < AlgorithmCount; ++i) {
            each[i] = !OthersOfLength(static_cast<TAlgorithm>(i)).empty();
        }
        return each;
    }();
    return shares[static_cast<std::size_t>(algorithm)];
}

struct TUntagged {
    TAlgorithm algorithm;
    bool byLength;  // nothing but the length told it
};

// The algorithm of a line without a tag: the one asked for, else the file name's (the member of
// its family the length tells: b2sum -l 256 writes 64 digits), else the one the reference tools
// take that length for; or the problem.
std::variant<TUntagged, TCheckLine> UntaggedAlgorithm(std::size_t hexDigits,
                                                      const TLineAlgorithm& rule) {
    const std::optional<TAlgorithm> decided = rule.only ? rule.only : rule.named;
    if (decided) {
        if (const std::optional<TAlgorithm> member = FamilyMemberOfHexDigits(*decided, hexDigits))
            return TUntagged{*member, false};
        return DigestProblem(hexDigits, decided);
    }
    if (const std::optional<TAlgorithm> byLength = AlgorithmOfHexDigits(hexDigits)) {
        return TUntagged{*byLength, SharesItsLength(*byLength)};
    }
    return DigestProblem(hexDigits, std::nullopt);
}

TCheckLine Item(std::string_view name, TUntagged algorithm, std::string_view hex, bool escaped) {
    TCheckLine line;
    if (escaped) {
        std::optional<std::string> plain = Unescaped(name);
        if (!plain) return Problem(TCheckProblemKind::BadEscape);
        line.unescaped = std::move(*plain);
        line.escaped = true;
    } else {
        line.inText = name;
    }
    if (line.name().find('\0') != std::string_view::npos) {
        return Problem(TCheckProblemKind::NulInName);
    }
    line.kind = TCheckLine::Item;
    line.algorithm = algorithm.algorithm;
    line.digest = DigestFromHex(algorithm.algorithm, hex);
    line.digest.byLength = algorithm.byLength;
    return line;
}

// A line of an .sfv file: "name DIGEST", the name first and the digest last after one blank, as
// rhash --sfv writes it; ';' starts a comment. Names may hold blanks.
TCheckLine SfvLine(std::string_view text, TAlgorithm algorithm) {
    if (text.empty() || text.front() == ';') return {};
    const std::size_t blank = text.find_last_of(" \t");
    if (blank == std::string_view::npos) return Problem(TCheckProblemKind::UnknownLine);
    const std::string_view hex = text.substr(blank + 1);
    if (hex.empty() || HexRunAt(hex, 0) != hex.size())
        return Problem(TCheckProblemKind::UnknownLine);
    if (hex.size() != FactsOf(algorithm).hexDigits) return DigestProblem(hex.size(), algorithm);
    // A name that cannot stand as it is (a line break in it, a backslash first, a blank last) is
    // written escaped after a backslash, as md5sum's lines have it, and one blank apart from its
    // digest. Any other backslash is the name's own: .sfv files from Windows hold "folder\file".
    const std::string_view whole = text.substr(0, blank);
    if (whole.size() > 1 && whole.front() == '\\' && Unescaped(whole.substr(1))) {
        return Item(whole.substr(1), {algorithm, false}, hex, true);
    }
    // Other names are apart from their digests by any blanks.
    std::size_t nameEnd = blank;
    while (nameEnd > 0 && IsBlank(text[nameEnd - 1])) --nameEnd;
    if (nameEnd == 0) return Problem(TCheckProblemKind::NoName);
    return Item(text.substr(0, nameEnd), {algorithm, false}, hex, false);
}

// The longest tag a tagged line is looked for with.
constexpr std::size_t MaxTagLength = 16;

// "TAG (name) = digest" as BSD writes it, or "TAG(name)= digest" as OpenSSL does; the name may
// itself hold ") = ", so the digest is taken from the end of the line.
std::optional<TCheckLine> TaggedLine(std::string_view text, bool escaped,
                                     const TLineAlgorithm& rule) {
    std::size_t tagEnd = 0;
    while (tagEnd < text.size() && tagEnd < MaxTagLength && IsTagCharacter(text[tagEnd])) {
        ++tagEnd;
    }
    if (tagEnd == 0) return std::nullopt;
    std::size_t open = tagEnd;
    if (open < text.size() && text[open] == ' ') ++open;
    if (open >= text.size() || text[open] != '(') return std::nullopt;

    // Nothing may follow the digest, not even a blank: md5sum would not take the line.
    const std::size_t end = text.size();
    std::size_t hexStart = end;
    while (hexStart > open && HexValue(text[hexStart - 1]) >= 0) --hexStart;
    std::size_t close = hexStart;
    while (close > open && IsBlank(text[close - 1])) --close;
    if (close == open || text[close - 1] != '=') return std::nullopt;
    --close;
    while (close > open && IsBlank(text[close - 1])) --close;
    if (close == open + 1 || text[close - 1] != ')') return std::nullopt;
    --close;

    const std::size_t hexDigits = end - hexStart;
    // The tools take a tag only as they write it, in capitals.
    const std::string_view tag = text.substr(0, tagEnd);
    const std::optional<TAlgorithm> algorithm = AlgorithmOfTag(tag);
    if (!algorithm) {
        if (const std::string_view unsupported = UnsupportedAlgorithmOfTag(tag);
            !unsupported.empty()) {
            TCheckLine line = Problem(TCheckProblemKind::UnsupportedAlgorithm);
            line.unsupported = unsupported;
            return line;
        }
        return Problem(TCheckProblemKind::UnknownLine);
    }
    // cksum -a blake2b takes every length of BLAKE2b's lines.
    if (rule.only && FactsOf(*algorithm).family != FactsOf(*rule.only).family) {
        TCheckLine line = Problem(TCheckProblemKind::OtherAlgorithm);
        line.algorithm = algorithm;
        return line;
    }
    if (hexDigits != FactsOf(*algorithm).hexDigits) return DigestProblem(hexDigits, algorithm);
    // "MD5 () = digest" names no file, yet md5sum lists it as one it could not read; so does
    // this program, so that the two agree on what failed.
    return Item(text.substr(open + 1, close - open - 1), {*algorithm, false},
                text.substr(hexStart, hexDigits), escaped);
}

}  // namespace

TCheckLine ParseCheckLine(std::string_view text, TCheckSpacing& spacingSoFar,
                          const TLineAlgorithm& rule) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (const std::optional<TAlgorithm> decided = rule.only ? rule.only : rule.named;
        decided && FactsOf(*decided).lines == TListForm::Sfv) {
        return SfvLine(text, *decided);
    }
    // As md5sum has it: only a line with nothing at all is blank, and a comment starts at the
    // line's start; indentation before a digest is allowed.
    if (text.empty() || text.front() == '#') return {};
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    text.remove_prefix(start);
    if (text.empty()) return Problem(TCheckProblemKind::UnknownLine);

    // Our own results files: "digest --- path", or a placeholder where a file had no digest.
    // They never indent; an indented line of this look is BSD's reversed form, as md5sum reads it.
    constexpr std::string_view ResultsSeparator = " --- ";
    const std::size_t hexDigits = HexRunAt(text, 0);
    if (start == 0 && hexDigits > 0 && text.size() > hexDigits + ResultsSeparator.size() &&
        text.substr(hexDigits, ResultsSeparator.size()) == ResultsSeparator) {
        const auto algorithm = UntaggedAlgorithm(hexDigits, rule);
        if (const auto* problem = std::get_if<TCheckLine>(&algorithm)) return *problem;
        // md5sum reads this line as BSD's reversed form naming "--- path", and so decides the
        // spacing; the lines after it must be read as md5sum reads them.
        if (spacingSoFar == TCheckSpacing::Undecided) spacingSoFar = TCheckSpacing::Reversed;
        return Item(text.substr(hexDigits + ResultsSeparator.size()),
                    std::get<TUntagged>(algorithm), text.substr(0, hexDigits), false);
    }

    const bool escaped = text.front() == '\\';
    if (escaped) text.remove_prefix(1);
    const std::size_t digits = escaped ? HexRunAt(text, 0) : hexDigits;
    // A line that starts with more hex digits than a tag has letters is no tagged line, and a long
    // list of md5sum's lines is then not looked at for a tag: that look was a quarter of its parse.
    if (digits <= MaxTagLength) {
        if (std::optional<TCheckLine> tagged = TaggedLine(text, escaped, rule))
            return std::move(*tagged);
    }

    // md5sum's "digest  name" and "digest *name", and BSD's reversed "digest name".
    if (digits == 0) {
        const std::size_t placeholderEnd = text.find(ResultsSeparator);
        if (!escaped && placeholderEnd != std::string_view::npos) {
            return Problem(TCheckProblemKind::ResultsLineWithoutDigest);
        }
        return Problem(TCheckProblemKind::UnknownLine);
    }
    if (digits < text.size() && !IsBlank(text[digits]))
        return Problem(TCheckProblemKind::UnknownLine);
    const auto algorithm = UntaggedAlgorithm(digits, rule);
    if (const auto* problem = std::get_if<TCheckLine>(&algorithm)) return *problem;

    // After the blank, md5sum's form has a mode mark (' ' or '*') before the name, BSD's
    // reversed form the name itself, which may begin with either. The first such line decides
    // for the whole file, as md5sum decides; a mark with no name after it is a name.
    const std::size_t afterBlank = digits + 1;
    const bool marked =
        afterBlank + 1 < text.size() && (text[afterBlank] == ' ' || text[afterBlank] == '*');
    const TCheckSpacing spacing = spacingSoFar != TCheckSpacing::Undecided
                                      ? spacingSoFar
                                      : (marked ? TCheckSpacing::Md5sum : TCheckSpacing::Reversed);
    if (spacing == TCheckSpacing::Md5sum && !marked) return Problem(TCheckProblemKind::UnknownLine);
    const std::size_t nameStart = spacing == TCheckSpacing::Md5sum ? afterBlank + 1 : afterBlank;
    if (nameStart >= text.size()) return Problem(TCheckProblemKind::NoName);
    // Decided even if the name turns out unusable, as md5sum decides.
    spacingSoFar = spacing;
    return Item(text.substr(nameStart), std::get<TUntagged>(algorithm), text.substr(0, digits),
                escaped);
}

std::optional<TAnyDigest> DigestFromHexText(std::string_view text) {
    const std::optional<TAlgorithm> algorithm = AlgorithmOfHexDigits(text.size());
    if (!algorithm || HexRunAt(text, 0) != text.size()) return std::nullopt;
    TAnyDigest digest = DigestFromHex(*algorithm, text);
    digest.byLength = SharesItsLength(*algorithm);
    return digest;
}
