// The list the program works on: one entry per listed file, in list order, with what a run found
// for it. The window's two lists and the files the program writes are views of these entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "md5.h"

enum class TOutcome : std::uint8_t {
    Pending,     // no result yet: not run, or the run stopped before this file
    Digested,    // the digest is the file's
    Missing,     // nothing at the path when its turn came
    NotRegular,  // a folder, a device, a FIFO or a socket: never read
    OpenFailed,  // the reason says why
    ReadFailed,  // the reason says why
    Changed,     // someone changed the file while it was read: the bytes read are no version of it
};

struct TFileResult {
    TOutcome outcome = TOutcome::Pending;
    TDigest digest{};    // with Digested
    std::string reason;  // with the failures, in Chinese

    bool failed() const {
        return outcome == TOutcome::OpenFailed || outcome == TOutcome::ReadFailed ||
               outcome == TOutcome::Changed;
    }
};

struct TEntry {
    std::string path;                 // the file system's own bytes, never re-encoded
    std::optional<TDigest> expected;  // the digest the file ought to have, when one is known
    TFileResult result;
};

// What the result list shows and the results file holds for a result: the digest text, or a line
// that cannot be mistaken for one ("文件不存在", "无法打开：拒绝访问").
std::string ResultLine(const TFileResult& result);

// One line of the error box for a file that failed: Cannot open file "path". reason
std::string FailureMessage(const TEntry& entry);

// The path as a person reads it: UTF-8 as it stands, every byte that is not part of valid UTF-8
// shown as \xNN, so that no two different paths look alike and nothing is lost from sight.
std::string DisplayTextOf(const std::string& path);
