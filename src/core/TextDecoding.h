// Text in the encodings that check files come in, turned into UTF-8 and back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The length of the valid UTF-8 sequence that starts at text[at], or 0 when none does. Overlong
// forms, surrogates and values past U+10FFFF are not valid.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);

bool IsValidUtf8(std::string_view text);

// UTF-16 without its byte order mark. A lone surrogate or an odd last byte becomes U+FFFD, so
// that one broken name does not cost the other lines.
std::string Utf8FromUtf16(std::string_view bytes, bool bigEndian);

// UTF-16 as it comes in pieces: each piece's characters come out at once, and only what a cut
// may have split (an odd byte, the first half of a surrogate pair) waits for the next piece. So
// a text of N bytes costs N to decode however it is cut, with line breaks or without, and the
// text is the same as Utf8FromUtf16 makes of the whole.
class TUtf16Decoder {
public:
    explicit TUtf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

    std::string decode(std::string_view piece);
    // What waited at the end, as U+FFFD.
    std::string finish();

private:
    bool bigEndian_;
    std::string held_;  // at most three bytes between pieces
};

// GBK (Windows code page 936), the encoding Chinese Windows writes text files in. Converters
// are costly to set up, so one object serves a whole file.
class TGbkText {
public:
    TGbkText();
    ~TGbkText();
    TGbkText(const TGbkText&) = delete;
    TGbkText& operator=(const TGbkText&) = delete;

    // Empty when the bytes are not GBK.
    std::optional<std::string> toUtf8(std::string_view gbk);
    // Empty when the text has a character GBK lacks.
    std::optional<std::string> fromUtf8(std::string_view utf8);

private:
#ifndef _WIN32
    void* toUtf8_;    // iconv_t
    void* fromUtf8_;  // iconv_t
#endif
};
