#include "ShellQuoting.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "TextDecoding.h"
#include "UnprintableCharacters.h"

namespace {

// One character of the name: a byte of ASCII, a UTF-8 sequence, or a byte that starts none.
struct TUnit {
    std::size_t length = 1;
    bool printable = true;
};

std::uint32_t CodeOf(const unsigned char* bytes, std::size_t length) {
    std::uint32_t code = bytes[0] & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (bytes[i] & 0x3F);
    return code;
}

TUnit UnitAt(const std::string& name, std::size_t at) {
    const std::size_t length = Utf8SequenceAt(name, at);
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data()) + at;
    if (length == 0) return {1, false};
    if (length == 1) return {1, bytes[0] >= 0x20 && bytes[0] < 0x7F};
    // The characters md5sum does not print as themselves in a UTF-8 locale: the C1 controls,
    // the format characters, the noncharacters and the code points Unicode has not assigned.
    const std::uint32_t code = CodeOf(bytes, length);
    const auto* range = std::upper_bound(
        std::begin(UnprintableCharacters), std::end(UnprintableCharacters), code,
        [](std::uint32_t at, const TCodeRange& candidate) { return at < candidate.first; });
    const bool printable =
        range == std::begin(UnprintableCharacters) || code > std::prev(range)->last;
    return {length, printable};
}

// Characters a shell would act on; '#' and '~' only where a word begins.
bool IsShellSpecial(char c, std::size_t at) {
    constexpr std::string_view Special = " !\"$&'()*:;<=>?[\\^`|";
    return Special.find(c) != std::string_view::npos || (at == 0 && (c == '#' || c == '~'));
}

// Characters that md5sum leaves as they are between double quotes; '#' and '~' only where a word
// begins, where they are the reason for the quotes.
bool IsPlainInDoubleQuotes(char c, std::size_t at) {
    if (c == '#' || c == '~') return at == 0;
    constexpr std::string_view Plain = " %'+,-./:@]_";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           Plain.find(c) != std::string_view::npos;
}

void AppendEscape(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\a': out += "\\a"; return;
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\v': out += "\\v"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default: {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            out += octal;
        }
    }
}

}  // namespace

std::string ShellQuoted(const std::string& name) {
    if (name.empty()) return "''";
    bool needsQuotes = false;
    bool hasSingleQuote = false;
    bool allPlainInDoubleQuotes = true;
    for (std::size_t at = 0; at < name.size();) {
        const TUnit unit = UnitAt(name, at);
        if (!unit.printable) {
            needsQuotes = true;
            allPlainInDoubleQuotes = false;
        } else if (unit.length == 1) {
            needsQuotes = needsQuotes || IsShellSpecial(name[at], at);
            hasSingleQuote = hasSingleQuote || name[at] == '\'';
            allPlainInDoubleQuotes = allPlainInDoubleQuotes && IsPlainInDoubleQuotes(name[at], at);
        }
        at += unit.length;
    }
    if (!needsQuotes) return name;
    if (hasSingleQuote && allPlainInDoubleQuotes) return '"' + name + '"';

    std::string out = "'";
    bool quoted = true;
    for (std::size_t at = 0; at < name.size();) {
        const TUnit unit = UnitAt(name, at);
        if (!unit.printable) {
            if (quoted) out += '\'';
            quoted = false;
            out += "$'";
            // A run of such characters shares one $'...'.
            while (at < name.size()) {
                const TUnit next = UnitAt(name, at);
                if (next.printable) break;
                for (std::size_t i = 0; i < next.length; ++i) {
                    AppendEscape(out, static_cast<unsigned char>(name[at + i]));
                }
                at += next.length;
            }
            out += '\'';
            continue;
        }
        if (name[at] == '\'') {
            out += quoted ? "'\\''" : "\\''";
            quoted = true;
        } else {
            if (!quoted) out += '\'';
            quoted = true;
            out.append(name, at, unit.length);
        }
        at += unit.length;
    }
    if (quoted) out += '\'';
    return out;
}
