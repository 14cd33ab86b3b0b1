// The ring on Windows: overlapped reads, each with an event of its own, so that the chunks after
// the one being digested are on their way from the disk meanwhile. Looks, opens and closes are
// the files' own calls, made at once: Windows has no call that carries many of them.
#include "FileRing.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace {

// One read on its way.
struct TRead {
    OVERLAPPED overlapped{};
    HANDLE event = nullptr;  // set by the system once the read is done
    HANDLE file = nullptr;
    std::uint64_t tag = 0;
};

class TOverlappedRing final : public TFileRing {
public:
    ~TOverlappedRing() override {
        // Reads still on their way write into the caller's buffers and into the records here:
        // each is seen through, even of a file closed since, before either goes.
        while (!pending_.empty()) finish(0);
        for (const std::unique_ptr<TRead>& read : reads_) ::CloseHandle(read->event);
    }

    bool readsAhead() const override { return true; }

    void probe(std::span<const std::string* const> paths, std::span<TPathProbe> probes) override {
        for (std::size_t i = 0; i < paths.size(); ++i) probes[i] = ProbePath(*paths[i]);
    }

    void open(std::span<TInputFile* const> files, std::span<const std::string* const> paths,
              std::span<TOpenOutcome> outcomes) override {
        for (std::size_t i = 0; i < files.size(); ++i) outcomes[i] = files[i]->open(*paths[i]);
    }

    void confirm(std::span<TInputFile* const> files, std::span<const std::string* const> paths,
                 std::span<std::uint8_t> unchanged) override {
        for (std::size_t i = 0; i < files.size(); ++i) {
            unchanged[i] = files[i]->unchangedAndNamedBy(*paths[i]);
        }
    }

    void queueRead(TInputFile& file, void* buffer, std::size_t length, std::int64_t offset,
                   std::uint64_t tag, TWay way) override {
        // Windows has no read that declines to wait for the disk: the file's first read is
        // said to need it, and is made once its turn on the disk has come.
        if (way == TWay::CachedOnly) {
            done_.push_back({tag, 0, 0, true});
            return;
        }
        TRead* read = takeRead();
        if (read == nullptr) {
            done_.push_back({tag, 0, ::GetLastError(), false});
            return;
        }
        read->overlapped = {};
        read->overlapped.Offset = static_cast<DWORD>(offset);
        read->overlapped.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
        read->overlapped.hEvent = read->event;
        read->file = file.handle();
        read->tag = tag;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
        if (::ReadFile(read->file, buffer, asked, nullptr, &read->overlapped)) {
            // Done at once, from the cache: taken now, since a wait for the event, however
            // short, is a trip to the server under Wine.
            take(read);
        } else if (::GetLastError() == ERROR_IO_PENDING) {
            pending_.push_back(read);
        } else {
            // Refused at once, or the file's end: nothing is on its way.
            done_.push_back(doneOf(*read, 0, ::GetLastError()));
            idle_.push_back(read);
        }
    }

    TDone next() override {
        while (done_.empty()) finish(waitForAny());
        const TDone done = done_.front();
        done_.pop_front();
        return done;
    }

    void close(TInputFile& file) override { file.close(); }

private:
    // A record with its event, made when none is idle; null when the system gives no event.
    TRead* takeRead() {
        if (!idle_.empty()) {
            TRead* read = idle_.back();
            idle_.pop_back();
            return read;
        }
        auto read = std::make_unique<TRead>();
        // Reset by each ReadFile as it starts.
        read->event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (read->event == nullptr) return nullptr;
        return reads_.emplace_back(std::move(read)).get();
    }

    // Which of the reads pending is done, waiting for one. A wait takes at most 64 events: the
    // oldest, which are the first due.
    std::size_t waitForAny() {
        events_.clear();
        for (std::size_t i = 0; i < pending_.size() && i < MAXIMUM_WAIT_OBJECTS; ++i) {
            events_.push_back(pending_[i]->event);
        }
        const DWORD woken = ::WaitForMultipleObjects(static_cast<DWORD>(events_.size()),
                                                     events_.data(), FALSE, INFINITE);
        if (woken >= WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + events_.size()) {
            return woken - WAIT_OBJECT_0;
        }
        return 0;  // the wait itself failed: the oldest is waited for alone
    }

    // Takes what the pending read at index brought, waiting for it if need be.
    void finish(std::size_t index) {
        TRead* read = pending_[index];
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
        // The event, not the handle, is waited on: the file may have been closed since.
        ::WaitForSingleObject(read->event, INFINITE);
        take(read);
    }

    // What a read that is done brought; its record is free again.
    void take(TRead* read) {
        DWORD got = 0;
        const bool brought = ::GetOverlappedResult(read->file, &read->overlapped, &got, FALSE);
        done_.push_back(doneOf(*read, got, brought ? 0 : ::GetLastError()));
        idle_.push_back(read);
    }

    // The end of the file comes as an error to an overlapped read; it is a read that brought
    // nothing.
    static TDone doneOf(const TRead& read, DWORD got, DWORD error) {
        if (error == ERROR_HANDLE_EOF) error = 0;
        return {read.tag, got, error, false};
    }

    std::vector<std::unique_ptr<TRead>> reads_;  // every record made, for their events
    std::vector<TRead*> idle_;
    std::deque<TRead*> pending_;  // in the order queued
    std::vector<HANDLE> events_;
    std::deque<TDone> done_;
};

}  // namespace

std::unique_ptr<TFileRing> MakeSystemRing(unsigned) { return std::make_unique<TOverlappedRing>(); }
