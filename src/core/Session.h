// The list of entries and the run over it: everything the window shows and the command line
// prints comes from here, and every user action becomes one of these calls. While a run is under
// way the list cannot change: the calls that would change it refuse and return false.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entries.h"
#include "Run.h"

class TSession {
public:
    TSession();
    ~TSession();
    TSession(TSession&&) noexcept;
    TSession& operator=(TSession&&) noexcept;

    const std::vector<TEntry>& entries() const { return entries_; }
    // Entries from the first on that have their result; results always come in list order, so
    // entry i has one exactly when i < resultCount().
    std::size_t resultCount() const { return resultCount_; }
    bool running() const { return run_ != nullptr; }

    // An expected digest given here is a check file's; setExpected's is the user's with byUser.
    bool append(std::string path, std::optional<TAnyDigest> expected = {});
    bool setExpected(std::size_t index, const TAnyDigest& expected, bool byUser = false);
    // A file that a folder's walk has just met as a regular file (TEntry::walked).
    bool appendWalked(std::string path);
    // A file of a checked folder that its check files (of that algorithm) do not name.
    bool appendUnlisted(std::string path, TAlgorithm algorithm);
    // Removes the entries at these indices (sorted, each once) in one pass, so that deleting
    // a hundred thousand selected files is no slower than deleting one.
    bool removeRows(const std::vector<std::size_t>& sortedIndices);
    bool clear();
    // Room for this many entries, so that appending them moves none.
    void reserve(std::size_t count) { entries_.reserve(count); }

    // Forgets every result and starts reading the listed files, each with its expected digest's
    // algorithm, the others with options.algorithm.
    bool start(TRunOptions options = {});
    // Asks the run to stop; the next poll() reports its end, without waiting for the workers.
    void requestStop();

    struct TUpdate {
        std::size_t firstNewResult = 0;  // results [firstNewResult, resultCount()) came in
        TRunProgress progress;
        bool ended = false;    // the run is over and gone; running() is false again
        bool stopped = false;  // with ended: it was stopped before every file had its result
    };
    // Takes in what the run has finished, in list order. Cheap: meant to be called at frame rate.
    TUpdate poll();

    // Marks each listed file found missing whose digest an unlisted file turned out to have as
    // moved there (TMoves: the first such file in list order takes it, never an empty file), and
    // forgets the moves marked before. Returns how many there are.
    std::size_t findMoves();

    // Entries whose reading failed, in list order.
    std::vector<std::size_t> failures() const;

private:
    std::vector<TEntry> entries_;
    std::size_t resultCount_ = 0;
    std::unique_ptr<TRun> run_;
};
