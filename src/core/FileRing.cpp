// The plain ring: each operation made at once by the file's own calls.
#include "FileRing.h"

#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

// A read is finished inside queueRead(), and its result waits in done_ until next() takes it, in
// the order queued.
class TPlainRing final : public TFileRing {
public:
    bool readsAhead() const override { return false; }

    void probe(std::span<const std::string* const> paths, std::span<TPathProbe> probes) override {
        for (std::size_t i = 0; i < paths.size(); ++i) probes[i] = ProbePath(*paths[i]);
    }

    void confirm(std::span<TInputFile* const> files, std::span<const std::string* const> paths,
                 std::span<std::uint8_t> unchanged) override {
        for (std::size_t i = 0; i < files.size(); ++i) {
            unchanged[i] = files[i]->unchangedAndNamedBy(*paths[i]);
        }
    }

    void open(std::span<TInputFile* const> files, std::span<const std::string* const> paths,
              std::span<TOpenOutcome> outcomes) override {
        for (std::size_t i = 0; i < files.size(); ++i) outcomes[i] = files[i]->open(*paths[i]);
    }

    void queueRead(TInputFile& file, void* buffer, std::size_t length, std::int64_t,
                   std::uint64_t tag, TWay way) override {
        TDone done{tag, 0, 0, false};
        // Starts true because file.read() does not set it: a plain read that comes up short is
        // then never marked needsDisk.
        bool ended = true;
        const bool read = way == TWay::CachedOnly ? file.readCached(buffer, length, done.got, ended)
                                                  : file.read(buffer, length, done.got);
        if (!read) done.error = file.systemError();
        // A CachedOnly read of 128 KiB that gets 32 KiB with the file not ended needs the disk;
        // one that fails reports its error instead.
        done.needsDisk = read && !ended && done.got < length;
        done_.push_back(done);
    }

    TDone next() override {
        // There is nothing to wait for here, and front() on an empty deque is undefined, so each
        // call must be matched by an earlier queueRead().
        const TDone done = done_.front();
        done_.pop_front();
        return done;
    }

    // Results of the file's reads stay in done_, and next() still hands them out.
    void close(TInputFile& file) override { file.close(); }

private:
    std::deque<TDone> done_;
};

}  // namespace

std::unique_ptr<TFileRing> TFileRing::Make(unsigned depth) {
    // The switch lets tests, and anyone who suspects the ring, take the plain calls instead.
    const char* wanted = std::getenv("CHECKMD5_IO_URING");
    // Only the exact text 0 turns the system's ring off; unset, or a word such as off, leaves it
    // on.
    if (wanted == nullptr || std::strcmp(wanted, "0") != 0) {
        if (std::unique_ptr<TFileRing> ring = MakeSystemRing(depth)) return ring;
    }
    return std::make_unique<TPlainRing>();
}
