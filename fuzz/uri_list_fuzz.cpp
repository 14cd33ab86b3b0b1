// The list of URLs a file manager hands over when files are dropped, over any bytes. Beyond not
// crashing: every path is absolute, nothing comes from a blank line or a comment, and the paths
// read, written again as file URLs with every byte percent-encoded, are read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "UriList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    const TDroppedPaths dropped = PathsFromUriList(list);
    std::size_t lines = 0;
    for (const char c : list) lines += c == '\n';
    Require(dropped.paths.size() + dropped.others.size() <= lines + 1, "at most one URL a line");
    for (const std::string& other : dropped.others) {
        Require(!other.empty() && other.front() != '#' && other.find('\n') == std::string::npos,
                "what names no local file is a line of its own, not blank, not a comment");
    }

    std::string written;
    for (const std::string& path : dropped.paths) {
        Require(!path.empty() && path.front() == '/', "a local file's path is absolute");
        written += "file://";
        for (const char c : path) {
            constexpr char Digits[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            written += c == '/' ? std::string("/")
                                : std::string{'%', Digits[byte >> 4], Digits[byte & 15]};
        }
        written += "\r\n";
    }
    const TDroppedPaths back = PathsFromUriList(written);
    Require(back.paths == dropped.paths && back.others.empty(), "the paths are read back");
    return 0;
}
