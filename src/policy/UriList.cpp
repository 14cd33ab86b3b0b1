/*
 * Takes a dropped list apart line by line and sorts each URL in one pass: a file URL with no
 * remote host becomes a decoded path, other URLs are kept as written. The prefix is tested on the
 * raw line, and only what follows it is decoded.
 */
#include "UriList.h"

#include "PathForm.h"

namespace {

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A percent sign without two hex digits after it is copied as it stands: "%4" at the end
        // stays "%4", while "%E4" becomes the one byte 14 << 4 | 4 = 228.
        if (text[at] == '%' && at + 2 < text.size() && HexValue(text[at + 1]) >= 0 &&
            HexValue(text[at + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(text[at + 1]) << 4 | HexValue(text[at + 2]));
            at += 2;
        } else {
            bytes += text[at];
        }
    }
    return bytes;
}

// Only `text` is lowered, and only A to Z, so `start` has to be given in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != start[i]) return false;
    }
    return true;
}

}  // namespace

TDroppedPaths PathsFromUriList(std::string_view uriList) {
    TDroppedPaths dropped;
    while (!uriList.empty()) {
        std::size_t end = uriList.find('\n');
        if (end == std::string_view::npos) end = uriList.size();
        std::string_view line = uriList.substr(0, end);
        // The last line may lack its LF; removing one character more than is left would be
        // undefined.
        uriList.remove_prefix(end == uriList.size() ? end : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        // file:///path and file://localhost/path name a local file; file://host/path does not.
        if (StartsWithIgnoringCase(line, "file://")) {
            std::string_view rest = line.substr(7);
            // Nine of the ten characters go: the slash stays, as the start of the path.
            if (StartsWithIgnoringCase(rest, "localhost/")) rest.remove_prefix(9);
            if (rest.starts_with('/')) {
                dropped.paths.push_back(PathOfFileUrl(PercentDecoded(rest)));
                continue;
            }
        }
        dropped.others.emplace_back(line);
    }
    return dropped;
}
