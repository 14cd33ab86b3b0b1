// How the system spells and compares paths: the one spelling under which a path is listed, shown
// and saved, and when two spellings name one file. Windows takes either slash, resolves "." and
// ".." by the text, and compares names without case; POSIX takes a path's bytes as they are.
// Each system's part is in PathFormPosix.cpp or WindowsPath.cpp.
#pragma once

#include <string>

// Windows: backslashes only, "." and ".." resolved, no doubled separators, the drive letter in
// upper case; a relative path stays relative, a \\?\ or \\.\ path (which the system takes
// literally) stays as it is. POSIX: the path itself.
std::string NormalPath(const std::string& path);

// A key that is the same for two paths the file system takes for one name, made for hashing:
// Windows: the path in upper case. POSIX: the path itself.
std::string PathKey(const std::string& path);

// Whether the file system takes the two paths for one name. Windows: equal ignoring case, as
// the system compares names (CompareStringOrdinal). POSIX: byte for byte.
bool SamePath(const std::string& a, const std::string& b);
