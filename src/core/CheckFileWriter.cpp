#include "CheckFileWriter.h"

#include "Algorithms.h"
#include "CheckNames.h"
#include "Verdict.h"

namespace {

// The name a check file saved in folder gives the file at path.
std::string NameFor(std::string path, std::string folder) {
    path = PathAsWritten(std::move(path));
    folder = PathAsWritten(std::move(folder));
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return path;
    if (folder == "/") return path.size() > 1 && path[0] == '/' ? path.substr(1) : path;
    if (path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
        path[folder.size()] == '/') {
        return path.substr(folder.size() + 1);
    }
    return path;
}

// The digest a check file holds for the entry: what the file ought to hold, where that is known,
// so that a check file written after a failed check does not pass off the damaged file's digest
// as the good one; else what it was found to hold.
const TAnyDigest* WrittenDigest(const TEntry& entry) {
    if (entry.expected) return &*entry.expected;
    if (entry.result.outcome == TOutcome::Digested) return &entry.result.digest;
    return nullptr;
}

}  // namespace

std::vector<TAlgorithm> CheckFileAlgorithms(const std::vector<TEntry>& entries) {
    bool present[AlgorithmCount] = {};
    for (const TEntry& entry : entries) {
        if (const TAnyDigest* digest = WrittenDigest(entry)) {
            present[std::size_t(digest->algorithm)] = true;
        }
    }
    std::vector<TAlgorithm> algorithms;
    for (const TAlgorithmFacts& facts : Algorithms()) {
        if (present[std::size_t(facts.algorithm)]) algorithms.push_back(facts.algorithm);
    }
    return algorithms;
}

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

void AppendCheckLine(std::string& text, const TAnyDigest& digest, std::string_view name,
                     const TLineForm& form) {
    const TListForm lines = FactsOf(digest.algorithm).lines;
    const bool sfv = lines == TListForm::Sfv && !form.tagged;
    // An .sfv line keeps a backslash as the name's own, as Windows' tools write folders; it is
    // escaped only where the name could not be read back otherwise: readers take the blanks
    // before the digest for the gap, so a name ending in one is escaped too, and a line starting
    // with ';' is a comment, so a name starting with one is escaped as well.
    const bool escaped =
        form.end != TLineForm::Nul &&
        (sfv ? name.find_first_of("\n\r") != std::string_view::npos ||
                   (!name.empty() && (name.front() == '\\' || name.front() == ';' ||
                                      name.back() == ' ' || name.back() == '\t'))
             : name.find_first_of("\\\n\r") != std::string_view::npos);
    if (escaped) text += '\\';
    const auto appendName = [&] {
        if (escaped) {
            text += EscapedName(name);
        } else {
            text += name;
        }
    };
    if (sfv) {
        // As rhash --sfv writes it: the name, one blank, the digest in capitals.
        appendName();
        text += ' ';
        for (const char digit : AnyDigestToText(digest))
            text += digit >= 'a' ? char(digit - 'a' + 'A') : digit;
    } else if (form.tagged || lines == TListForm::Tagged) {
        text += FactsOf(digest.algorithm).tag;
        text += " (";
        appendName();
        text += ") = ";
        text += AnyDigestToText(digest);
    } else {
        text += AnyDigestToText(digest);
        text += form.binary ? " *" : "  ";
        appendName();
    }
    switch (form.end) {
        case TLineForm::Lf: text += '\n'; break;
        case TLineForm::CrLf: text += "\r\n"; break;
        case TLineForm::Nul: text += '\0'; break;
    }
}

std::string CheckFileBytes(const std::vector<TEntry>& entries, const std::string& checkFileFolder,
                           std::size_t& leftOut, std::size_t* mismatched) {
    leftOut = 0;
    if (mismatched != nullptr) *mismatched = 0;
    const bool tagged = CheckFileAlgorithms(entries).size() > 1;
    std::string bytes;
    for (const TEntry& entry : entries) {
        // Its line is the file it moved to's, under that file's name.
        if (!entry.movedTo.empty()) continue;
        const TAnyDigest* digest = WrittenDigest(entry);
        if (digest == nullptr) {
            ++leftOut;
            continue;
        }
        if (mismatched != nullptr && VerdictOf(entry) == TVerdict::Mismatched) ++*mismatched;
        // An .sfv line starts with its name, whose first bytes could pass for a byte order mark
        // at the file's start; a comment first, as rhash writes one, keeps the file as written.
        if (bytes.empty() && !tagged && FactsOf(digest->algorithm).lines == TListForm::Sfv)
            bytes += "; CheckMD5\n";
        AppendCheckLine(bytes, *digest, NameFor(entry.path, checkFileFolder), {.tagged = tagged});
    }
    return bytes;
}
