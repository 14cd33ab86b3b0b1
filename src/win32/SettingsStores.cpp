/*
 * Reads and writes named settings through two interchangeable stores, one calling the registry API
 * and one the INI profile API. SettingsStoreFor picks between them by probing the disk when it is
 * called, and the caller then works through the shared interface. Names and texts are widened to
 * UTF-16 on the way in, and texts come back as UTF-8. A read that finds nothing usable gives
 * nullopt, which leaves the default to the caller.
 */
#include "SettingsStores.h"

#include <cerrno>
#include <climits>
#include <cwchar>

#include "Win32Text.h"

namespace {

constexpr wchar_t IniSection[] = L"CheckMD5";

// Widens char by char without decoding, so names must be plain ASCII.
std::wstring WideName(std::string_view name) { return std::wstring(name.begin(), name.end()); }

// A whole decimal number that an int holds, and nothing else.
std::optional<int> NumberOf(const std::wstring& text) {
    // Without this, wcstoll would turn an empty text into a valid 0.
    if (text.empty()) return std::nullopt;
    wchar_t* end = nullptr;
    errno = 0;
    const long long number = std::wcstoll(text.c_str(), &end, 10);
    // "12x" stops at the x and is refused; 3000000000 fits a long long but is above INT_MAX, so it
    // is refused too.
    if (*end != L'\0' || errno != 0 || number < INT_MIN || number > INT_MAX) return std::nullopt;
    return int(number);
}

}  // namespace

std::optional<std::string> TRegistrySettings::text(std::string_view name) const {
    const std::wstring valueName = WideName(name);
    DWORD bytes = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), valueName.c_str(), RRF_RT_REG_SZ, nullptr,
                       nullptr, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The first call gave the size in bytes: 8 bytes make 4 + 1 = 5 characters here, and the
    // resize below cuts the text at its first terminator.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = DWORD(value.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), valueName.c_str(), RRF_RT_REG_SZ, nullptr,
                       value.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(std::wcslen(value.c_str()));
    return Utf8FromWide(value);
}

std::optional<int> TRegistrySettings::number(std::string_view name) const {
    DWORD value = 0, bytes = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), WideName(name).c_str(), RRF_RT_REG_DWORD,
                       nullptr, &value, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Undoes the cast in setNumber: -1 is stored as 0xFFFFFFFF and comes back as -1.
    return int(value);
}

void TRegistrySettings::setText(std::string_view name, const std::string& value) {
    const std::wstring wide = Wide(value);
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), WideName(name).c_str(), REG_SZ, wide.c_str(),
                      DWORD((wide.size() + 1) * sizeof(wchar_t)));
}

void TRegistrySettings::setNumber(std::string_view name, int value) {
    const DWORD stored = DWORD(value);
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), WideName(name).c_str(), REG_DWORD, &stored,
                      sizeof stored);
}

std::optional<std::string> TIniSettings::text(std::string_view name) const {
    // A value is never kept empty: empty is what a missing one reads as.
    std::wstring value(32768, L'\0');
    // The call returns the characters copied without the terminator, so the resize leaves just the
    // text.
    value.resize(::GetPrivateProfileStringW(IniSection, WideName(name).c_str(), L"", value.data(),
                                            DWORD(value.size()), path_.c_str()));
    if (value.empty()) return std::nullopt;
    return Utf8FromWide(value);
}

std::optional<int> TIniSettings::number(std::string_view name) const {
    const std::optional<std::string> value = text(name);
    return value ? NumberOf(Wide(*value)) : std::nullopt;
}

void TIniSettings::setText(std::string_view name, const std::string& value) {
    // Windows writes an INI file in UTF-16 only where the file already starts with its mark;
    // else in the ANSI code page, which cannot spell every path.
    const HANDLE file = ::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW succeeds only where no file exists, so an existing file keeps its contents. The
    // handle shares nothing and must be closed before the profile call opens the file.
    if (file != INVALID_HANDLE_VALUE) {
        const wchar_t mark = 0xFEFF;
        DWORD written = 0;
        ::WriteFile(file, &mark, sizeof mark, &written, nullptr);
        ::CloseHandle(file);
    }
    ::WritePrivateProfileStringW(IniSection, WideName(name).c_str(), Wide(value).c_str(),
                                 path_.c_str());
}

void TIniSettings::setNumber(std::string_view name, int value) {
    // Going through setText gives a new file its mark even when a number is saved first.
    setText(name, std::to_string(value));
}

std::shared_ptr<ISettingsStore> SettingsStoreFor(const std::wstring& programFolder) {
    const std::wstring marker = programFolder + L"\\portable";
    // Only existence counts: the contents are not read, and a folder of that name would do as
    // well.
    if (::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return std::make_shared<TIniSettings>(programFolder + L"\\CheckMD5.ini");
    }
    return std::make_shared<TRegistrySettings>();
}
