// A digest whose algorithm was taken from its length alone may be of another algorithm of that
// length: "d41d8cd9…  name" in a list named "sums.txt" is MD5's as md5sum takes it, or XXH128's.
// A file that does not match such a digest is read once more with each of the others before it
// is called changed.
#pragma once

#include <optional>
#include <string>

#include "any_digest.h"

// Reads the file at path once, digesting it with every other algorithm of the expected digest's
// length; the digest of the first that gives the expected bytes, else nothing (also when the file
// cannot be read whole, or changed while read).
std::optional<TAnyDigest> MatchAmongOthersOfLength(const std::string& path,
                                                   const TAnyDigest& expected);
