/*
 * Packs a list of paths into one length-prefixed message and unpacks it again on the receiving
 * side. The reader takes the whole message gathered so far and starts afresh on each call, so it
 * keeps no state between calls.
 */
#include "HandOver.h"

#include <charconv>

namespace {

constexpr std::string_view Header = "CheckMD5 paths 1\n";

// A second start with tens of thousands of paths is fine; a stranger's endless stream is not.
constexpr std::size_t MaxMessage = std::size_t{256} << 20;

}  // namespace

std::string HandOverMessage(const std::vector<std::string>& paths) {
    std::string message(Header);
    message += std::to_string(paths.size()) + '\n';
    // The length goes before the bytes, so nothing in a path needs escaping: the single path "a b"
    // gives the header, "1\n", "3\n" and "a b".
    for (const std::string& path : paths) {
        message += std::to_string(path.size()) + '\n';
        message += path;
    }
    return message;
}

std::optional<std::vector<std::string>> PathsFromHandOver(std::string_view message,
                                                          bool& malformed) {
    malformed = false;
    const auto number = [&](std::size_t& value) -> bool {
        const std::size_t end = message.find('\n');
        // No newline yet means the number may still be arriving, so malformed stays false and the
        // caller can try again with more bytes.
        if (end == std::string_view::npos) return false;
        const auto [last, error] = std::from_chars(message.data(), message.data() + end, value);
        if (error != std::errc() || last != message.data() + end || end == 0) {
            malformed = true;
            return false;
        }
        message.remove_prefix(end + 1);
        return true;
    };
    if (message.size() > MaxMessage) {
        malformed = true;
        return std::nullopt;
    }
    // A short message is still good while it is a beginning of the header; an empty one counts as
    // such.
    if (message.size() < Header.size()) {
        malformed = !Header.starts_with(message);
        return std::nullopt;
    }
    if (!message.starts_with(Header)) {
        malformed = true;
        return std::nullopt;
    }
    message.remove_prefix(Header.size());
    std::size_t count = 0;
    if (!number(count)) return std::nullopt;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t length = 0;
        if (!number(length)) return std::nullopt;
        if (message.size() < length) return std::nullopt;
        paths.emplace_back(message.substr(0, length));
        message.remove_prefix(length);
    }
    // Bytes left after the last counted path mean that the count and the content disagree.
    if (!message.empty()) {
        malformed = true;
        return std::nullopt;
    }
    return paths;
}
