#include "ShellQuoting.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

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
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data()) + at;
    const std::size_t left = name.size() - at;
    const unsigned char lead = bytes[0];
    if (lead < 0x80) return {1, lead >= 0x20 && lead < 0x7F};
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, false};
    }
    if (left < length || bytes[1] < low || bytes[1] > high) return {1, false};
    for (std::size_t i = 2; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return {1, false};
    }
    // The characters a terminal would not show as themselves: the C1 controls, the line and
    // paragraph separators, and the noncharacters.
    const std::uint32_t code = CodeOf(bytes, length);
    const bool printable = !(code >= 0x80 && code <= 0x9F) && code != 0x2028 && code != 0x2029 &&
                           !(code >= 0xFDD0 && code <= 0xFDEF) && (code & 0xFFFE) != 0xFFFE;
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
