#include "Updater.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "CheckFile.h"
#include "CheckWords.h"
#include "ChunkMemory.h"
#include "CommandLine.h"
#include "FailureWording.h"
#include "FileAccess.h"
#include "PathForm.h"
#include "SaveFile.h"
#include "ShellQuoting.h"
#include "StreamedRun.h"
#include "TreeAudit.h"

namespace {

const std::string Prefix = std::string(ProgramName) + ": ";

// The text of line number `line` (from 1), without its line feed.
std::string_view LineOf(std::string_view bytes, std::size_t line) {
    for (std::size_t at = 0, number = 1; at <= bytes.size(); ++number) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        if (number == line) return bytes.substr(at, end - at);
        at = end + 1;
    }
    return {};
}

// Counted in blocks short enough for a byte to hold each one's count, which the compiler turns
// into vector compares: a call to find each line break costs thirty times as much on a long list.
std::size_t LineCount(std::string_view bytes) {
    constexpr std::size_t Block = 128;
    std::size_t count = 1, at = 0;
    for (; at + Block <= bytes.size(); at += Block) {
        unsigned char inBlock = 0;
        for (std::size_t i = 0; i < Block; ++i) inBlock += bytes[at + i] == '\n';
        count += inBlock;
    }
    for (; at < bytes.size(); ++at) count += bytes[at] == '\n';
    return count;
}

// The form of a line as the check file writes it: tagged or not, with the binary mark or not,
// ended by CR LF or LF.
TLineForm FormOf(std::string_view line) {
    TLineForm form;
    if (!line.empty() && line.back() == '\r') form.end = TLineForm::CrLf;
    std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string_view::npos && line[start] == '\\') ++start;
    const auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (start >= line.size() || !hex(line[start])) {
        form.tagged = true;
        return form;
    }
    std::size_t end = start;
    while (end < line.size() && hex(line[end])) ++end;
    form.binary = line.substr(end).starts_with(" *");
    return form;
}

// A new file's name in the form of the last listed line's name: "./a" where that starts with "./",
// as -p -r . writes names, else "a"; so that a list made in one form stays in it.
std::string InNamesForm(std::string name, bool dotted) {
    const bool hasDot = name.starts_with("./");
    if (dotted && !hasDot && !IsAbsoluteName(name)) return "./" + name;
    if (!dotted && hasDot) name.erase(0, 2);
    return name;
}

// The list's bytes, read into room that is not cleared first (every byte of it is read over at
// once). The room is the runs' chunk memory: in huge pages where the system gives them, a list of
// a few MiB is a fault or two, not one for each 4 KiB of it.
class TListBytes {
public:
    bool read(const std::string& path, std::ostream& err) {
        TInputFile file;
        const TOpenOutcome opened = file.open(path);
        if (opened != TOpenOutcome::Opened) {
            err << Prefix << ShellQuoted(path) << ": "
                << (opened == TOpenOutcome::Missing      ? std::strerror(ENOENT)
                    : opened == TOpenOutcome::NotRegular ? "not a regular file"
                                                         : EnglishReason(file.systemError()))
                << '\n';
            return false;
        }
        // Room for the size found at the open and a little more; it grows too, should the file
        // have grown since.
        reserve(Rounded(static_cast<std::size_t>(std::max<std::int64_t>(file.size(), 0)) + 4096));
        for (std::size_t got = 0;; size_ += got) {
            if (size_ == room_) reserve(Rounded(room_ * 2));
            if (!file.readSome(data() + size_, room_ - size_, got)) {
                err << Prefix << ShellQuoted(path) << ": " << EnglishReason(file.systemError())
                    << '\n';
                return false;
            }
            if (got == 0) return true;
        }
    }
    std::string_view view() const { return {data(), size_}; }

private:
    // Whole huge pages: in 4 KiB pages each one the read fills is a fault, which on a virtual
    // machine here made the read of a 40,000-line list take 10 ms instead of 2.
    static std::size_t Rounded(std::size_t room) { return TChunkMemory::WholeHugePages(room); }
    char* data() const { return memory_ ? static_cast<char*>(memory_->data()) : nullptr; }
    void reserve(std::size_t room) {
        auto larger = std::make_unique<TChunkMemory>(room);
        std::copy(data(), data() + size_, static_cast<char*>(larger->data()));
        memory_ = std::move(larger);
        room_ = room;
    }

    std::unique_ptr<TChunkMemory> memory_;
    std::size_t size_ = 0, room_ = 0;
};

// What the update needs of the listed files: each one's name, once, and the last line's place
// and algorithm. A name is kept as the list spells it only where that is not its plain form.
struct TListing final : TCheckFileParser::TSink {
    struct TSpelled {
        std::string path, name;
    };

    void itemView(const TCheckItemView& view) override {
        lastLine = view.line;
        lastAlgorithm = view.expected.algorithm;
        lastDotted = (view.name.empty() ? view.path : view.name).starts_with("./");
        // A name as it stands in the list is a view into the list's bytes, which stay.
        const std::less_equal<const char*> notAfter;
        const bool inList =
            notAfter(list.data(), view.path.data()) &&
            notAfter(view.path.data() + view.path.size(), list.data() + list.size());
        if (!(inList ? files.addLasting(view.path) : files.add(view.path))) return;
        // A name kept where it lies in the list was in its plain form.
        const bool plain = inList && files.path(files.size() - 1).data() == view.path.data();
        if (!view.name.empty() || (!plain && !IsPlainPath(view.path))) {
            spelled.emplace(files.size() - 1,
                            TSpelled{std::string(view.path), std::string(view.name)});
        }
    }
    void item(TCheckItem&&) override {}
    void problem(const TCheckProblem&) override {}

    std::string_view list;  // the list's bytes, parsed whole
    TListedFiles files;
    std::unordered_map<std::size_t, TSpelled> spelled;  // by the index in files
    std::size_t lastLine = 0;
    TAlgorithm lastAlgorithm = TAlgorithm::Md5;
    bool lastDotted = false;  // the last line's name starts with "./"
};

}  // namespace

bool UpdateCheckFile(const TOptions& options, std::ostream& out, std::ostream& err) {
    const std::string& checkFile = options.checkFiles.front();
    const TLineAlgorithm lineAlgorithm{options.algorithm, CheckFileKindOf(checkFile).algorithm};
    TListBytes list;
    TListing listed;
    std::optional<TFileSave> save;
    // Puts the lines that stay on the disk while the rest goes on: the walk, the telling of what
    // it met and the new files' digests do not wait for it, only the save's next step.
    std::jthread flushing;
    // Read and parsed while the tree is walked: the walk mostly waits on the file system.
    const auto readList = [&] {
        if (!list.read(checkFile, err)) return false;
        const std::string_view bytes = list.view();
        if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
            err << Prefix << ShellQuoted(checkFile)
                << ": a UTF-16 check file is not added to; save it as UTF-8 first\n";
            return false;
        }
        // The lines that stay are written out at once and put on the disk while they are
        // parsed and the tree is walked, so that the new ones, once digested, are all the save
        // still waits for. A failure here is told only should something be added.
        save.emplace(checkFile);
        if (const std::string temporary = save->temporaryPath(); !temporary.empty()) {
            listed.files.leaveOut(temporary);
        }
        if (save->write(bytes) == 0) flushing = std::jthread([&] { save->flush(); });
        listed.list = bytes;
        listed.files.leaveOut(checkFile);
        listed.files.reserve(LineCount(bytes));
        // Names taken from the current folder, as -c takes them.
        TCheckFileParser parser("", listed, TCheckSpacing::Undecided, lineAlgorithm);
        parser.feed(bytes);
        parser.finish();
        return true;
    };

    // What the walk meets is told once the list is made; the new files are digested in
    // batches as they come, in the list's algorithm and the form of its last line.
    TListedFiles& files = listed.files;
    std::vector<bool> met;
    TLineForm form;
    std::optional<TStreamedRun> batch;
    // The new lines, and what is printed of them once they are written.
    std::string added, printed;
    bool allAdded = true;
    const auto runBatch = [&] {
        batch->run(
            [&](std::size_t index) {
                const TEntry& entry = batch->entries()[index];
                if (entry.result.outcome != TOutcome::Digested) {
                    err << Prefix << ShellQuoted(entry.path) << ": " << FailureText(entry) << '\n';
                    allAdded = false;
                    return;
                }
                std::string name = PathAsWritten(entry.path);
                if (listed.lastLine != 0) name = InNamesForm(std::move(name), listed.lastDotted);
                AppendCheckLine(added, entry.result.digest, name, form);
                printed += PrintedName(name) + ": ADDED\n";
            },
            [] {});
        batch->clear();
    };
    bool listRead = false;
    TTreeWalk tree;
    tree.root = options.root.value_or("");
    tree.subfolders = options.recursive;
    tree.met = [&](std::size_t index) { met[index] = true; };
    tree.unlisted = [&](std::string path) {
        if (!batch) {
            // New lines as the last listed line is written; for a list with none, as md5sum
            // writes. No run is set up for a tree without a new file.
            TRunOptions run = CommandLineRunOptions();
            run.algorithm =
                options.algorithm.value_or(lineAlgorithm.named.value_or(TAlgorithm::Md5));
            if (listed.lastLine != 0) {
                form = FormOf(LineOf(list.view(), listed.lastLine));
                run.algorithm = listed.lastAlgorithm;
            }
            batch.emplace(run);
        }
        batch->append(std::move(path));
        if (batch->full()) runBatch();
    };
    tree.unreadable = [&](const std::string& folder, std::uint32_t error) {
        err << Prefix << ShellQuoted(folder) << ": " << EnglishReason(error) << '\n';
        allAdded = false;
    };
    WalkTreeWhileListing(tree, files, [&] {
        listRead = readList();
        met.resize(files.size());
        return listRead;
    });
    if (!listRead) return false;
    if (batch) runBatch();

    // A listed file the walk did not meet may lie outside the tree: only those are looked at.
    std::size_t missing = 0;
    for (std::size_t i = 0; i < met.size(); ++i) {
        if (met[i]) continue;
        const auto spelled = listed.spelled.find(i);
        const std::string path(spelled == listed.spelled.end() ? files.path(i)
                                                               : spelled->second.path);
        if (ProbePath(path).kind != TPathKind::Missing) continue;
        ++missing;
        err << Prefix
            << ShellQuoted(spelled == listed.spelled.end() || spelled->second.name.empty()
                               ? path
                               : spelled->second.name)
            << ": " << std::strerror(ENOENT) << '\n';
    }
    if (missing != 0) {
        err << Prefix << "WARNING: "
            << Counted(missing, "listed file is missing; its line is",
                       "listed files are missing; their lines are")
            << " kept\n";
    }
    if (added.empty()) return allAdded;
    if (flushing.joinable()) flushing.join();
    // A last line without its line feed gets one, so that the first new line is a line.
    std::uint32_t error = 0;
    if (!list.view().empty() && list.view().back() != '\n') {
        error = save->write(form.end == TLineForm::CrLf ? "\r\n" : "\n");
    }
    if (error == 0) error = save->write(added);
    if (error == 0) error = save->commit();
    if (error != 0) {
        err << Prefix << ShellQuoted(checkFile) << ": " << EnglishReason(error) << '\n';
        return false;
    }
    out << printed;
    return allAdded;
}
