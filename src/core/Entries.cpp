#include "Entries.h"

#include <cstdio>

std::string ResultLine(const TFileResult& result) {
    switch (result.outcome) {
        case TOutcome::Pending: return {};
        case TOutcome::Digested: return DigestToText(result.digest);
        case TOutcome::Missing: return "文件不存在";
        case TOutcome::NotRegular: return "不是普通文件";
        case TOutcome::OpenFailed: return "无法打开：" + result.reason;
        case TOutcome::ReadFailed: return "读取出错：" + result.reason;
        case TOutcome::Changed: return result.reason;
    }
    return {};
}

std::string FailureMessage(const TEntry& entry) {
    const char* action = entry.result.outcome == TOutcome::OpenFailed ? "open" : "read";
    return std::string("Cannot ") + action + " file \"" + DisplayTextOf(entry.path) + "\". " +
           entry.result.reason;
}

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0 when none starts there. Overlong
// forms, surrogates and values past U+10FFFF are not valid.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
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
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

std::string DisplayTextOf(const std::string& path) {
    std::string shown;
    shown.reserve(path.size());
    for (std::size_t at = 0; at < path.size();) {
        if (const std::size_t length = Utf8SequenceAt(path, at)) {
            shown.append(path, at, length);
            at += length;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(path[at]));
            shown += escaped;
            ++at;
        }
    }
    return shown;
}
