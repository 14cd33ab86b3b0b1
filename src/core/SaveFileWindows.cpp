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

struct TFileSave::TState {
    std::wstring path;  // the target, its link resolved
    std::wstring temporary;
    DWORD existing = INVALID_FILE_ATTRIBUTES;  // the target's attributes, if there is one
    HANDLE file = INVALID_HANDLE_VALUE;
    std::uint32_t error = 0;

    std::uint32_t fail(DWORD code) {
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        if (!temporary.empty()) ::DeleteFileW(temporary.c_str());
        temporary.clear();
        error = code;
        return error;
    }
};

TFileSave::TFileSave(const std::string& target) : state_(std::make_unique<TState>()) {
    TState& state = *state_;
    // Saved under a device's name the bytes would go to the device, or be lost in NUL.
    if (NamesDevice(target)) {
        state.error = ERROR_INVALID_NAME;
        return;
    }
    std::wstring path = SystemPathOf(target);
    if (path.empty()) {
        state.error = ERROR_NO_UNICODE_TRANSLATION;
        return;
    }
    path = ResolvedTarget(path, ::GetFileAttributesW(path.c_str()));
    state.existing = ::GetFileAttributesW(path.c_str());
    // A read-only file is one its owner asked to keep: refused, as Windows refuses to write it.
    // The rename at the commit would not ask, and replaces it.
    if (state.existing != INVALID_FILE_ATTRIBUTES && (state.existing & FILE_ATTRIBUTE_READONLY)) {
        state.error = ERROR_ACCESS_DENIED;
        return;
    }
    state.path = std::move(path);

    for (int attempt = 0; state.file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        state.temporary = TemporaryNameFor(state.path);
        state.file = ::CreateFileW(state.temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (state.file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (state.file == INVALID_HANDLE_VALUE) {
        state.error = ::GetLastError();
        state.temporary.clear();
    }
}

TFileSave::~TFileSave() {
    if (state_->file != INVALID_HANDLE_VALUE || !state_->temporary.empty()) state_->fail(0);
}

std::uint32_t TFileSave::write(std::string_view piece) {
    TState& state = *state_;
    if (state.error != 0) return state.error;
    return WriteWhole(state.file, piece) ? 0 : state.fail(::GetLastError());
}

std::uint32_t TFileSave::flush() {
    TState& state = *state_;
    if (state.error != 0) return state.error;
    return ::FlushFileBuffers(state.file) ? 0 : state.fail(::GetLastError());
}

std::uint32_t TFileSave::commit() {
    TState& state = *state_;
    if (state.error != 0) return state.error;
    if (!::FlushFileBuffers(state.file)) return state.fail(::GetLastError());
    const HANDLE file = state.file;
    state.file = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(file)) return state.fail(::GetLastError());

    // A replaced file keeps its hidden and system marks, as one saved over in place would.
    constexpr DWORD Kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD existing = state.existing;
    if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY) &&
        (existing & Kept) && !::SetFileAttributesW(state.temporary.c_str(), existing & Kept)) {
        return state.fail(::GetLastError());
    }
    // A rename rather than ReplaceFileW: a rename that fails leaves the target as it was, while
    // ReplaceFileW can fail half-way with the target moved aside under another name.
    if (!::MoveFileExW(state.temporary.c_str(), state.path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = ::GetLastError();
        // Windows calls a file that another program has open "denied" to a rename over it; told
        // that it is in use, the user knows to close that program.
        if (error == ERROR_ACCESS_DENIED && InUse(state.path)) error = ERROR_SHARING_VIOLATION;
        return state.fail(error);
    }
    state.temporary.clear();
    return 0;
}

std::string TFileSave::temporaryPath() const { return Utf8FromWide(state_->temporary); }
