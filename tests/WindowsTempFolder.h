// A fresh folder for one Windows test's files, removed with everything in it afterwards. Files
// are made with literal (\\?\) paths, so that long names and names ending in a dot need nothing
// from the program under test.
#pragma once

#ifdef _WIN32

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowsPath.h"

inline void Check(bool done, const char* what) {
    if (!done) {
        throw std::runtime_error(std::string(what) + " failed, error " +
                                 std::to_string(::GetLastError()));
    }
}

// The exact file an absolute path spells, with no trimming of dots or spaces and no length limit.
inline std::wstring Literal(const std::string& absolutePath) {
    std::wstring wide;
    WideFromUtf8(absolutePath, wide);
    return L"\\\\?\\" + wide;
}

inline void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// Under the system's temporary folder, by a name no other folder there has. Wine hands out the
// same process ids run after run, and an interrupted run leaves its folders behind: a name is
// drawn at random, and drawn again while it is taken.
class TTempFolder {
public:
    TTempFolder() {
        wchar_t temp[MAX_PATH + 1];
        Check(::GetTempPathW(MAX_PATH + 1, temp) != 0, "GetTempPathW");
        static std::mt19937_64 draw{std::random_device{}() ^ ::GetTickCount64()};
        for (;;) {
            char name[32];
            std::snprintf(name, sizeof name, "checkmd5-test-%016llx",
                          static_cast<unsigned long long>(draw()));
            path_ = Utf8FromWide(temp, std::wcslen(temp)) + name;
            if (::CreateDirectoryW(Literal(path_).c_str(), nullptr)) return;
            Check(::GetLastError() == ERROR_ALREADY_EXISTS, "CreateDirectoryW");
        }
    }
    ~TTempFolder() { RemoveTree(Literal(path_)); }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string path(const std::string& name) const { return path_ + "\\" + name; }

    // Writes the file at name, which may lie in folders of its own; they are made as needed.
    std::string write(const std::string& name, const std::string& bytes) const {
        for (std::size_t slash = name.find('\\'); slash != std::string::npos;
             slash = name.find('\\', slash + 1)) {
            ::CreateDirectoryW(Literal(path(name.substr(0, slash))).c_str(), nullptr);
        }
        const HANDLE file = ::CreateFileW(Literal(path(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        Check(file != INVALID_HANDLE_VALUE, "CreateFileW");
        DWORD written = 0;
        const bool done =
            bytes.empty() ||
            ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
        Check(done && written == bytes.size(), "WriteFile");
        return path(name);
    }

    std::string makeFolder(const std::string& name) const {
        Check(::CreateDirectoryW(Literal(path(name)).c_str(), nullptr), "CreateDirectoryW");
        return path(name);
    }

    // A file of the given size that reads as zeros, made without writing them.
    std::string big(const std::string& name, LONGLONG size) const {
        const HANDLE file = ::CreateFileW(Literal(path(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        Check(file != INVALID_HANDLE_VALUE, "CreateFileW");
        LARGE_INTEGER end;
        end.QuadPart = size;
        DWORD returned = 0;
        ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        const bool done =
            ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
        ::CloseHandle(file);
        Check(done, "SetEndOfFile");
        return path(name);
    }

    // The names directly inside, sorted, listed by the system rather than by the core.
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW((Literal(path_) + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

#endif  // _WIN32
