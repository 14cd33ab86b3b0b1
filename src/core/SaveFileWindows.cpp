// Windows whole-or-nothing save; see SaveFile.h.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "FileAccess.h"
#include "SaveFile.h"
#include "WindowsPath.h"

namespace {

// Saving over a link replaces the file it leads to, not the link.
std::wstring ResolvedTarget(const std::wstring& path, DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return path;
    }
    const HANDLE link = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (link == INVALID_HANDLE_VALUE) return path;
    std::wstring resolved(32768, L'\0');  // the longest path there is
    const DWORD length = ::GetFinalPathNameByHandleW(
        link, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    ::CloseHandle(link);
    if (length == 0 || length >= resolved.size()) return path;
    resolved.resize(length);
    return resolved;
}

// A name beside the target that no other save picks at the same moment.
std::wstring TemporaryNameFor(const std::wstring& path) {
    static std::atomic<unsigned> counter{0};
    wchar_t suffix[40];
    std::swprintf(suffix, 40, L".%lx-%x.tmp", ::GetCurrentProcessId(), counter++);
    return path + suffix;
}

bool InUse(const std::wstring& path) {
    const HANDLE file =
        ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

bool WriteWhole(HANDLE file, std::string_view contents) {
    const char* next = contents.data();
    for (std::size_t left = contents.size(); left > 0;) {
        const DWORD piece = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, next, piece, &written, nullptr)) return false;
        next += written;
        left -= written;
    }
    return true;
}

}  // namespace

std::uint32_t WriteFileWholeOrNothing(const std::string& target, std::string_view contents) {
    // Saved under a device's name the bytes would go to the device, or be lost in NUL.
    if (NamesDevice(target)) return ERROR_INVALID_NAME;
    std::wstring path = SystemPathOf(target);
    if (path.empty()) return ERROR_NO_UNICODE_TRANSLATION;

    DWORD existing = ::GetFileAttributesW(path.c_str());
    path = ResolvedTarget(path, existing);
    existing = ::GetFileAttributesW(path.c_str());
    // A read-only file is one its owner asked to keep: refused, as Windows refuses to write it.
    // The rename below would not ask, and replaces it.
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY)) {
        return ERROR_ACCESS_DENIED;
    }

    // The bytes go to a temporary file beside the target, which takes the target's name only once
    // every byte is on the disk.
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        temporary = TemporaryNameFor(path);
        file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) return ::GetLastError();

    bool fileOpen = true;
    const auto fail = [&](DWORD error) {
        if (fileOpen) ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        return error;
    };
    if (!WriteWhole(file, contents) || !::FlushFileBuffers(file)) return fail(::GetLastError());
    fileOpen = false;
    if (!::CloseHandle(file)) return fail(::GetLastError());

    // A replaced file keeps its hidden and system marks, as one saved over in place would.
    constexpr DWORD Kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY) &&
        (existing & Kept) && !::SetFileAttributesW(temporary.c_str(), existing & Kept)) {
        return fail(::GetLastError());
    }
    // A rename rather than ReplaceFileW: a rename that fails leaves the target as it was, while
    // ReplaceFileW can fail half-way with the target moved aside under another name.
    if (!::MoveFileExW(temporary.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = ::GetLastError();
        // Windows calls a file that another program has open "denied" to a rename over it; told
        // that it is in use, the user knows to close that program.
        if (error == ERROR_ACCESS_DENIED && InUse(path)) error = ERROR_SHARING_VIOLATION;
        return fail(error);
    }
    return 0;
}
