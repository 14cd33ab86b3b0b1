/*
 * Checks UTF-8 and turns UTF-16 bytes into it. IsValidUtf8 steps through a text by the lengths
 * Utf8SequenceAt finds, and Utf8FromUtf16 joins surrogate pairs and writes each character with
 * AppendUtf8. TUtf16Decoder passes its pieces to that same function, holding back the bytes a cut
 * may have split, so finish() has to follow the last piece or those bytes are lost.
 */
#include "TextDecoding.h"

#include <cstdint>

// The lead byte is read unchecked, so at must be below text.size().
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        // A continuation byte, C0 or C1 (which could only begin overlong forms), or F5 and above.
        return 0;
    }
    if (text.size() - at < length) return 0;
    // Only the second byte has a narrowed range: E0 80 80 fails because 80 is below A0, and ED A0
    // 80, which would be U+D800, because A0 is above 9F.
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, at);
        // Zero has to end the loop, as it would never advance.
        if (length == 0) return false;
        at += length;
    }
    return true;
}

namespace {

// U+20AC, for example, takes the three-byte branch and becomes E2 82 AC. Surrogates are not caught
// here; the caller replaces them first.
void AppendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

constexpr std::uint32_t Replacement = 0xFFFD;

}  // namespace

std::string Utf8FromUtf16(std::string_view bytes, bool bigEndian) {
    const auto unitAt = [&](std::size_t at) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at + 1 < bytes.size()) {
        const std::uint32_t unit = unitAt(at);
        at += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < bytes.size()) {
            const std::uint32_t low = unitAt(at);
            // The second unit is consumed only when it completes the pair; otherwise it is decoded
            // by itself, so D83D 0041 gives U+FFFD and then "A". D83D DE00 gives 10000 + F400 +
            // 200 = 1F600.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                at += 2;
                AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        AppendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? Replacement : unit);
    }
    if (at < bytes.size()) AppendUtf8(text, Replacement);
    return text;
}

std::string TUtf16Decoder::decode(std::string_view piece) {
    held_.append(piece);
    // Rounded down to whole units. Little-endian 3D D8 00 gives 2 here, then 0 because D8 marks a
    // first half, so all three bytes wait; a following DE completes U+1F600.
    std::size_t end = held_.size() & ~std::size_t(1);
    if (end >= 2) {
        const auto first = static_cast<unsigned char>(held_[end - 2]);
        const auto second = static_cast<unsigned char>(held_[end - 1]);
        const unsigned high = bigEndian_ ? first : second;
        if (high >= 0xD8 && high <= 0xDB) end -= 2;  // a pair's first half
    }
    std::string text = Utf8FromUtf16(std::string_view(held_).substr(0, end), bigEndian_);
    held_.erase(0, end);
    return text;
}

std::string TUtf16Decoder::finish() {
    // A waiting first half and an odd byte each become a U+FFFD of their own, so up to two come
    // out.
    std::string text = Utf8FromUtf16(held_, bigEndian_);
    held_.clear();
    return text;
}
