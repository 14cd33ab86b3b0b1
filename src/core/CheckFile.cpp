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

// How the untagged lines of one file separate digest and name.
enum class TSpacing { Undecided, Md5sum, Reversed };

TLine ParseLine(std::string_view text, TSpacing& fileSpacing) {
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
    const TSpacing spacing = fileSpacing != TSpacing::Undecided
                                 ? fileSpacing
                                 : (marked ? TSpacing::Md5sum : TSpacing::Reversed);
    if (spacing == TSpacing::Md5sum && !marked) return Problem(TCheckProblemKind::UnknownLine);
    const std::size_t nameStart = spacing == TSpacing::Md5sum ? afterBlank + 1 : afterBlank;
    if (nameStart >= text.size()) return Problem(TCheckProblemKind::NoName);
    // Decided even if the name turns out unusable, as md5sum decides.
    fileSpacing = spacing;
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
    explicit TResolver(const std::string& folder) : folder_(folder) {}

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
    const std::string& folder_;
#ifndef _WIN32
    TFolderListings listings_;
#endif
};

enum class TEncoding { Utf8, Gbk };

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

void ParseLines(std::string_view text, TEncoding encoding, const std::string& folder,
                TCheckFile& result) {
    std::optional<TGbkText> gbk;
    if (encoding == TEncoding::Gbk) gbk.emplace();
    TResolver resolver(folder);
    // A line that names a file holds at least a digest, a space and one byte of a name.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    result.items.reserve(std::min(lines, text.size() / (Md5HexDigits + 2) + 1));
    TSpacing spacing = TSpacing::Undecided;
    std::size_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        ++number;

        // A GBK line is parsed as text: one of its characters may have a backslash as its
        // second byte, which must not be taken for an escape or a separator.
        std::optional<std::string> decoded;
        if (gbk && !IsAscii(raw)) decoded = gbk->toUtf8(raw);
        TLine line = ParseLine(decoded ? std::string_view(*decoded) : raw, spacing);
        if (line.kind == TLine::Problem) {
            if (result.problems.size() < MaxProblemsKept) {
                result.problems.push_back({number, line.problem, line.hexDigits});
            }
            ++result.problemCount;
        } else if (line.kind == TLine::Item) {
            std::optional<std::string> gbkName;
            if (decoded) gbkName = gbk->fromUtf8(line.name);
            TCheckItem item;
            item.path = resolver.resolve(line.name, gbkName, gbk ? &*gbk : nullptr);
            item.name = gbkName ? std::move(*gbkName) : std::move(line.name);
            item.expected = line.digest;
            item.line = number;
            result.items.push_back(std::move(item));
        }
    }
}

}  // namespace

TCheckFile ParseCheckFile(std::string_view bytes, const std::string& folder) {
    TCheckFile result;
    const auto startsWith = [&](std::string_view mark) { return bytes.starts_with(mark); };
    if (startsWith("\xEF\xBB\xBF")) {
        ParseLines(bytes.substr(3), TEncoding::Utf8, folder, result);
    } else if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
        const std::string text = Utf8FromUtf16(bytes.substr(2), bytes[0] == '\xFE');
        ParseLines(text, TEncoding::Utf8, folder, result);
    } else {
        ParseLines(bytes, IsValidUtf8(bytes) ? TEncoding::Utf8 : TEncoding::Gbk, folder, result);
    }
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

TCheckFile ReadCheckFile(const std::string& checkFilePath) {
    TCheckFile result;
    const auto fail = [&](TCheckFileFailure failure, std::uint32_t error = 0) {
        result.failure = failure;
        result.systemError = error;
        return result;
    };

    TInputFile file;
    switch (file.open(checkFilePath)) {
        case TOpenOutcome::Opened: break;
        case TOpenOutcome::Missing: return fail(TCheckFileFailure::Missing);
        case TOpenOutcome::NotRegular: return fail(TCheckFileFailure::NotRegular);
        case TOpenOutcome::Failed: return fail(TCheckFileFailure::OpenFailed, file.systemError());
    }
    if (file.size() > static_cast<std::int64_t>(MaxCheckFileSize)) {
        return fail(TCheckFileFailure::TooLarge);
    }
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    std::size_t filled = 0;
    if (!file.read(bytes.data(), bytes.size(), filled)) {
        return fail(TCheckFileFailure::ReadFailed, file.systemError());
    }
    bytes.resize(filled);
    file.close();
    return ParseCheckFile(bytes, FolderOf(checkFilePath));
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
