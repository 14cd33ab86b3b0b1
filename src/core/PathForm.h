// How the system spells and compares paths: its separators, what makes a path absolute, the one
// spelling under which a path is listed, shown and saved, and when two spellings name one file.
// Windows takes either slash, resolves "." and ".." by the text, and compares names without case;
// POSIX takes a path's bytes as they are. Each system's part is in PathFormPosix.cpp or
// PathFormWindows.cpp (with WindowsPath.cpp, where the UTF-16 forms are made); what both share
// is in PathForm.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Windows: backslashes only, "." and ".." resolved, no doubled separators, the drive letter in
// upper case; a relative path stays relative, a \\?\ or \\.\ path (which the system takes
// literally) stays as it is. POSIX: the path itself.
std::string NormalPath(const std::string& path);

// A key that is the same for two paths the file system takes for one name, made for hashing:
// Windows: the path in upper case. POSIX: the path itself.
std::string PathKey(const std::string& path);

// Whether the file system takes the two paths for one name. Windows: equal ignoring case, as
// the system compares names (CompareStringOrdinal). POSIX: byte for byte.
bool SamePath(std::string_view a, std::string_view b);

// Whether two paths name one file exactly when their bytes are equal: POSIX. Windows: no (case).
bool NamesAreTheirBytes();

// The hash of the path's key (PathKey), made without building the key where it is the path.
std::size_t PathKeyHash(std::string_view path);

// The path without what names nothing of its own, so that two spellings of one name compare
// equal by their text: Windows: NormalPath. POSIX: without "." parts and doubled slashes
// ("./a//b" is "a/b"); ".." stays, since through a link it need not lead back.
std::string PlainPath(const std::string& path);

// Whether PlainPath(path) is the path itself, told without making it: a name read from a list
// or met in a walk mostly is, and then costs no copy.
bool IsPlainPath(std::string_view path);

// A name taken as it stands rather than against a folder.
bool IsAbsoluteName(std::string_view name);

// Where the last folder separator of a path is; npos for a bare name.
std::size_t LastSeparator(const std::string& path);

// The folder part of a path, without the last separator; empty for a bare name.
std::string FolderOf(const std::string& path);

// The last part of a path, after its last separator.
std::string NameOf(const std::string& path);

// The name in the folder, joined by the system's own separator.
std::string JoinedPath(const std::string& folder, const std::string& name);

// A path as a check file spells it: Windows: with forward slashes, which every reader takes as
// separators and md5sum need not escape. POSIX: the path itself.
std::string PathAsWritten(std::string path);

// The local path that the path part of a file:// URL ("/home/a b/x", "/C:/folder/x") names,
// percent escapes already decoded.
std::string PathOfFileUrl(std::string urlPath);
