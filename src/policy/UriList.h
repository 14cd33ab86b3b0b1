// What a file manager hands over when files are dropped: a text/uri-list, one URL a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TDroppedPaths {
    std::vector<std::string> paths;   // the file system's bytes, percent-decoded
    std::vector<std::string> others;  // what names no local file (http://..., a remote host)
};

// Lines starting with '#' are comments; lines end with CR LF (or LF alone). A file URL's path is
// percent-decoded to bytes as they stand, so that a name that is not UTF-8 arrives unchanged.
TDroppedPaths PathsFromUriList(std::string_view uriList);
