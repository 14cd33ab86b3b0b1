// The command line's print, as md5sum, sha1sum, sha256sum and sha512sum print digests (-p), with
// folders walked (-r).
#pragma once

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "Arguments.h"
#include "CheckFileWriter.h"
#include "StreamedRun.h"

// Prints a line per file as soon as it and every line before it are done; a walked folder's files
// come in batches as the walk meets them, so that neither the walk nor the lines are ever held
// whole.
class TPrinter {
public:
    TPrinter(const TOptions& options, std::ostream& out, std::ostream& err, std::istream& in);

    // True when every file was printed.
    bool print(const std::vector<std::string>& names);

private:
    // walked: met as a regular file by a folder's walk.
    void add(std::string path, bool walked = false);
    void runBatch();
    void report(const TEntry& entry);
    void printLine(const TAnyDigest& digest, const std::string& name);
    // Standard input, or what is no regular file (a device, a FIFO): read here as the stream it
    // is, as md5sum reads it.
    void printStream(const std::string& name);
    void fail(const std::string& name, const std::string& reason);

    const TOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    std::istream& in_;
    const TAlgorithm algorithm_;
    const TLineForm form_;
    TStreamedRun batch_;
    const std::function<void()> flushing_;  // after each look that brought lines
    std::string line_;
    bool allPrinted_ = true;
};
