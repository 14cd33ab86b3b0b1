#include "CheckFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "FileAccess.h"
#include "TextDecoding.h"

namespace {

// Digests of other algorithms, told apart by their length; a check against them would report
// every file as changed.
constexpr std::size_t OtherDigestLengths[] = {40, 56, 64, 96, 128};

constexpr std::size_t Md5HexDigits = 32;

bool IsOtherDigestLength(std::size_t hexDigits) {
    return std::find(std::begin(OtherDigestLengths), std::end(OtherDigestLengths), hexDigits) !=
           std::end(OtherDigestLengths);
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

std::size_t HexRunAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && HexValue(text[end]) >= 0) ++end;
    return end - at;
}

TDigest DigestFromHex(std::string_view hex) {
    TDigest digest;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        digest[i] = static_cast<std::uint8_t>(HexValue(hex[2 * i]) << 4 | HexValue(hex[2 * i + 1]));
    }
    return digest;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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

// One line's meaning: a name with its digest, a problem, or nothing (blank, comment).
struct TLine {
    enum { Nothing, Problem, Item } kind = Nothing;
    TCheckProblemKind problem = TCheckProblemKind::UnknownLine;
    std::size_t hexDigits = 0;  // with OtherDigest
    std::string name;
    TDigest digest{};
};

TLine Problem(TCheckProblemKind kind) {
    TLine line;
    line.kind = TLine::Problem;
    line.problem = kind;
    return line;
}

TLine DigestProblem(std::size_t hexDigits) {
    if (!IsOtherDigestLength(hexDigits)) return Problem(TCheckProblemKind::BadDigest);
    TLine line = Problem(TCheckProblemKind::OtherDigest);
    line.hexDigits = hexDigits;
    return line;
}

TLine Item(std::string_view name, std::string_view hex, bool escaped) {
    TLine line;
    if (escaped) {
        std::optional<std::string> plain = Unescaped(name);
        if (!plain) return Problem(TCheckProblemKind::BadEscape);
        line.name = std::move(*plain);
    } else {
        line.name = name;
    }
    if (line.name.find('\0') != std::string::npos) return Problem(TCheckProblemKind::NulInName);
    line.kind = TLine::Item;
    line.digest = DigestFromHex(hex);
    return line;
}

// "TAG (name) = digest" as BSD writes it, or "TAG(name)= digest" as OpenSSL does; the name may
// itself hold ") = ", so the digest is taken from the end of the line.
std::optional<TLine> TaggedLine(std::string_view text, bool escaped) {
    std::size_t tagEnd = 0;
    while (tagEnd < text.size() && tagEnd < 16 &&
           (std::isalnum(static_cast<unsigned char>(text[tagEnd])) || text[tagEnd] == '-')) {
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
    // md5sum takes the tag only as it writes it, in capitals.
    const std::string tag(text.substr(0, tagEnd));
    if (hexDigits != Md5HexDigits || tag != "MD5") {
        if (IsOtherDigestLength(hexDigits)) return DigestProblem(hexDigits);
        if (tag == "MD5") return Problem(TCheckProblemKind::BadDigest);
        return Problem(TCheckProblemKind::UnknownLine);
    }
    // "MD5 () = digest" names no file, yet md5sum lists it as one it could not read; so does
    // this program, so that the two agree on what failed.
    return Item(text.substr(open + 1, close - open - 1), text.substr(hexStart, hexDigits), escaped);
}

TLine ParseLine(std::string_view text, TCheckSpacing& spacingSoFar) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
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
        if (hexDigits != Md5HexDigits) return DigestProblem(hexDigits);
        // md5sum reads this line as BSD's reversed form naming "--- path", and so decides the
        // spacing; the lines after it must be read as md5sum reads them.
        if (spacingSoFar == TCheckSpacing::Undecided) spacingSoFar = TCheckSpacing::Reversed;
        return Item(text.substr(hexDigits + ResultsSeparator.size()), text.substr(0, hexDigits),
                    false);
    }

    const bool escaped = text.front() == '\\';
    if (escaped) text.remove_prefix(1);
    if (std::optional<TLine> tagged = TaggedLine(text, escaped)) return std::move(*tagged);

    // md5sum's "digest  name" and "digest *name", and BSD's reversed "digest name".
    const std::size_t digits = HexRunAt(text, 0);
    if (digits == 0) {
        const std::size_t placeholderEnd = text.find(ResultsSeparator);
        if (!escaped && placeholderEnd != std::string_view::npos) {
            return Problem(TCheckProblemKind::ResultsLineWithoutDigest);
        }
        return Problem(TCheckProblemKind::UnknownLine);
    }
    if (digits < text.size() && !IsBlank(text[digits]))
        return Problem(TCheckProblemKind::UnknownLine);
    if (digits != Md5HexDigits) return DigestProblem(digits);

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
    return Item(text.substr(nameStart), text.substr(0, digits), escaped);
}

bool IsAbsolute(std::string_view name) {
#ifdef _WIN32
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
        return true;
    }
    return !name.empty() && (name[0] == '/' || name[0] == '\\');
#else
    return !name.empty() && name[0] == '/';
#endif
}

std::string Joined(const std::string& folder, const std::string& name) {
    // An empty name stays empty, which names nothing, rather than becoming the folder.
    if (folder.empty() || name.empty() || IsAbsolute(name)) return name;
    if (folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + '/' + name;
}

std::string WithSlashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

#ifndef _WIN32
// Which paths exist, answered from one listing per folder: a check file names thousands of
// files in a handful of folders, and a look at each path would cost a system call per name.
class TFolderListings {
public:
    bool exists(const std::string& path) {
        const std::size_t last = path.rfind('/');
        const std::string folder = last == std::string::npos ? "."
                                   : last == 0               ? "/"
                                                             : path.substr(0, last);
        auto found = listings_.find(folder);
        if (found == listings_.end()) {
            const std::vector<std::string> names = NamesIn(folder);
            found =
                listings_
                    .emplace(folder, std::unordered_set<std::string>(names.begin(), names.end()))
                    .first;
        }
        return found->second.count(path.substr(last + 1)) != 0;
    }

private:
    std::unordered_map<std::string, std::unordered_set<std::string>> listings_;
};
#endif

// The path a name stands for. On POSIX a backslash is an ordinary byte of a name, but a list
// made on Windows uses it as the separator; and a GBK name may be the file system's own bytes
// (a folder copied from an old disk) or text to be stored as UTF-8. Whichever exists is meant;
// when none does, the likeliest reading is kept so that the run reports it missing.
class TResolver {
public:
    explicit TResolver(std::string folder) : folder_(std::move(folder)) {}

    std::string resolve(const std::string& name, const std::optional<std::string>& gbkName,
                        TGbkText* gbk) {
#ifdef _WIN32
        (void)gbkName;
        (void)gbk;
        return Joined(folder_, name);
#else
        std::array<std::string, 4> candidates;
        std::size_t count = 0;
        const auto add = [&](std::string candidate) {
            if (std::find(candidates.begin(), candidates.begin() + count, candidate) ==
                candidates.begin() + count) {
                candidates[count++] = std::move(candidate);
            }
        };
        // A leading backslash would make the separator reading start at the root, which no list
        // made on Windows means; such a name is taken as it stands.
        const bool hasBackslash = name.find('\\', 1) != std::string::npos && name[0] != '\\';
        if (gbkName) {
            add(Joined(folder_, *gbkName));
            if (hasBackslash) {
                if (std::optional<std::string> converted = gbk->fromUtf8(WithSlashes(name))) {
                    add(Joined(folder_, *converted));
                }
            }
        }
        add(Joined(folder_, name));
        if (hasBackslash) add(Joined(folder_, WithSlashes(name)));
        if (count == 1) return std::move(candidates[0]);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            if (listings_.exists(candidates[i])) return std::move(candidates[i]);
        }
        return std::move(candidates[count - 1]);
#endif
    }

private:
    const std::string folder_;
#ifndef _WIN32
    TFolderListings listings_;
#endif
};

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// A line this long names no file that any system could open (paths stop at a few KiB); past it
// the bytes are passed over up to the next line break, so that a stream with none (a device)
// cannot fill the memory.
constexpr std::size_t MaxLineLength = 1u << 20;

}  // namespace

struct TCheckFileParser::TState {
    TState(std::string folder, TSink& sink, TCheckSpacing spacing)
        : sink(sink), resolver(std::move(folder)), spacing(spacing) {}

    // The bytes as they come: a byte order mark first, if any, then lines.
    void feed(std::string_view piece) {
        if (encoding == TEncoding::Unknown) {
            head.append(piece);
            // Three bytes tell every byte order mark apart.
            if (head.size() < 3) return;
            decideEncoding();
            return;
        }
        if (encoding == TEncoding::Utf16Le || encoding == TEncoding::Utf16Be) {
            feedUtf16(piece);
        } else {
            feedText(piece);
        }
    }

    void finish() {
        if (encoding == TEncoding::Unknown) decideEncoding();
        if (encoding == TEncoding::Utf16Le || encoding == TEncoding::Utf16Be) {
            // An odd last byte becomes U+FFFD rather than vanish.
            if (!utf16.empty()) feedText(Utf8FromUtf16(utf16, encoding == TEncoding::Utf16Be));
            utf16.clear();
        }
        if (!partial.empty() || overlong) line(partial);
        partial.clear();
    }

    enum class TEncoding { Unknown, Utf8, Utf16Le, Utf16Be };

    void decideEncoding() {
        std::size_t mark = 0;
        encoding = TEncoding::Utf8;
        if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            mark = 3;
        } else if (head.compare(0, 2, "\xFF\xFE") == 0) {
            encoding = TEncoding::Utf16Le;
            mark = 2;
        } else if (head.compare(0, 2, "\xFE\xFF") == 0) {
            encoding = TEncoding::Utf16Be;
            mark = 2;
        }
        const std::string start = std::move(head);
        head.clear();
        if (start.size() > mark) feed(std::string_view(start).substr(mark));
    }

    // UTF-16 is turned into UTF-8 a run of whole lines at a time: a line break never splits a
    // character, so no surrogate pair or byte pair is ever cut.
    void feedUtf16(std::string_view piece) {
        utf16.append(piece);
        const bool bigEndian = encoding == TEncoding::Utf16Be;
        std::size_t end = 0;
        for (std::size_t at = 0; at + 1 < utf16.size(); at += 2) {
            const char low = bigEndian ? utf16[at + 1] : utf16[at];
            const char high = bigEndian ? utf16[at] : utf16[at + 1];
            if (low == '\n' && high == '\0') end = at + 2;
        }
        if (end == 0) return;
        feedText(Utf8FromUtf16(std::string_view(utf16).substr(0, end), bigEndian));
        utf16.erase(0, end);
    }

    void feedText(std::string_view text) {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view upToBreak =
                text.substr(0, end == std::string_view::npos ? text.size() : end);
            if (end == std::string_view::npos) {
                keep(upToBreak);
                return;
            }
            if (partial.empty() && !overlong) {
                line(upToBreak);
            } else {
                keep(upToBreak);
                line(partial);
                partial.clear();
            }
            text.remove_prefix(end + 1);
        }
    }

    void keep(std::string_view bytes) {
        if (overlong) return;
        if (partial.size() + bytes.size() > MaxLineLength) {
            overlong = true;
            partial.clear();
            partial.shrink_to_fit();
            return;
        }
        partial.append(bytes);
    }

    void line(std::string_view raw) {
        ++number;
        if (overlong || raw.size() > MaxLineLength) {
            overlong = false;
            problem({number, TCheckProblemKind::UnknownLine, 0});
            return;
        }
        // GBK, as Chinese Windows writes text, from the first line that is not UTF-8 on; a
        // GBK line is parsed as text, since one of its characters may have a backslash as its
        // second byte, which must not be taken for an escape or a separator.
        std::optional<std::string> decoded;
        if (!IsAscii(raw)) {
            if (!gbk && !IsValidUtf8(raw)) gbk.emplace();
            if (gbk) decoded = gbk->toUtf8(raw);
        }
        TLine parsed = ParseLine(decoded ? std::string_view(*decoded) : raw, spacing);
        if (parsed.kind == TLine::Problem) {
            problem({number, parsed.problem, parsed.hexDigits});
        } else if (parsed.kind == TLine::Item) {
            std::optional<std::string> gbkName;
            if (decoded) gbkName = gbk->fromUtf8(parsed.name);
            TCheckItem item;
            item.path = resolver.resolve(parsed.name, gbkName, gbk ? &*gbk : nullptr);
            std::string name = gbkName ? std::move(*gbkName) : std::move(parsed.name);
            if (name != item.path) item.name = std::move(name);
            item.expected = parsed.digest;
            item.line = number;
            sink.item(std::move(item));
        }
    }

    void problem(const TCheckProblem& found) { sink.problem(found); }

    TSink& sink;
    TResolver resolver;
    TCheckSpacing spacing;
    TEncoding encoding = TEncoding::Unknown;
    std::string head;     // the first bytes, until they tell the encoding
    std::string utf16;    // UTF-16 bytes after the last whole line
    std::string partial;  // the start of a line whose end has not come yet
    bool overlong = false;
    std::optional<TGbkText> gbk;
    std::size_t number = 0;
};

TCheckFileParser::TCheckFileParser(std::string folder, TSink& sink, TCheckSpacing spacing)
    : state_(std::make_unique<TState>(std::move(folder), sink, spacing)) {}

TCheckFileParser::~TCheckFileParser() = default;

void TCheckFileParser::feed(std::string_view piece) { state_->feed(piece); }

void TCheckFileParser::finish() { state_->finish(); }

TCheckSpacing TCheckFileParser::spacing() const { return state_->spacing; }

namespace {

// Gathers a whole check file, for those who want it at once (the window).
class TCollected : public TCheckFileParser::TSink {
public:
    explicit TCollected(TCheckFile& file) : file_(file) {}
    void item(TCheckItem&& item) override { file_.items.push_back(std::move(item)); }
    void problem(const TCheckProblem& problem) override {
        if (file_.problems.size() < MaxProblemsKept) file_.problems.push_back(problem);
        ++file_.problemCount;
    }

private:
    TCheckFile& file_;
};

}  // namespace

TCheckFile ParseCheckFile(std::string_view bytes, const std::string& folder) {
    TCheckFile result;
    TCollected collected(result);
    TCheckFileParser parser(folder, collected);
    parser.feed(bytes);
    parser.finish();
    if (result.items.empty()) result.failure = TCheckFileFailure::NoUsableLine;
    return result;
}

std::string FolderOf(const std::string& path) {
#ifdef _WIN32
    const std::size_t last = path.find_last_of("/\\");
#else
    const std::size_t last = path.rfind('/');
#endif
    if (last == std::string::npos) return {};
    if (last == 0) return "/";
    return path.substr(0, last);
}

TCheckFile ReadCheckFile(const std::string& checkFilePath, const TCheckFileReading& reading) {
    TCheckFile result;
    const auto fail = [&](TCheckFileFailure failure, std::uint32_t error = 0) {
        TCheckFile failed;
        failed.failure = failure;
        failed.systemError = error;
        return failed;
    };

    TInputFile file;
    switch (reading.regularOnly ? file.open(checkFilePath) : file.openStream(checkFilePath)) {
        case TOpenOutcome::Opened: break;
        case TOpenOutcome::Missing: return fail(TCheckFileFailure::Missing);
        case TOpenOutcome::NotRegular: return fail(TCheckFileFailure::NotRegular);
        case TOpenOutcome::Failed: return fail(TCheckFileFailure::OpenFailed, file.systemError());
    }
    TCollected collected(result);
    TCheckFileParser parser(reading.folder ? *reading.folder : FolderOf(checkFilePath), collected);
    std::vector<char> piece(1u << 20);
    for (;;) {
        std::size_t filled = 0;
        if (!file.readSome(piece.data(), piece.size(), filled)) {
            return fail(TCheckFileFailure::ReadFailed, file.systemError());
        }
        if (filled == 0) break;
        parser.feed(std::string_view(piece.data(), filled));
    }
    parser.finish();
    if (result.items.empty()) result.failure = TCheckFileFailure::NoUsableLine;
    return result;
}

namespace {

// The name a check file saved in folder gives the file at path.
std::string NameFor(std::string path, std::string folder) {
#ifdef _WIN32
    // Written with forward slashes, which every reader takes as separators and md5sum need not
    // escape.
    path = WithSlashes(std::move(path));
    folder = WithSlashes(std::move(folder));
#endif
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return path;
    if (folder == "/") return path.size() > 1 && path[0] == '/' ? path.substr(1) : path;
    if (path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
        path[folder.size()] == '/') {
        return path.substr(folder.size() + 1);
    }
    return path;
}

}  // namespace

std::string EscapedName(std::string_view name) {
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string CheckFileBytes(const std::vector<TEntry>& entries, const std::string& checkFileFolder,
                           std::size_t& leftOut, std::size_t* mismatched) {
    leftOut = 0;
    if (mismatched != nullptr) *mismatched = 0;
    std::string bytes;
    for (const TEntry& entry : entries) {
        // What the file ought to hold, where that is known: a check file written after a failed
        // check must not pass off the damaged file's digest as the good one.
        const bool digested = entry.result.outcome == TOutcome::Digested;
        if (!entry.expected && !digested) {
            ++leftOut;
            continue;
        }
        const TDigest& digest = entry.expected ? *entry.expected : entry.result.digest;
        if (mismatched != nullptr && entry.expected && digested && entry.result.digest != digest) {
            ++*mismatched;
        }
        const std::string name = NameFor(entry.path, checkFileFolder);
        const bool escaped = name.find_first_of("\\\n\r") != std::string::npos;
        if (escaped) bytes += '\\';
        bytes += DigestToText(digest);
        bytes += "  ";
        bytes += escaped ? EscapedName(name) : name;
        bytes += '\n';
    }
    return bytes;
}

std::optional<TDigest> DigestFromHexText(std::string_view text) {
    if (text.size() != Md5HexDigits || HexRunAt(text, 0) != Md5HexDigits) return std::nullopt;
    return DigestFromHex(text);
}
