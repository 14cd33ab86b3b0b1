// Paths on Windows: the core keeps them in UTF-8, the system calls take UTF-16. Shared by the file
// access and the writers, so that a path names the same file when it is read and when it is saved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// False when the bytes are not UTF-8.
bool WideFromUtf8(const std::string& text, std::wstring& wide);
std::string Utf8FromWide(const wchar_t* text, std::size_t length);
inline std::string Utf8FromWide(const std::wstring& text) {
    return Utf8FromWide(text.data(), text.size());
}

// The path in the form the system calls take: absolute, with the \\?\ prefix (\\?\UNC\ for a
// share), so that it may be longer than MAX_PATH and names exactly the file whose name it spells,
// even one ending in a dot or a space. Empty when the path is not UTF-8.
std::wstring SystemPathOf(const std::string& path);

// True for a path that names a device rather than a file: a \\.\ path, or a name that Windows
// reserves for one (CON, NUL, COM1, LPT1 ..., also with an extension: "NUL.txt").
bool NamesDevice(const std::string& path);

// The text in upper case as the system compares names: each UTF-16 unit by itself, the same in
// every locale.
std::wstring UpperCaseName(std::wstring_view text);
