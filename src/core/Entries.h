// The list the program works on: one entry per listed file, in list order, with what a run found
// for it. The window's two lists and the files the program writes are views of these entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "any_digest.h"

enum class TOutcome : std::uint8_t {
    Pending,     // no result yet: not run, or the run stopped before this file
    Digested,    // the digest is the file's
    Missing,     // nothing at the path when its turn came
    NotRegular,  // a folder, a device, a FIFO or a socket: never read
    OpenFailed,  // the system's error code says why
    ReadFailed,  // the system's error code says why
    Changed,     // someone changed the file while it was read: the bytes read are no version of it
};

struct TFileResult {
    TOutcome outcome = TOutcome::Pending;
    TAnyDigest digest{};      // with Digested: of the algorithm the file was digested with
    std::uint32_t error = 0;  // with OpenFailed and ReadFailed: errno, or GetLastError on Windows

    bool failed() const {
        return outcome == TOutcome::OpenFailed || outcome == TOutcome::ReadFailed ||
               outcome == TOutcome::Changed;
    }
};

struct TEntry {
    std::string path;  // the file system's own bytes, never re-encoded
    // The digest the file ought to have, when one is known; its algorithm is the one the file
    // is digested with.
    std::optional<TAnyDigest> expected;
    TFileResult result;
    // The expected digest came from the person at the window (a pasted digest), not from a check
    // file: another of theirs may take its place, a published one is only compared with.
    bool expectedByUser = false;
    // A file found in a folder checked against its check files, named by none of them: the
    // algorithm of those files, which it is digested with, so that it can be told for a listed
    // file moved there and be written to the list brought up to date.
    std::optional<TAlgorithm> unlisted{};
    // A folder's walk met it as a regular file (or a link to one) as it was listed: a look as
    // good as the one a run takes before it opens a file, which it then leaves out.
    bool walked = false;
    // Moves (TSession::findMoves): on a listed file that is missing, the unlisted file that holds
    // what it ought to hold; on that unlisted file, the listed file's path.
    std::string movedTo{};
    std::string movedFrom{};
};

// The algorithm the entry's file is digested with: its expected digest's, else for an unlisted
// file its check files', else the run's.
inline TAlgorithm AlgorithmFor(const TEntry& entry, TAlgorithm otherwise) {
    return entry.expected ? entry.expected->algorithm : entry.unlisted.value_or(otherwise);
}

// The path as a person reads it: UTF-8 as it stands, every byte that is not part of valid UTF-8
// shown as \xNN, so that no two different paths look alike and nothing is lost from sight.
std::string DisplayTextOf(const std::string& path);
