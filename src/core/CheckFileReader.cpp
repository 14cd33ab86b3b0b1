#include "CheckFileReader.h"

#include <algorithm>

#include "CheckNames.h"
#include "FileAccess.h"
#include "TextDecoding.h"

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// Whether md5sum takes the line's name as escaped: a backslash before all but indentation. No
// GBK character starts with a backslash, so the bytes tell.
bool IsEscapedLine(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    return start != std::string_view::npos && line[start] == '\\';
}

// A line this long names no file that any system could open (paths stop at a few KiB); past it
// the bytes are passed over up to the next line break, so that a stream with none (a device)
// cannot fill the memory.
constexpr std::size_t MaxLineLength = 1u << 20;

}  // namespace

struct TCheckFileParser::TState {
    TState(std::string folder, TSink& sink, TCheckSpacing spacing, TLineAlgorithm algorithm)
        : sink(sink), resolver(std::move(folder)), spacing(spacing), algorithm(algorithm) {}

    // The bytes as they come: a byte order mark first, if any, then lines.
    void feed(std::string_view piece) {
        if (encoding == TEncoding::Unknown) {
            // Three bytes tell every byte order mark apart; only a start shorter than that is
            // kept until more comes, so that a whole list given at once is not copied first.
            if (head.empty() && piece.size() >= 3) {
                decideEncoding(piece);
                return;
            }
            head.append(piece);
            if (head.size() < 3) return;
            decideEncoding();
            return;
        }
        if (utf16) {
            feedText(utf16->decode(piece));
        } else {
            feedText(piece);
        }
    }

    void finish() {
        if (encoding == TEncoding::Unknown) decideEncoding();
        // An odd last byte becomes U+FFFD rather than vanish.
        if (utf16) feedText(utf16->finish());
        if (!partial.empty() || overlong) line(partial);
        partial.clear();
    }

    enum class TEncoding { Unknown, Utf8, Utf16Le, Utf16Be };

    void decideEncoding() {
        std::string start;
        start.swap(head);
        decideEncoding(start);
    }

    void decideEncoding(std::string_view start) {
        std::size_t mark = 0;
        encoding = TEncoding::Utf8;
        if (start.starts_with("\xEF\xBB\xBF")) {
            mark = 3;
        } else if (start.starts_with("\xFF\xFE")) {
            encoding = TEncoding::Utf16Le;
            mark = 2;
        } else if (start.starts_with("\xFE\xFF")) {
            encoding = TEncoding::Utf16Be;
            mark = 2;
        }
        if (encoding != TEncoding::Utf8) utf16.emplace(encoding == TEncoding::Utf16Be);
        if (start.size() > mark) feed(start.substr(mark));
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
            problem({number, TCheckProblemKind::UnknownLine, 0, std::nullopt, {}});
            return;
        }
        if (inSignatureFrame(raw)) {
            problem({number, TCheckProblemKind::SignatureLine, 0, std::nullopt, {}});
            return;
        }
        // GBK, as Chinese Windows writes text, from the first line that is not UTF-8 on; a
        // GBK line is parsed as text, since one of its characters may have a backslash as its
        // second byte, which must not be taken for a separator. An escaped line is parsed as
        // bytes: md5sum escapes every backslash byte of a name, that second byte too, so the
        // escapes are undone on the bytes, and the name they give is then read as GBK.
        std::optional<std::string> decoded;
        const bool escaped = IsEscapedLine(raw);
        if (!IsAscii(raw)) {
            if (!gbk && !IsValidUtf8(raw)) gbk.emplace();
            if (gbk && !escaped) decoded = gbk->toUtf8(raw);
        }
        TCheckLine parsed =
            ParseCheckLine(decoded ? std::string_view(*decoded) : raw, spacing, algorithm);
        if (parsed.kind == TCheckLine::Problem) {
            problem(
                {number, parsed.problem, parsed.hexDigits, parsed.algorithm, parsed.unsupported});
        } else if (parsed.kind == TCheckLine::Item) {
            item(parsed, decoded.has_value(), escaped);
        }
    }

    // A GBK name is the file system's own bytes or text; each reading is made and tried. Any
    // other name is looked at where it lies.
    void item(const TCheckLine& parsed, bool decoded, bool escaped) {
        std::string_view name = parsed.name();
        std::optional<std::string> gbkName, text;
        if (decoded) {
            gbkName = gbk->fromUtf8(name);
        } else if (gbk && escaped && !IsAscii(name)) {
            if ((text = gbk->toUtf8(name))) {
                gbkName = std::string(name);
                name = *text;
            }
        }
        std::string_view path;
        if (gbkName) {
            made = resolver.resolve(std::string(name), gbkName, &*gbk);
            path = made;
            name = *gbkName;
        } else {
            path = resolver.resolve(name, made);
        }
        sink.itemView({path, name != path ? name : std::string_view(), parsed.digest, number});
    }

    void problem(const TCheckProblem& found) { sink.problem(found); }

    // Whether the line belongs to the frame of an OpenPGP clear-signed list: the header line with
    // its "Hash:" lines, and the signature block. Blank lines stay blank.
    bool inSignatureFrame(std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == "-----BEGIN PGP SIGNED MESSAGE-----") {
            signature = TSignature::Header;
            return true;
        }
        if (line == "-----BEGIN PGP SIGNATURE-----") {
            signature = TSignature::Block;
            return true;
        }
        switch (signature) {
            case TSignature::None: return false;
            case TSignature::Header:
                // Only "Hash:" lines come there; whatever else comes is the list's.
                if (line.starts_with("Hash:")) return true;
                signature = TSignature::None;
                return false;
            case TSignature::Block:
                if (line == "-----END PGP SIGNATURE-----") signature = TSignature::None;
                return !line.empty();
        }
        return false;
    }

    TSink& sink;
    TNameResolver resolver;
    TCheckSpacing spacing;
    const TLineAlgorithm algorithm;
    TEncoding encoding = TEncoding::Unknown;
    std::string head;  // the first bytes, until they tell the encoding
    std::optional<TUtf16Decoder> utf16;
    std::string partial;  // the start of a line whose end has not come yet
    bool overlong = false;
    std::optional<TGbkText> gbk;
    std::size_t number = 0;
    std::string made;  // a line's path, where it is not the line's own bytes
    enum class TSignature { None, Header, Block } signature = TSignature::None;
};

void TCheckFileParser::TSink::itemView(const TCheckItemView& view) {
    TCheckItem item;
    item.path = view.path;
    item.name = view.name;
    item.expected = view.expected;
    item.line = view.line;
    this->item(std::move(item));
}

TCheckFileParser::TCheckFileParser(std::string folder, TSink& sink, TCheckSpacing spacing,
                                   TLineAlgorithm algorithm)
    : state_(std::make_unique<TState>(std::move(folder), sink, spacing, algorithm)) {}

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
        if (problem.kind == TCheckProblemKind::SignatureLine) {
            ++file_.signatureLineCount;
            return;
        }
        if (file_.problems.size() < MaxProblemsKept) file_.problems.push_back(problem);
        ++file_.problemCount;
        if (file_.unsupported.empty()) file_.unsupported = problem.unsupported;
    }

private:
    TCheckFile& file_;
};

// Nothing to check: a list whose lines are all of an algorithm not checked yet says which.
void NoteWhetherUsable(TCheckFile& file) {
    if (!file.items.empty()) return;
    file.failure = file.unsupported.empty() ? TCheckFileFailure::NoUsableLine
                                            : TCheckFileFailure::UnsupportedAlgorithm;
}

}  // namespace

TCheckFile ParseCheckFile(std::string_view bytes, const std::string& folder,
                          const TLineAlgorithm& algorithm) {
    TCheckFile result;
    TCollected collected(result);
    TCheckFileParser parser(folder, collected, TCheckSpacing::Undecided, algorithm);
    parser.feed(bytes);
    parser.finish();
    NoteWhetherUsable(result);
    return result;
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
    const TCheckFileKind kind = CheckFileKindOf(checkFilePath);
    if (!kind.unsupported.empty()) {
        TCheckFile refused = fail(TCheckFileFailure::UnsupportedAlgorithm);
        refused.unsupported = kind.unsupported;
        return refused;
    }
    TCollected collected(result);
    TCheckFileParser parser(reading.folder ? *reading.folder : FolderOf(checkFilePath), collected,
                            TCheckSpacing::Undecided, {{}, kind.algorithm});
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
    NoteWhetherUsable(result);
    return result;
}
