// What both systems share of PathForm.h.
#include "PathForm.h"

std::string FolderOf(const std::string& path) {
    const std::size_t last = LastSeparator(path);
    if (last == std::string::npos) return {};
    // The root keeps its separator: "/a" gives "/", while "/a/b" gives "/a".
    if (last == 0) return path.substr(0, 1);
    return path.substr(0, last);
}

// A path that ends in a separator has an empty name.
std::string NameOf(const std::string& path) {
    const std::size_t last = LastSeparator(path);
    return last == std::string::npos ? path : path.substr(last + 1);
}
