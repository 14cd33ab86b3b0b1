// The command line's audit (--audit): a folder tree held against check files, as TreeAudit.h
// tells it, in md5sum -c's words.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Checker.h"
#include "TreeAudit.h"

// Checks what the check files list, as -c does, then walks the tree for the files none of them
// lists: NEW, or MOVED where a new file holds what a missing one ought to. The listed files'
// lines come in the check files' order as they are done; then the new and moved ones in the
// walk's order; then the missing ones, in the check files' order.
class TAuditor final : TChecker::TListener {
public:
    TAuditor(const TOptions& options, std::ostream& out, std::ostream& err);

    // True when every listed file is there as listed and the tree holds nothing else.
    bool audit(const std::vector<std::string>& checkFiles, std::istream& in);

private:
    bool listed(const TCheckItem& item) override;
    bool missing(const TEntry& entry, const std::string& listedName) override;
    // False when a folder of the tree could not be listed.
    bool walk();
    void newFile(const std::string& path);
    void summarize() const;

    const TOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    const bool printing_;
    TListedFiles listed_;
    // The missing files, by the name their line gives, until the walk tells whether they moved.
    struct TMissing {
        std::string name;
        bool moved = false;
    };
    std::vector<TMissing> missing_;
    TMoves moves_;
    TAuditCounts counts_;
    std::size_t badLines_ = 0;
};
