#include "Verdict.h"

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

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsHex(std::string_view text) {
    for (const char c : text) {
        if (HexValue(c) < 0) return false;
    }
    return !text.empty();
}

}  // namespace

TPastedDigest DigestFromPastedText(std::string_view text) {
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty()) return {{}, "剪贴板中没有文字"};
    if (IsHex(trimmed)) {
        if (trimmed.size() == 32) {
            TDigest digest;
            for (std::size_t i = 0; i < digest.size(); ++i) {
                digest[i] = static_cast<std::uint8_t>(HexValue(trimmed[2 * i]) * 16 +
                                                      HexValue(trimmed[2 * i + 1]));
            }
            return {digest, {}};
        }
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
