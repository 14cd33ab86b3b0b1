// The looks, opens, reads and closes of the files a worker has in flight, handed to the system many
// at a time where it takes them so (io_uring on Linux), and otherwise made one by one as they come.
//
// Each system call costs about as much as digesting a few KiB, so a run over many small files
// spends most of its time entering and leaving the kernel; one call that carries the opens, or the
// reads, of thirty files saves nearly all of that. For a large file the same queue lets the
// reads of the next chunks go on while the current one is digested: on Windows, which has no such
// ring, that alone, with overlapped reads.
//
// Where io_uring cannot be had (an older kernel, a container that filters it out, the system's
// switch kernel.io_uring_disabled, no memory for the ring) or CHECKMD5_IO_URING=0 is set, every
// operation is the plain call made at once: the same results, only without the overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "FileAccess.h"

// A ring serves the one thread that made it, which alone queues, waits and closes through it.
class TFileRing {
public:
    // Room for this many operations in flight.
    static std::unique_ptr<TFileRing> Make(unsigned depth);
    virtual ~TFileRing() = default;

    // True when reads queued here go on while the caller digests; false when each is made at
    // once, where queueing reads ahead would only take memory.
    virtual bool readsAhead() const = 0;

    // Looks at what each path names, as ProbePath() does.
    virtual void probe(std::span<const std::string* const> paths, std::span<TPathProbe> probes) = 0;

    // Opens each file as TInputFile::open() does: outcomes[i] is files[i]'s at paths[i].
    virtual void open(std::span<TInputFile* const> files, std::span<const std::string* const> paths,
                      std::span<TOpenOutcome> outcomes) = 0;

    // Queues a read of up to length bytes at offset; next() tells when it is done, with tag.
    // Without readsAhead() the read is made at once, from where the file's last read ended: the
    // caller asks for a file's bytes in order.
    enum class TWay {
        Plain,
        // Stops where the rest is not in memory already and would have to come from the disk.
        CachedOnly,
        // From the disk, past the page cache (TInputFile::openDirect()); the buffer, the offset
        // and the length aligned to 4 KiB.
        PastCache,
    };
    virtual void queueRead(TInputFile& file, void* buffer, std::size_t length, std::int64_t offset,
                           std::uint64_t tag, TWay way) = 0;
    struct TDone {
        std::uint64_t tag = 0;
        std::size_t got = 0;      // bytes read; fewer than asked where the file ended
        std::uint32_t error = 0;  // the system's error code when the read failed, else 0
        bool needsDisk = false;   // a read CachedOnly stopped short of the disk after got bytes
    };
    // The next read done, in any order; waits for one. Only while reads are queued.
    virtual TDone next() = 0;

    // After each file's last read, TInputFile::unchangedAndNamedBy() for each: unchanged[i] for
    // files[i] at paths[i].
    virtual void confirm(std::span<TInputFile* const> files,
                         std::span<const std::string* const> paths,
                         std::span<std::uint8_t> unchanged) = 0;

    // Closes the file, with other closes where the system takes them together. A file whose
    // reads are still queued may be closed: they finish on their own, their bytes unused.
    virtual void close(TInputFile& file) = 0;
};

// The system's own ring, or null where it has none or cannot give one now.
std::unique_ptr<TFileRing> MakeSystemRing(unsigned depth);
