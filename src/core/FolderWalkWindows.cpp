/*
 * Lists a folder through the Win32 find calls, sorts its names, then reports files and goes into
 * subfolders as their names come up. Paths are UTF-8 towards the listener and UTF-16 towards the
 * system. Each folder's search is closed before its subfolders are walked, so a deep tree holds
 * one search handle open at a time. The reach check has nothing to look up here and says no to
 * every path.
 */
#include <windows.h>

#include <algorithm>
#include <vector>

#include "FolderWalk.h"
#include "WindowsPath.h"

namespace {

struct TName {
    std::string name;  // UTF-8, so that the order is the same bytes' order as elsewhere
    DWORD attributes;
};

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.ends_with('\\') || folder.ends_with('/') ? folder + name : folder + '\\' + name;
}

void Walk(const std::string& folder, const TWalkListener& listener, const std::atomic<bool>& stop) {
    std::wstring pattern = SystemPathOf(folder);
    if (pattern.empty()) {
        listener.unreadable(folder, ERROR_NO_UNICODE_TRANSLATION);
        return;
    }
    // The find call takes a pattern, not a folder: "C:\" becomes "C:\*" and "C:\data" becomes
    // "C:\data\*".
    pattern += pattern.back() == L'\\' ? L"*" : L"\\*";
    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // An empty drive root has not even "." to report.
        if (error != ERROR_FILE_NOT_FOUND) listener.unreadable(folder, error);
        return;
    }
    std::vector<TName> names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back({Utf8FromWide(name), found.dwFileAttributes});
        }
    } while (::FindNextFileW(search, &found));
    // Kept before FindClose, which may set an error of its own.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    // A listing broken off midway is reported, and the names got until then are still walked.
    if (error != ERROR_NO_MORE_FILES) listener.unreadable(folder, error);

    std::sort(names.begin(), names.end(),
              [](const TName& a, const TName& b) { return a.name < b.name; });
    for (TName& entry : names) {
        // Seen at every level, so a stop deep in the tree ends the callers' loops too.
        if (stop.load(std::memory_order_relaxed)) return;
        std::string path = Joined(folder, entry.name);
        // Matters for folders alone: a link to a file is reported like a file.
        const bool link = entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT;
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Junctions and links to folders are not followed.
            if (!link && listener.subfolders) Walk(path, listener, stop);
        } else if (!(entry.attributes & FILE_ATTRIBUTE_DEVICE)) {
            listener.file(std::move(path));
        }
    }
}

}  // namespace

TPointedKind KindOfPointedPath(const std::string& path) {
    const std::wstring wide = SystemPathOf(path);
    if (wide.empty()) return TPointedKind::Other;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return TPointedKind::Folder;
    }
    return TPointedKind::Other;
}

void WalkFolder(const std::string& folder, const TWalkListener& listener,
                const std::atomic<bool>& stop) {
    Walk(folder, listener, stop);
}

// Empty, but complete, as the unique_ptr's destructor needs; state_ stays null.
struct TWalkReach::TState {};

TWalkReach::TWalkReach(const std::string&, bool) {}
TWalkReach::~TWalkReach() = default;

bool TWalkReach::reaches(std::string_view) { return false; }
