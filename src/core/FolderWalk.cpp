#include "FolderWalk.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the walk met, kept until the listener hears of it.
struct TMet {
    std::string path;
    std::uint32_t error = 0;
    bool unreadable = false;
};

// Between the walking thread and the listening one. The walk hands over a piece at a time, so that
// the lock is taken once per few hundred files, and stops while a batch's worth waits, so that
// however large the tree, what waits stays a megabyte or two.
class THandOver {
public:
    static constexpr std::size_t Piece = 256;
    static constexpr std::size_t Room = 16 * 1024;

    // The walker's side; false once the listener has gone.
    bool give(std::vector<TMet>& piece) {
        std::unique_lock guard(lock_);
        roomMade_.wait(guard, [&] { return waiting_.size() < Room || stop_; });
        if (stop_) return false;
        if (waiting_.empty()) {
            waiting_.swap(piece);
        } else {
            for (TMet& met : piece) waiting_.push_back(std::move(met));
        }
        piece.clear();
        given_.notify_one();
        return true;
    }
    void end() {
        const std::lock_guard guard(lock_);
        ended_ = true;
        given_.notify_one();
    }

    // The listener's side: everything given so far, waiting for some; empty at the end.
    void take(std::vector<TMet>& taken) {
        taken.clear();
        std::unique_lock guard(lock_);
        given_.wait(guard, [&] { return !waiting_.empty() || ended_; });
        taken.swap(waiting_);
        roomMade_.notify_one();
    }
    void leave() {
        const std::lock_guard guard(lock_);
        stop_ = true;
        stopFlag_.store(true, std::memory_order_relaxed);
        roomMade_.notify_one();
    }
    const std::atomic<bool>& stopFlag() const { return stopFlag_; }

private:
    std::mutex lock_;
    std::condition_variable given_, roomMade_;
    std::vector<TMet> waiting_;
    bool ended_ = false;
    bool stop_ = false;
    std::atomic<bool> stopFlag_{false};
};

}  // namespace

void WalkFolderAhead(const std::string& folder, const TWalkListener& listener) {
    THandOver handOver;
    std::thread walker([&] {
        std::vector<TMet> piece;
        bool listened = true;
        TWalkListener walk;
        walk.subfolders = listener.subfolders;
        walk.file = [&](std::string path) {
            piece.push_back({std::move(path)});
            if (piece.size() >= THandOver::Piece) listened = handOver.give(piece);
        };
        walk.unreadable = [&](const std::string& unreadable, std::uint32_t error) {
            piece.push_back({unreadable, error, true});
            listened = handOver.give(piece);
        };
        WalkFolder(folder, walk, handOver.stopFlag());
        if (listened && !piece.empty()) handOver.give(piece);
        handOver.end();
    });
    // A listener that throws (no memory left) stops the walk, which is waited for before the
    // exception leaves: the walk refers to what lives here.
    try {
        std::vector<TMet> taken;
        for (handOver.take(taken); !taken.empty(); handOver.take(taken)) {
            for (TMet& met : taken) {
                if (met.unreadable) {
                    listener.unreadable(met.path, met.error);
                } else {
                    listener.file(std::move(met.path));
                }
            }
        }
    } catch (...) {
        handOver.leave();
        walker.join();
        throw;
    }
    walker.join();
}
