#include "WindowsPath.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "PathForm.h"

bool WideFromUtf8(const std::string& text, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(),
                                 length) == length;
}

std::string Utf8FromWide(const wchar_t* text, std::size_t length) {
    std::string utf8;
    if (length == 0) return utf8;
    const int size = static_cast<int>(length);
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return utf8;
    utf8.resize(static_cast<std::size_t>(bytes));
    ::WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

namespace {

bool StartsWith(const std::wstring& text, std::wstring_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsDriveAbsolute(const std::wstring& path) {
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return false;
    const wchar_t drive = path[0] | 0x20;  // lower case, for a letter
    return drive >= L'a' && drive <= L'z';
}

// The components of a path after its root, "." and ".." resolved by the text alone, as Windows
// resolves a path without the \\?\ prefix, and empty ones dropped. A ".." with nothing before it
// to take away stays where the path is relative, and goes where the root stops it.
template <typename TChar>
std::vector<std::basic_string_view<TChar>> ResolvedComponents(std::basic_string_view<TChar> rest,
                                                              bool relative) {
    using TView = std::basic_string_view<TChar>;
    static constexpr TChar Dot[] = {'.', 0}, DotDot[] = {'.', '.', 0};
    std::vector<TView> components;
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find(TChar('\\'), start);
        if (end == TView::npos) end = rest.size();
        const TView component = rest.substr(start, end - start);
        if (component == DotDot) {
            if (!components.empty() && components.back() != DotDot) {
                components.pop_back();
            } else if (relative) {
                components.push_back(component);
            }
        } else if (!component.empty() && component != Dot) {
            components.push_back(component);
        }
        start = end + 1;
    }
    return components;
}

// The root and the rest resolved, for the prefix, which asks the system to take the path
// literally.
std::wstring Joined(std::wstring root, const std::wstring& rest) {
    const auto components = ResolvedComponents(std::wstring_view(rest), false);
    for (const std::wstring_view component : components) {
        root += L'\\';
        root += component;
    }
    // A drive's root folder needs its backslash: \\?\C: alone names the volume, not the folder.
    if (components.empty()) root += L'\\';
    return root;
}

std::wstring CurrentFolder() {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    folder.resize(::GetCurrentDirectoryW(size, folder.data()));
    return folder;
}

std::wstring FullPathOf(const std::wstring& path) {
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    full.resize(::GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
    return full;
}

std::wstring PrefixedPathOf(std::wstring path, int depth) {
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) return path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) return path;

    if (IsDriveAbsolute(path)) return Joined(L"\\\\?\\" + path.substr(0, 2), path.substr(3));
    if (StartsWith(path, L"\\\\")) {
        // \\server\share\rest: the server and the share are the root that ".." stops at.
        const std::size_t server = path.find(L'\\', 2);
        const std::size_t share =
            server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        if (share == std::wstring::npos) return L"\\\\?\\UNC\\" + path.substr(2);
        return Joined(L"\\\\?\\UNC\\" + path.substr(2, share - 2), path.substr(share + 1));
    }
    if (depth > 0) return path;  // the system gave back no absolute path; take it as it is
    // A plain relative path is put after the current folder by hand, because GetFullPathNameW
    // would cut the dots and spaces off the end of its name. Paths relative to the current
    // drive's root ("\x") or to another drive's current folder ("D:x") are rare enough to leave
    // to the system.
    const bool plainRelative =
        !path.empty() && path[0] != L'\\' && !(path.size() >= 2 && path[1] == L':');
    return PrefixedPathOf(plainRelative ? CurrentFolder() + L'\\' + path : FullPathOf(path),
                          depth + 1);
}

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
    return text.size() == upper.size() &&
           std::equal(text.begin(), text.end(), upper.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

std::wstring SystemPathOf(const std::string& path) {
    std::wstring wide;
    if (!WideFromUtf8(path, wide) || wide.empty()) return {};
    return PrefixedPathOf(std::move(wide), 0);
}

bool NamesDevice(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) return true;

    // Windows takes the last name up to its first dot or colon, trailing spaces cut, as a device
    // when that is one of the reserved names, in whatever folder it stands.
    const std::size_t nameStart = path.find_last_of("\\/:") + 1;  // npos + 1 is 0
    std::string_view name(path);
    name.remove_prefix(nameStart);
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);

    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (EqualsIgnoringCase(name, device)) return true;
    }
    // COM0..COM9 and LPT0..LPT9, and COM or LPT followed by a superscript 1, 2 or 3.
    if (name.size() < 4) return false;
    const std::string_view stem = name.substr(0, 3);
    if (!EqualsIgnoringCase(stem, "COM") && !EqualsIgnoringCase(stem, "LPT")) return false;
    const std::string_view number = name.substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

std::wstring UpperCaseName(std::wstring_view text) {
    std::wstring upper(text);
    if (upper.empty()) return upper;
    const int length = static_cast<int>(text.size());
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), length, upper.data(),
                    length, nullptr, nullptr, 0);
    return upper;
}

std::string NormalPath(const std::string& path) {
    std::string text = path;
    std::replace(text.begin(), text.end(), '/', '\\');
    if (text.rfind("\\\\?\\", 0) == 0 || text.rfind("\\\\.\\", 0) == 0) return text;
    const bool endsInSeparator = !text.empty() && text.back() == '\\';

    // The root, which ".." never climbs above: a drive's root folder "C:\", a drive alone "C:"
    // (its current folder), a share "\\server\share\", the current drive's root "\", or
    // nothing for a relative path, where a leading ".." stays.
    std::string root;
    std::size_t rest = 0;
    const bool drive =
        text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
    if (drive) {
        root = {static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))), ':'};
        rest = 2;
        if (text.size() > 2 && text[2] == '\\') {
            root += '\\';
            rest = 3;
        }
    } else if (text.rfind("\\\\", 0) == 0) {
        const std::size_t server = text.find('\\', 2);
        const std::size_t share =
            server == std::string::npos ? server : text.find('\\', server + 1);
        if (share == std::string::npos) return text;
        root = text.substr(0, share + 1);
        rest = share + 1;
    } else if (!text.empty() && text[0] == '\\') {
        root = "\\";
        rest = 1;
    }
    const bool relative = root.empty() || (drive && root.size() == 2);
    const auto components = ResolvedComponents(std::string_view(text).substr(rest), relative);
    std::string normal = root;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) normal += '\\';
        normal += components[i];
    }
    // Nothing left of a path that named something: the folder it started from.
    if (normal.empty()) return text.empty() ? text : ".";
    if (endsInSeparator && !components.empty()) normal += '\\';
    return normal;
}

std::string PathKey(const std::string& path) {
    std::wstring wide;
    if (!WideFromUtf8(path, wide)) return path;
    return Utf8FromWide(UpperCaseName(wide));
}

bool SamePath(std::string_view a, std::string_view b) {
    if (a == b) return true;
    std::wstring wideA, wideB;
    if (!WideFromUtf8(std::string(a), wideA) || !WideFromUtf8(std::string(b), wideB)) return false;
    return ::CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}
