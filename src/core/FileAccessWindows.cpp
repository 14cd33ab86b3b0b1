// Windows file access; see FileAccess.h.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "FileAccess.h"
#include "WindowsPath.h"

namespace {

TFileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    // Hundreds of nanoseconds since 1601; only ever compared, so the epoch does not matter.
    const std::uint64_t written =
        join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    TFileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.fileId = join(info.nFileIndexHigh, info.nFileIndexLow);
    stamp.size = static_cast<std::int64_t>(join(info.nFileSizeHigh, info.nFileSizeLow));
    stamp.modifiedSeconds = static_cast<std::int64_t>(written / 10'000'000);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(written % 10'000'000 * 100);
    return stamp;
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::string SystemText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) return "Error " + std::to_string(error);
    std::wstring message(text, length);
    ::LocalFree(text);
    // The system's messages end in a full stop and a line break; the reason stands in a sentence.
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
            message.back() == L'.' || message.back() == L'\x3002')) {
        message.pop_back();
    }
    return Utf8FromWide(message);
}

// Opened to be looked at, not read: no access to the content, so no other program's sharing is
// in the way (not even our own open that shares nothing), and a link leads to what it names.
HANDLE OpenForLooking(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::pair<std::uint64_t, std::uint64_t> IdentityOf(const TFileStamp& stamp) {
    return {stamp.device, stamp.fileId};
}

// The files this process has open for reading. Since every open shares nothing, two workers
// given the same file (listed twice, or spelled two ways) would keep each other out and report
// another program; instead the second waits for the first to finish and then reads it itself.
struct TOwnReaders {
    std::mutex lock;
    std::condition_variable changed;
    // Each with the thread reading it: only one can, as nothing is shared.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::thread::id> files;
    // Opens under way, by number in order of starting: each may hold a file not yet in files.
    std::set<std::uint64_t> opening;
    std::uint64_t nextOpen = 0;
    std::uint64_t releases = 0;  // files let go so far
};

TOwnReaders& OwnReaders() {
    static TOwnReaders readers;
    return readers;
}

struct TOpenAttempt {
    std::uint64_t number;
    std::uint64_t releasesBefore;
};

TOpenAttempt BeginOpen() {
    TOwnReaders& readers = OwnReaders();
    const std::lock_guard guard(readers.lock);
    const TOpenAttempt attempt{readers.nextOpen++, readers.releases};
    readers.opening.insert(attempt.number);
    return attempt;
}

// Ends the attempt, with the file it opened for reading when it did.
void EndOpen(const TOpenAttempt& attempt, const TFileStamp* opened) {
    TOwnReaders& readers = OwnReaders();
    {
        const std::lock_guard guard(readers.lock);
        readers.opening.erase(attempt.number);
        if (opened != nullptr) {
            readers.files.emplace(IdentityOf(*opened), std::this_thread::get_id());
        }
    }
    readers.changed.notify_all();
}

// After an open refused for sharing: true when it was this process that held the file, which it
// no longer does, so that the open is worth trying again.
bool WaitedForOwnReader(const std::wstring& path, const TOpenAttempt& attempt) {
    TOwnReaders& readers = OwnReaders();
    std::uint64_t refusedBefore;
    {
        const std::lock_guard guard(readers.lock);
        refusedBefore = readers.nextOpen;
    }
    const HANDLE handle = OpenForLooking(path);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    if (!known) return false;
    const auto identity = IdentityOf(StampOf(info));

    std::unique_lock guard(readers.lock);
    // An open of ours that began before the refusal may hold the file and not have said so yet.
    readers.changed.wait(guard, [&] {
        return readers.files.count(identity) != 0 || readers.opening.empty() ||
               *readers.opening.begin() >= refusedBefore;
    });
    const auto holder = readers.files.find(identity);
    // Not ours now: perhaps ours then, let go of since.
    if (holder == readers.files.end()) return readers.releases != attempt.releasesBefore;
    // A thread that has the file open already would wait for itself for ever.
    if (holder->second == std::this_thread::get_id()) return false;
    readers.changed.wait(guard, [&] { return readers.files.count(identity) == 0; });
    return true;
}

// The drive a path lies on, 1 for A: to 26 for Z:, or 0 for a share or a volume without a letter.
// A disk mounted in a folder of another drive counts as that drive.
std::uint64_t DriveNumberOf(const std::wstring& systemPath) {
    if (systemPath.size() < 6 || systemPath.compare(0, 4, L"\\\\?\\") != 0 ||
        systemPath[5] != L':') {
        return 0;
    }
    const wchar_t letter = systemPath[4] & ~0x20;  // upper case, for a letter
    return letter >= L'A' && letter <= L'Z' ? letter - L'A' + 1 : 0;
}

// What the disk's driver says about seeking; one that says nothing is taken for a solid-state
// disk, whose files are best read side by side.
bool IncursSeekPenalty(wchar_t driveLetter) {
    const wchar_t volume[] = {L'\\', L'\\', L'.', L'\\', driveLetter, L':', L'\0'};
    // No access asked for: enough for the question, and allowed without administrator rights.
    const HANDLE handle = ::CreateFileW(volume, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
    DWORD returned = 0;
    const bool answered =
        ::DeviceIoControl(handle, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &penalty,
                          sizeof penalty, &returned, nullptr) &&
        returned >= sizeof penalty;
    ::CloseHandle(handle);
    return answered && penalty.IncursSeekPenalty;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string SystemErrorText(unsigned long error) { return SystemText(error); }

TPathProbe ProbePath(const std::string& path) {
    if (NamesDevice(path)) return {TPathKind::NotRegular, 0};
    const std::wstring wide = SystemPathOf(path);
    if (wide.empty()) return {TPathKind::Unknown, 0};

    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        return {IsMissing(::GetLastError()) ? TPathKind::Missing : TPathKind::Unknown, 0};
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {TPathKind::NotRegular, 0};
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const auto size =
            (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return {TPathKind::Regular, DriveNumberOf(wide), static_cast<std::int64_t>(size)};
    }

    // The attributes above are the link's own; what it leads to is seen through an open handle.
    const HANDLE handle = OpenForLooking(wide);
    if (handle == INVALID_HANDLE_VALUE) {
        return {IsMissing(::GetLastError()) ? TPathKind::Missing : TPathKind::Unknown, 0};
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    if (!known) return {TPathKind::Unknown, 0};
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {TPathKind::NotRegular, 0};
    return {TPathKind::Regular, DriveNumberOf(wide), StampOf(info).size};
}

bool IsOnRotatingDisk(std::uint64_t device) {
    if (device < 1 || device > 26) return false;
    // Asked once per drive: a run over many files on the same disk asks for each of them.
    static std::mutex lock;
    static std::map<std::uint64_t, bool> known;
    const std::lock_guard guard(lock);
    const auto found = known.find(device);
    if (found != known.end()) return found->second;
    return known[device] = IncursSeekPenalty(static_cast<wchar_t>(L'A' + device - 1));
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::wstring pattern = SystemPathOf(folder);
    if (pattern.empty()) return names;
    pattern += pattern.back() == L'\\' ? L"*" : L"\\*";

    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

TOpenOutcome TInputFile::open(const std::string& path) {
    close();

    // Opening a device can itself act (a serial line raises its signals), so none is opened.
    if (NamesDevice(path)) return TOpenOutcome::NotRegular;
    const std::wstring wide = SystemPathOf(path);
    if (wide.empty()) {
        failWithSystemError(ERROR_NO_UNICODE_TRANSLATION);
        return TOpenOutcome::Failed;
    }

    // Sharing nothing: while the file is read, no other program may write it, delete it, rename
    // it or even open it, and a program that has it open already keeps us out.
    for (;;) {
        const TOpenAttempt attempt = BeginOpen();
        const HANDLE handle =
            ::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        DWORD error = ::GetLastError();
        if (handle != INVALID_HANDLE_VALUE) {
            BY_HANDLE_FILE_INFORMATION info;
            TOpenOutcome outcome = TOpenOutcome::Opened;
            if (::GetFileType(handle) != FILE_TYPE_DISK) {
                outcome = TOpenOutcome::NotRegular;
            } else if (!::GetFileInformationByHandle(handle, &info)) {
                failWithSystemError(::GetLastError());
                outcome = TOpenOutcome::Failed;
            } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                outcome = TOpenOutcome::NotRegular;
            }
            if (outcome != TOpenOutcome::Opened) {
                ::CloseHandle(handle);
                EndOpen(attempt, nullptr);
                return outcome;
            }
            opened_ = StampOf(info);
            handle_ = handle;
            EndOpen(attempt, &opened_);
            return TOpenOutcome::Opened;
        }
        EndOpen(attempt, nullptr);
        if (error == ERROR_SHARING_VIOLATION && WaitedForOwnReader(wide, attempt)) continue;

        if (IsMissing(error)) return TOpenOutcome::Missing;
        // A folder cannot be opened this way at all, and says so as a denied access.
        if (error == ERROR_ACCESS_DENIED && IsFolder(wide)) return TOpenOutcome::NotRegular;
        failWithSystemError(error);
        return TOpenOutcome::Failed;
    }
}

TOpenOutcome TInputFile::openStream(const std::string& path) {
    close();
    const std::wstring wide = SystemPathOf(path);
    if (wide.empty()) {
        failWithSystemError(ERROR_NO_UNICODE_TRANSLATION);
        return TOpenOutcome::Failed;
    }
    if (IsFolder(wide)) return TOpenOutcome::NotRegular;
    // Shared with everyone: a stream is read as it comes, not guarded against change.
    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (IsMissing(error)) return TOpenOutcome::Missing;
        failWithSystemError(error);
        return TOpenOutcome::Failed;
    }
    handle_ = handle;
    return TOpenOutcome::Opened;
}

TOpenOutcome TInputFile::openStandardInput() {
    close();
    HANDLE copy = nullptr;
    const HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, ::GetStdHandle(STD_INPUT_HANDLE), process, &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        failWithSystemError(::GetLastError());
        return TOpenOutcome::Failed;
    }
    handle_ = copy;
    return TOpenOutcome::Opened;
}

bool TInputFile::readSome(void* buffer, std::size_t length, std::size_t& filled) {
    filled = 0;
    DWORD got = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
    if (!::ReadFile(handle_, buffer, asked, &got, nullptr)) {
        // The writer of a pipe has gone: that is the stream's end, not a failure.
        const DWORD error = ::GetLastError();
        if (error == ERROR_BROKEN_PIPE) return true;
        return failWithSystemError(error);
    }
    filled = got;
    return true;
}

bool TInputFile::read(void* buffer, std::size_t length, std::size_t& filled) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    filled = 0;
    // ReadFile may deliver less than asked (a network share hands over what it has), and takes
    // at most a DWORD's worth per call; only a read that returns nothing ends the file.
    while (filled < length) {
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(length - filled, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(handle_, bytes + filled, asked, &got, nullptr)) {
            return failWithSystemError(::GetLastError());
        }
        if (got == 0) return true;
        filled += got;
    }
    return true;
}

bool TInputFile::readCached(void*, std::size_t, std::size_t& filled, bool& ended) {
    // Windows has no read that declines to wait for the disk, so none is read here: a file on a
    // spinning disk takes its turn before its first read.
    filled = 0;
    ended = false;
    return true;
}

bool TInputFile::unchanged() {
    // Sharing nothing keeps out writers that open the file, but not one that mapped it into
    // memory and closed its handle before we opened it; what it writes may show here.
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle_, &info)) return failWithSystemError(::GetLastError());
    if (StampOf(info) != opened_) return failByChange();
    return true;
}

bool TInputFile::stillNamedBy(const std::string& path) {
    // The file itself cannot be renamed or deleted while it is open sharing nothing, but a
    // folder on its path can be renamed and another put in its place.
    const HANDLE handle = OpenForLooking(SystemPathOf(path));
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return IsMissing(error) ? failByChange() : failWithSystemError(error);
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(handle, &info);
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (!known) return failWithSystemError(error);
    const TFileStamp named = StampOf(info);
    if (named.device != opened_.device || named.fileId != opened_.fileId) return failByChange();
    return true;
}

bool TInputFile::unchangedAndNamedBy(const std::string& path) {
    return unchanged() && stillNamedBy(path);
}

void TInputFile::close() {
    if (handle_ == nullptr) return;
    // Closed before it is let go, so that a worker waiting for it finds it free.
    ::CloseHandle(handle_);
    handle_ = nullptr;
    TOwnReaders& readers = OwnReaders();
    {
        const std::lock_guard guard(readers.lock);
        readers.files.erase(IdentityOf(opened_));
        ++readers.releases;
    }
    readers.changed.notify_all();
}
