// File identities on Windows: the volume's serial number and the file's index on it, read from
// one listing per folder; see FileIdentity.h.
//
// A handle per file just for its index would cost an open and a close per file (two trips to the
// server under Wine, and a scan by any virus checker on Windows); a listing of a folder gives the
// index of every file in it at once, and its short (8.3) names beside the long ones.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <unordered_map>
#include <vector>

#include "FileIdentity.h"
#include "WindowsPath.h"

namespace {

struct TListing {
    bool listed = false;
    std::uint64_t volume = 0;
    // By the name in upper case, long and short.
    std::unordered_map<std::wstring, std::uint64_t> files;
};

// The serial number of the volume the folder lies on, asked once per volume: Wine asks its mount
// manager (another process, through the server) for it, 3 ms a time, where finding the volume's
// root folder is a look at the path.
bool VolumeOf(const std::wstring& folder, HANDLE handle,
              std::unordered_map<std::wstring, DWORD>& volumes, std::uint64_t& volume) {
    std::wstring root(folder.size() + 2, L'\0');
    if (::GetVolumePathNameW(folder.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        root.resize(std::wcslen(root.c_str()));
        root = UpperCaseName(root);
        if (const auto known = volumes.find(root); known != volumes.end()) {
            volume = known->second;
            return true;
        }
    } else {
        root.clear();
    }
    DWORD serial = 0;
    if (!::GetVolumeInformationByHandleW(handle, nullptr, 0, &serial, nullptr, nullptr, nullptr,
                                         0)) {
        return false;
    }
    if (!root.empty()) volumes.emplace(std::move(root), serial);
    volume = serial;
    return true;
}

TListing ListingOf(const std::wstring& folder, std::unordered_map<std::wstring, DWORD>& volumes) {
    TListing listing;
    const HANDLE handle = ::CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return listing;
    if (VolumeOf(folder, handle, volumes, listing.volume)) {
        // Aligned for the records the system writes into it.
        std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
        const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
        FILE_INFO_BY_HANDLE_CLASS next = FileIdBothDirectoryRestartInfo;
        while (::GetFileInformationByHandleEx(handle, next, buffer.data(), size)) {
            next = FileIdBothDirectoryInfo;
            const auto* record = reinterpret_cast<const unsigned char*>(buffer.data());
            for (;;) {
                const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(record);
                const auto id = static_cast<std::uint64_t>(entry->FileId.QuadPart);
                listing.files.emplace(
                    UpperCaseName({entry->FileName, entry->FileNameLength / sizeof(wchar_t)}), id);
                if (entry->ShortNameLength > 0) {
                    listing.files.emplace(
                        UpperCaseName({entry->ShortName, entry->ShortNameLength / sizeof(wchar_t)}),
                        id);
                }
                if (entry->NextEntryOffset == 0) break;
                record += entry->NextEntryOffset;
            }
        }
        listing.listed = ::GetLastError() == ERROR_NO_MORE_FILES;
    }
    ::CloseHandle(handle);
    return listing;
}

}  // namespace

struct TFileIdentities::TState {
    // By the folder's path in upper case.
    std::unordered_map<std::wstring, TListing> folders;
    // The volumes' serial numbers by their root folder in upper case.
    std::unordered_map<std::wstring, DWORD> volumes;
};

TFileIdentities::TFileIdentities() : state_(std::make_unique<TState>()) {}
TFileIdentities::~TFileIdentities() = default;

std::optional<TFileIdentity> TFileIdentities::of(const std::string& path) {
    std::wstring wide;
    if (!WideFromUtf8(path, wide) || wide.empty()) return std::nullopt;
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    const std::size_t last = wide.find_last_of(L"\\:");
    if (last + 1 == wide.size()) return std::nullopt;  // a folder, by its trailing separator
    // A bare name lies in the current folder.
    const std::wstring folder = last == std::wstring::npos ? L"." : wide.substr(0, last + 1);
    const std::wstring name = UpperCaseName(std::wstring_view(wide).substr(last + 1));

    std::wstring key = UpperCaseName(folder);
    auto found = state_->folders.find(key);
    if (found == state_->folders.end()) {
        const std::wstring systemFolder = SystemPathOf(Utf8FromWide(folder));
        TListing listing =
            systemFolder.empty() ? TListing{} : ListingOf(systemFolder, state_->volumes);
        found = state_->folders.emplace(std::move(key), std::move(listing)).first;
    }
    const TListing& listing = found->second;
    if (!listing.listed) return std::nullopt;
    const auto file = listing.files.find(name);
    if (file == listing.files.end()) return std::nullopt;
    return TFileIdentity{listing.volume, file->second};
}

TOwnIdentity OwnIdentityOf(const std::string&) { return {}; }
