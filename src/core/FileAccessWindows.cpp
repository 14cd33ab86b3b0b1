// Windows file access; see FileAccess.h.
#include <windows.h>
#include <winioctl.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "FileAccess.h"
#include "WindowsPath.h"

namespace {

// FILE_INTERNAL_INFORMATION of the driver kit's headers: the file's index on its volume.
struct TFileInternalInformation {
    LARGE_INTEGER indexNumber;
};
constexpr auto FileInternalInformationClass = static_cast<FILE_INFORMATION_CLASS>(6);

std::int64_t Join(DWORD high, DWORD low) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// Times count hundreds of nanoseconds since 1601; only ever compared, so the epoch does not matter.
void SetModified(TFileStamp& stamp, std::int64_t written) {
    stamp.modifiedSeconds = written / 10'000'000;
    stamp.modifiedNanoseconds = written % 10'000'000 * 100;
}

// A stamp's identity on Windows is the file's index and its creation time, to the 100 ns. The
// volume's serial number would serve as well, but Wine asks its mount manager (another process,
// through the server) for it each time, which cost 3 ms a look, against a few microseconds for
// these, which every system answers from the open file alone. Two files with the same index
// and the same creation time lie on two volumes made alike; taking one for the other only makes
// a run wait for a file it does not hold.
//
// The size, the last write and the creation time, from the handle.
bool LookAtTimesAndSize(HANDLE handle, TFileStamp& stamp, bool* folder = nullptr) {
    FILE_BASIC_INFO basic;
    FILE_STANDARD_INFO standard;
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
        return false;
    }
    stamp.device = static_cast<std::uint64_t>(basic.CreationTime.QuadPart);
    stamp.size = standard.EndOfFile.QuadPart;
    SetModified(stamp, basic.LastWriteTime.QuadPart);
    if (folder != nullptr) *folder = standard.Directory;
    return true;
}

// The whole stamp, index included, from the handle.
bool LookAt(HANDLE handle, TFileStamp& stamp, bool* folder = nullptr) {
    if (!LookAtTimesAndSize(handle, stamp, folder)) return false;
    TFileInternalInformation internal;
    IO_STATUS_BLOCK status;
    const NTSTATUS result = ::NtQueryInformationFile(handle, &status, &internal, sizeof internal,
                                                     FileInternalInformationClass);
    if (result != 0) {
        ::SetLastError(::RtlNtStatusToDosError(result));
        return false;
    }
    stamp.fileId = static_cast<std::uint64_t>(internal.indexNumber.QuadPart);
    return true;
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

// The files this process has open for reading. Since every open shares nothing, a file listed
// twice (or spelled two ways) keeps out whichever of our own opens comes second. That open must
// not wait where it stands: its thread may hold other files, one of which another thread of ours
// waits for. It is refused instead, saying that the holder is this process, and the caller puts
// the file aside until OwnFilesClosed() has grown.
struct TOwnReaders {
    std::mutex lock;
    std::condition_variable changed;
    // Counted: a file closed is let go of only after its handle is, and another open may have
    // taken it and said so in between.
    std::multiset<std::pair<std::uint64_t, std::uint64_t>> files;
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
        if (opened != nullptr) readers.files.insert(IdentityOf(*opened));
    }
    readers.changed.notify_all();
}

enum class THolder { Ours, OursUntilJustNow, Another };

// After an open refused for sharing: who held the file.
THolder HolderOf(const std::wstring& path, const TOpenAttempt& attempt) {
    TOwnReaders& readers = OwnReaders();
    std::uint64_t refusedBefore;
    {
        const std::lock_guard guard(readers.lock);
        refusedBefore = readers.nextOpen;
    }
    const HANDLE handle = OpenForLooking(path);
    if (handle == INVALID_HANDLE_VALUE) return THolder::Another;
    TFileStamp stamp;
    const bool known = LookAt(handle, stamp);
    ::CloseHandle(handle);
    if (!known) return THolder::Another;
    const auto identity = IdentityOf(stamp);

    std::unique_lock guard(readers.lock);
    // An open of ours that began before the refusal may hold the file and not have said so yet.
    // Such an open waits for nothing, so this wait is short and cannot close a circle.
    readers.changed.wait(guard, [&] {
        return readers.files.count(identity) != 0 || readers.opening.empty() ||
               *readers.opening.begin() >= refusedBefore;
    });
    if (readers.files.count(identity) != 0) return THolder::Ours;
    // Not ours now: perhaps ours then, let go of since.
    return readers.releases != attempt.releasesBefore ? THolder::OursUntilJustNow
                                                      : THolder::Another;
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

// What the disk's driver says about seeking; empty when it says nothing.
std::optional<bool> IncursSeekPenalty(wchar_t driveLetter) {
    const wchar_t volume[] = {L'\\', L'\\', L'.', L'\\', driveLetter, L':', L'\0'};
    // No access asked for: enough for the question, and allowed without administrator rights.
    const HANDLE handle = ::CreateFileW(volume, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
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
    if (!answered) return std::nullopt;
    return penalty.IncursSeekPenalty != FALSE;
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
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return {TPathKind::NotRegular, DriveNumberOf(wide)};
    }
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
    TFileStamp stamp;
    bool folder = false;
    const bool known = LookAtTimesAndSize(handle, stamp, &folder);
    ::CloseHandle(handle);
    if (!known) return {TPathKind::Unknown, 0};
    if (folder) return {TPathKind::NotRegular, 0};
    return {TPathKind::Regular, DriveNumberOf(wide), stamp.size};
}

TDiskFacts SystemDiskFacts(std::uint64_t device) {
    if (device < 1 || device > 26) return {};
    return {IncursSeekPenalty(static_cast<wchar_t>(L'A' + device - 1))};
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
    // it or even open it, and a program that has it open already keeps us out. Overlapped, so
    // that a run can have the next chunks on their way from the disk while it digests one.
    heldByUs_ = false;
    for (int attempts = 1;; ++attempts) {
        const TOpenAttempt attempt = BeginOpen();
        const HANDLE handle = ::CreateFileW(
            wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OVERLAPPED, nullptr);
        const DWORD error = ::GetLastError();
        if (handle != INVALID_HANDLE_VALUE) {
            TOpenOutcome outcome = TOpenOutcome::Opened;
            bool folder = false;
            if (::GetFileType(handle) != FILE_TYPE_DISK) {
                outcome = TOpenOutcome::NotRegular;
            } else if (!LookAt(handle, opened_, &folder)) {
                failWithSystemError(::GetLastError());
                outcome = TOpenOutcome::Failed;
            } else if (folder) {
                outcome = TOpenOutcome::NotRegular;
            }
            if (outcome != TOpenOutcome::Opened) {
                ::CloseHandle(handle);
                EndOpen(attempt, nullptr);
                return outcome;
            }
            handle_ = handle;
            position_ = 0;
            EndOpen(attempt, &opened_);
            return TOpenOutcome::Opened;
        }
        EndOpen(attempt, nullptr);
        if (error == ERROR_SHARING_VIOLATION) {
            const THolder holder = HolderOf(wide, attempt);
            // Tried again here a few times only, since other files of ours closing meanwhile look
            // the same; then left to the caller to try once more files have been closed, which
            // ends when ours stop closing, or tells another program's hold once they have.
            if (holder == THolder::OursUntilJustNow && attempts < 4) continue;
            heldByUs_ = holder != THolder::Another;
        }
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

namespace {

// One ReadFile. A handle opened for overlapped reads keeps no place in the file: the read says
// where it starts, waits for its bytes, and moves *position on by what came. The end of such a
// file is said as an error, and taken here for what it is, a read that brings nothing. Without
// an event of its own, the read waits on the handle, which any read of it sets as it ends.
bool ReadOnce(HANDLE handle, void* buffer, std::size_t length, std::int64_t* position, DWORD& got,
              HANDLE event = nullptr) {
    got = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
    if (position == nullptr) return ::ReadFile(handle, buffer, asked, &got, nullptr);
    OVERLAPPED where{};
    where.hEvent = event;
    where.Offset = static_cast<DWORD>(*position);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(*position) >> 32);
    const bool read = (::ReadFile(handle, buffer, asked, nullptr, &where) ||
                       ::GetLastError() == ERROR_IO_PENDING) &&
                      ::GetOverlappedResult(handle, &where, &got, TRUE);
    if (!read && ::GetLastError() != ERROR_HANDLE_EOF) return false;
    *position += got;
    return true;
}

}  // namespace

bool TInputFile::readSome(void* buffer, std::size_t length, std::size_t& filled) {
    filled = 0;
    DWORD got = 0;
    if (!ReadOnce(handle_, buffer, length, position_ < 0 ? nullptr : &position_, got)) {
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
        DWORD got = 0;
        if (!ReadOnce(handle_, bytes + filled, length - filled,
                      position_ < 0 ? nullptr : &position_, got)) {
            return failWithSystemError(::GetLastError());
        }
        if (got == 0) return true;
        filled += got;
    }
    return true;
}

std::uint32_t TInputFile::readAt(void* buffer, std::size_t length, std::int64_t offset,
                                 std::size_t& filled) const {
    auto* bytes = static_cast<unsigned char*>(buffer);
    filled = 0;
    // Other threads may be reading the handle at the same time: each waits on its own event.
    const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) return ::GetLastError();
    std::uint32_t error = 0;
    std::int64_t position = offset;
    while (filled < length) {
        DWORD got = 0;
        if (!ReadOnce(handle_, bytes + filled, length - filled, &position, got, event)) {
            error = ::GetLastError();
            break;
        }
        if (got == 0) break;
        filled += got;
    }
    ::CloseHandle(event);
    return error;
}

bool TInputFile::readCached(void*, std::size_t, std::size_t& filled, bool& ended) {
    // Windows has no read that declines to wait for the disk, so none is read here: a file on a
    // spinning disk takes its turn before its first read.
    filled = 0;
    ended = false;
    return true;
}

// Reads past the cache want a handle opened without buffering, whose every read is aligned to
// the disk's sectors; the file's own handle shares nothing, so no second one can be had, and the
// first must take reads of any length. The overlapped reads queued ahead keep the disk busy.
bool TInputFile::openDirect() { return false; }

bool TInputFile::unchanged() {
    // Sharing nothing keeps out writers that open the file, but not one that mapped it into
    // memory and closed its handle before we opened it; what it writes may show here.
    TFileStamp now = opened_;
    if (!LookAtTimesAndSize(handle_, now)) return failWithSystemError(::GetLastError());
    if (now != opened_) return failByChange();
    return true;
}

namespace {

// What the path names now, as one look at the path tells it: its creation time, size and last
// write, without opening it (an open and a close cost two trips to the server under Wine, more
// than the rest of a small file's reading). The index is the open file's: only a look through a
// handle would tell it. A link's own look tells nothing of what it leads to; that is looked at
// through a handle.
bool LookAtPath(const std::string& path, const TFileStamp& opened, TFileStamp& named) {
    const std::wstring wide = SystemPathOf(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        const HANDLE handle = OpenForLooking(wide);
        if (handle == INVALID_HANDLE_VALUE) return false;
        const bool known = LookAt(handle, named);
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        ::SetLastError(error);
        return known;
    }
    named.device = static_cast<std::uint64_t>(
        Join(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime));
    named.fileId = opened.fileId;
    named.size = Join(data.nFileSizeHigh, data.nFileSizeLow);
    SetModified(named,
                Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime));
    return true;
}

}  // namespace

bool TInputFile::stillNamedBy(const std::string& path) {
    // The file itself cannot be renamed or deleted while it is open sharing nothing, but under
    // Wine a folder on its path can be renamed and another put in its place.
    TFileStamp named;
    if (!LookAtPath(path, opened_, named)) {
        const DWORD error = ::GetLastError();
        return IsMissing(error) ? failByChange() : failWithSystemError(error);
    }
    if (IdentityOf(named) != IdentityOf(opened_)) return failByChange();
    return true;
}

bool TInputFile::unchangedAndNamedBy(const std::string& path) {
    // The file itself cannot be written while it is open sharing nothing, so what the path names
    // now is the same as at the open only if it is the same file, unchanged.
    TFileStamp named;
    if (!LookAtPath(path, opened_, named)) {
        const DWORD error = ::GetLastError();
        return IsMissing(error) ? failByChange() : failWithSystemError(error);
    }
    if (named != opened_) return failByChange();
    return true;
}

void TInputFile::close() {
    if (handle_ == nullptr) return;
    // Closed before it is let go, so that an open waiting for it finds it free.
    ::CloseHandle(handle_);
    handle_ = nullptr;
    position_ = -1;
    TOwnReaders& readers = OwnReaders();
    {
        const std::lock_guard guard(readers.lock);
        if (const auto held = readers.files.find(IdentityOf(opened_));
            held != readers.files.end()) {
            readers.files.erase(held);
        }
        ++readers.releases;
    }
    readers.changed.notify_all();
}

std::uint64_t OwnFilesClosed() {
    TOwnReaders& readers = OwnReaders();
    const std::lock_guard guard(readers.lock);
    return readers.releases;
}

void WaitForOwnFileClosed(std::uint64_t seen, const std::atomic<bool>& stop) {
    TOwnReaders& readers = OwnReaders();
    std::unique_lock guard(readers.lock);
    // A stop is seen within a few milliseconds rather than at once: nothing wakes this for it.
    while (readers.releases <= seen && !stop.load(std::memory_order_relaxed)) {
        readers.changed.wait_for(guard, std::chrono::milliseconds(5));
    }
}
