// A second start hands its paths to the window already open, and ends: the message between the
// two. Each face carries it its own way (a local socket, WM_COPYDATA); this is what it holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "CheckMD5 paths 1\n", then each path as its length in decimal, a newline and its bytes. Paths
// may hold any byte, a newline included.
std::string HandOverMessage(const std::vector<std::string>& paths);

// The paths, once the whole message is there; nothing while more is to come or for bytes that
// are no such message (malformed is then set, so that the sender is dropped).
std::optional<std::vector<std::string>> PathsFromHandOver(std::string_view message,
                                                          bool& malformed);
