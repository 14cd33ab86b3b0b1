#include "Entries.h"

#include <cstdio>

#include "TextDecoding.h"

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
