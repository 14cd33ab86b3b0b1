// The window's settings on Windows: in the registry under HKEY_CURRENT_USER, or, for a copy run
// from a folder of its own (a USB stick), in CheckMD5.ini beside the program, where a file named
// "portable" says so. The portable zip ships that file; the installer does not, and its
// uninstaller removes the registry key.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <memory>
#include <string>

#include "Settings.h"

inline constexpr wchar_t SettingsKey[] = L"Software\\Orlix\\CheckMD5";

// Texts as REG_SZ, numbers as REG_DWORD; a value of the other type is not there.
class TRegistrySettings final : public ISettingsStore {
public:
    explicit TRegistrySettings(std::wstring key = SettingsKey) : key_(std::move(key)) {}

    std::optional<std::string> text(std::string_view name) const override;
    std::optional<int> number(std::string_view name) const override;
    void setText(std::string_view name, const std::string& value) override;
    void setNumber(std::string_view name, int value) override;

private:
    std::wstring key_;
};

// One section of an INI file in UTF-16, so that any path can be kept.
class TIniSettings final : public ISettingsStore {
public:
    explicit TIniSettings(std::wstring path) : path_(std::move(path)) {}

    std::optional<std::string> text(std::string_view name) const override;
    std::optional<int> number(std::string_view name) const override;
    void setText(std::string_view name, const std::string& value) override;
    void setNumber(std::string_view name, int value) override;

private:
    std::wstring path_;
};

// The store for the program in that folder: the INI file beside it where "portable" is there,
// else the registry.
std::shared_ptr<ISettingsStore> SettingsStoreFor(const std::wstring& programFolder);
