#include "Verdict.h"

#include <algorithm>
#include <cctype>

#include "CheckFile.h"

TVerdict VerdictOf(const TEntry& entry) {
    if (!entry.expected) return TVerdict::Unchecked;
    switch (entry.result.outcome) {
        case TOutcome::Pending: return TVerdict::Unchecked;
        case TOutcome::Digested:
            return entry.result.digest == *entry.expected ? TVerdict::Matched
                                                          : TVerdict::Mismatched;
        default: return TVerdict::Unreadable;
    }
}

TVerdictCounts CountVerdicts(const std::vector<TEntry>& entries) {
    TVerdictCounts counts;
    for (const TEntry& entry : entries) {
        switch (VerdictOf(entry)) {
            case TVerdict::Unchecked: break;
            case TVerdict::Matched: ++counts.matched; break;
            case TVerdict::Mismatched: ++counts.mismatched; break;
            case TVerdict::Unreadable: ++counts.unreadable; break;
        }
    }
    return counts;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool IsHex(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

}  // namespace

TPastedDigest DigestFromPastedText(std::string_view text) {
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty()) return {{}, "剪贴板中没有文字"};
    if (const auto digest = DigestFromHexText(trimmed)) return {digest, {}};
    if (IsHex(trimmed)) {
        if (trimmed.size() == 40) return {{}, "剪贴板中是 SHA-1 值，不是 MD5 值"};
        if (trimmed.size() == 64) return {{}, "剪贴板中是 SHA-256 值，不是 MD5 值"};
        return {{}, "剪贴板中是 " + std::to_string(trimmed.size()) +
                        " 位十六进制数，MD5 值是 32 位"};
    }
    if (trimmed.find('\n') == std::string_view::npos) {
        const TCheckFile line = ParseCheckFile(trimmed, {});
        if (line.items.size() == 1) return {line.items.front().expected, {}};
    }
    std::string start(trimmed.substr(0, 40));
    if (trimmed.size() > start.size()) start += "…";
    return {{}, "剪贴板中没有 MD5 值：" + start};
}
