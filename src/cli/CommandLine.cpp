#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "CheckFile.h"
#include "FileAccess.h"
#include "Session.h"
#include "ShellQuoting.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace {

constexpr char HelpText[] =
    "Usage: CheckMD5 -c [OPTION]... [FILE]...\n"
    "       CheckMD5 [FILE]...    (opens the window)\n"
    "Checks files against the MD5 digests that check files list, as md5sum -c does,\n"
    "without a window. With no FILE, or when FILE is -, the check file is read from\n"
    "standard input.\n"
    "\n"
    "  -c, --check           check the files that the check FILEs list\n"
    "      --ignore-missing  pass over listed files that do not exist\n"
    "      --quiet           print only the files that failed\n"
    "      --status          print nothing; only the exit status tells\n"
    "      --strict          fail when a check file has lines that are no MD5 line\n"
    "  -w, --warn            name each line that is no MD5 line\n"
    "      --help            show this help\n"
    "      --version         show the version\n"
    "\n"
    "A check file holds lines as md5sum writes them (\"digest  name\", with or without\n"
    "--tag), OpenSSL's \"MD5(name)= digest\", or the results files this program saves;\n"
    "in UTF-8, UTF-16 with a byte order mark, or GBK. It may be a pipe or a device.\n"
    "Relative names are taken from the current folder, as md5sum takes them. What is\n"
    "printed, and the exit status, follow md5sum -c: 0 when every listed file\n"
    "matched, 1 otherwise, and for arguments that make no sense.\n";

// How much a check prints, as md5sum has it: the last of --status, --quiet and --warn given wins.
enum class TVerbosity { Status, Quiet, Normal, Warn };

struct TOptions {
    bool check = false;
    bool ignoreMissing = false;
    bool strict = false;
    bool tag = false;
    bool binaryOrText = false;
    bool zero = false;
    TVerbosity verbosity = TVerbosity::Normal;
    std::vector<std::string> checkFiles;
};

// What md5sum -c prints for a system error: the C library's English text for it.
std::string EnglishReason(std::uint32_t error) {
#ifdef _WIN32
    // The Windows errors a read can meet, in the words md5sum uses for their POSIX kin (the
    // C library here words some of them differently).
    struct TCode {
        unsigned long code;
        const char* text;
    };
    static const TCode Codes[] = {
        {ERROR_FILE_NOT_FOUND, "No such file or directory"},
        {ERROR_PATH_NOT_FOUND, "No such file or directory"},
        {ERROR_ACCESS_DENIED, "Permission denied"},
        {ERROR_SHARING_VIOLATION, "Device or resource busy"},
        {ERROR_LOCK_VIOLATION, "Device or resource busy"},
        {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
        {ERROR_NOT_ENOUGH_MEMORY, "Cannot allocate memory"},
        {ERROR_CRC, "Input/output error"},
        {ERROR_READ_FAULT, "Input/output error"},
        {ERROR_GEN_FAILURE, "Input/output error"},
    };
    for (const TCode& code : Codes) {
        if (code.code == error) return code.text;
    }
    return SystemErrorText(error);
#else
    return std::strerror(static_cast<int>(error));
#endif
}

// What md5sum -c says of a file that could not be read.
std::string FailureText(const TEntry& entry) {
    switch (entry.result.outcome) {
        case TOutcome::Missing: return std::strerror(ENOENT);
        case TOutcome::NotRegular: {
            std::error_code ignored;
            if (std::filesystem::is_directory(entry.path, ignored)) return std::strerror(EISDIR);
            return "Not a regular file";
        }
        case TOutcome::Changed: return "file changed as we read it";
        default: return EnglishReason(entry.result.error);
    }
}

// A name on an OK or FAILED line: as it stands, unless it holds a newline that would break the
// line; then md5sum marks the line with a leading backslash and escapes the name.
std::string PrintedName(const std::string& name) {
    if (name.find('\n') == std::string::npos) return name;
    std::string printed = "\\";
    printed += EscapedName(name);
    return printed;
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// Checks check files one after the other, as md5sum -c does, printing each line as soon as it
// and every line before it are done. The lines are read in pieces and run in batches, so that
// neither the check file nor its list of names is ever held whole: a list of millions of files
// takes no more memory than one of thousands.
class TChecker final : public TCheckFileParser::TSink {
public:
    TChecker(const TOptions& options, std::ostream& out, std::ostream& err)
        : options_(options), out_(out), err_(err), piece_(PieceSize) {}

    // True when the check file was read and everything it lists matched.
    bool check(const std::string& checkFile, std::istream& in);

private:
    // Reads of this size keep the system calls few; a batch this large keeps every worker busy
    // for long stretches while its bookkeeping stays a few megabytes.
    static constexpr std::size_t PieceSize = 64 * 1024;
    static constexpr std::size_t BatchItems = 16 * 1024;
    static constexpr std::size_t BatchBadLines = 64 * 1024;

    void item(TCheckItem&& item) override;
    void problem(const TCheckProblem& problem) override;
    void runBatch();
    void report(std::size_t index);
    void warnUpTo(std::size_t index);
    void flush() {
        out_.flush();
        err_.flush();
    }

    const TOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    const std::string prefix_ = std::string(ProgramName) + ": ";
    std::vector<char> piece_;
    // md5sum decides the spacing once for all the check files of a run, not once per file.
    TCheckSpacing spacing_ = TCheckSpacing::Undecided;

    // The batch: the entries to run, the listed names that differ from the entries' paths, and
    // (with --warn) the lines that name no file, each with the count of entries before it.
    TSession session_;
    std::vector<std::pair<std::size_t, std::string>> names_;
    std::vector<std::pair<std::size_t, std::size_t>> badLines_;
    std::size_t nextName_ = 0, nextBadLine_ = 0;

    // The check file's totals.
    std::string quotedCheckFile_;
    std::size_t items_ = 0, badLineCount_ = 0, mismatched_ = 0, unreadable_ = 0, verified_ = 0;
};

void TChecker::item(TCheckItem&& item) {
    ++items_;
    if (!item.name.empty()) names_.emplace_back(session_.entries().size(), std::move(item.name));
    session_.append(std::move(item.path), item.expected);
}

void TChecker::problem(const TCheckProblem& problem) {
    ++badLineCount_;
    if (options_.verbosity == TVerbosity::Warn) {
        badLines_.emplace_back(session_.entries().size(), problem.line);
    }
}

void TChecker::warnUpTo(std::size_t index) {
    for (; nextBadLine_ < badLines_.size() && badLines_[nextBadLine_].first <= index;
         ++nextBadLine_) {
        err_ << prefix_ << quotedCheckFile_ << ": " << badLines_[nextBadLine_].second
             << ": improperly formatted MD5 checksum line\n";
    }
}

void TChecker::report(std::size_t index) {
    warnUpTo(index);
    const TEntry& entry = session_.entries()[index];
    const std::string* listed = &entry.path;
    if (nextName_ < names_.size() && names_[nextName_].first == index) {
        listed = &names_[nextName_++].second;
    }
    if (entry.result.outcome == TOutcome::Missing && options_.ignoreMissing) return;
    const bool printing = options_.verbosity != TVerbosity::Status;
    if (entry.result.outcome != TOutcome::Digested) {
        ++unreadable_;
        err_ << prefix_ << ShellQuoted(*listed) << ": " << FailureText(entry) << '\n';
        if (printing) out_ << PrintedName(*listed) << ": FAILED open or read\n";
        return;
    }
    ++verified_;
    if (entry.result.digest != *entry.expected) {
        ++mismatched_;
        if (printing) out_ << PrintedName(*listed) << ": FAILED\n";
    } else if (printing && options_.verbosity != TVerbosity::Quiet) {
        out_ << PrintedName(*listed) << ": OK\n";
    }
}

void TChecker::runBatch() {
    if (!session_.entries().empty()) {
        // Woken when the run ends, so that the next batch follows at once; in between, a look
        // every few milliseconds prints what is done.
        std::mutex lock;
        std::condition_variable woken;
        bool ended = false;
        TRunOptions run;
        run.lookAtSizes = false;
        run.onEnded = [&] {
            const std::lock_guard guard(lock);
            ended = true;
            woken.notify_one();
        };
        session_.start(std::move(run));
        for (;;) {
            const TSession::TUpdate update = session_.poll();
            for (std::size_t i = update.firstNewResult; i < session_.resultCount(); ++i) report(i);
            if (update.firstNewResult < session_.resultCount()) flush();
            if (update.ended) break;
            std::unique_lock guard(lock);
            woken.wait_for(guard, std::chrono::milliseconds(2), [&] { return ended; });
        }
    }
    warnUpTo(static_cast<std::size_t>(-1));
    flush();
    session_.clear();
    names_.clear();
    badLines_.clear();
    nextName_ = nextBadLine_ = 0;
}

bool TChecker::check(const std::string& checkFile, std::istream& in) {
    const bool piped = checkFile == "-";
    quotedCheckFile_ = ShellQuoted(piped ? "standard input" : checkFile);
    items_ = badLineCount_ = mismatched_ = unreadable_ = verified_ = 0;

    // Standard input is read as the stream it is; a stand-in (a test's) through its istream.
    TInputFile file;
    const bool fromStream = piped && &in != &std::cin;
    if (!fromStream) {
        switch (piped ? file.openStandardInput() : file.openStream(checkFile)) {
            case TOpenOutcome::Opened: break;
            case TOpenOutcome::Missing:
                err_ << prefix_ << quotedCheckFile_ << ": " << std::strerror(ENOENT) << '\n';
                return false;
            case TOpenOutcome::NotRegular:
                // A folder: md5sum opens it, and its first read fails.
                err_ << prefix_ << quotedCheckFile_ << ": read error\n";
                return false;
            case TOpenOutcome::Failed:
                err_ << prefix_ << quotedCheckFile_ << ": " << EnglishReason(file.systemError())
                     << '\n';
                return false;
        }
    }

    TCheckFileParser parser({}, *this, spacing_);
    bool readFailed = false;
    for (;;) {
        std::size_t got = 0;
        if (fromStream) {
            in.read(piece_.data(), static_cast<std::streamsize>(piece_.size()));
            got = static_cast<std::size_t>(in.gcount());
            readFailed = in.bad();
        } else {
            readFailed = !file.readSome(piece_.data(), piece_.size(), got);
        }
        if (readFailed || got == 0) break;
        parser.feed(std::string_view(piece_.data(), got));
        // A pipe or a terminal that has nothing more for now: what came so far is checked
        // before waiting for more, as md5sum checks each line as it comes.
        const bool waiting = got < piece_.size() && !session_.entries().empty();
        if (waiting || session_.entries().size() >= BatchItems ||
            badLines_.size() >= BatchBadLines) {
            runBatch();
        }
    }
    if (!readFailed) parser.finish();
    spacing_ = parser.spacing();
    runBatch();
    if (readFailed) {
        err_ << prefix_ << quotedCheckFile_ << ": read error\n";
        return false;
    }

    if (items_ == 0) {
        err_ << prefix_ << quotedCheckFile_ << ": no properly formatted checksum lines found\n";
        return false;
    }
    if (options_.verbosity != TVerbosity::Status) {
        if (badLineCount_ != 0) {
            err_ << prefix_ << "WARNING: " << Counted(badLineCount_, "line is", "lines are")
                 << " improperly formatted\n";
        }
        if (unreadable_ != 0) {
            err_ << prefix_ << "WARNING: "
                 << Counted(unreadable_, "listed file could not", "listed files could not")
                 << " be read\n";
        }
        if (mismatched_ != 0) {
            err_ << prefix_
                 << "WARNING: " << Counted(mismatched_, "computed checksum", "computed checksums")
                 << " did NOT match\n";
        }
        if (options_.ignoreMissing && verified_ == 0) {
            err_ << prefix_ << quotedCheckFile_ << ": no file was verified\n";
        }
    }
    flush();
    return mismatched_ == 0 && unreadable_ == 0 && !(options_.strict && badLineCount_ != 0) &&
           !(options_.ignoreMissing && verified_ == 0);
}

// md5sum's long options, in the order its messages list them.
enum class TLong {
    Binary,
    Check,
    Help,
    IgnoreMissing,
    Quiet,
    Status,
    Strict,
    Tag,
    Text,
    Version,
    Warn,
    Zero
};
struct TLongOption {
    const char* name;
    TLong option;
};
constexpr TLongOption LongOptions[] = {
    {"binary", TLong::Binary}, {"check", TLong::Check},
    {"help", TLong::Help},     {"ignore-missing", TLong::IgnoreMissing},
    {"quiet", TLong::Quiet},   {"status", TLong::Status},
    {"strict", TLong::Strict}, {"tag", TLong::Tag},
    {"text", TLong::Text},     {"version", TLong::Version},
    {"warn", TLong::Warn},     {"zero", TLong::Zero},
};

enum class TParsed { Run, Help, Version, Wrong };

// The arguments as GNU's getopt_long takes them for md5sum: options anywhere, single letters
// grouped ("-cw"), long ones shortened to any prefix that names only one, "--" ending the
// options and "-" standing for standard input. --help and --version answer as soon as they
// come, before any mistake after them is seen, as md5sum answers.
TParsed ParseArguments(const std::vector<std::string>& arguments, TOptions& options,
                       std::string& message) {
    const auto apply = [&](TLong option) {
        switch (option) {
            case TLong::Binary:
            case TLong::Text: options.binaryOrText = true; break;
            case TLong::Check: options.check = true; break;
            case TLong::IgnoreMissing: options.ignoreMissing = true; break;
            case TLong::Quiet: options.verbosity = TVerbosity::Quiet; break;
            case TLong::Status: options.verbosity = TVerbosity::Status; break;
            case TLong::Strict: options.strict = true; break;
            case TLong::Tag: options.tag = true; break;
            case TLong::Warn: options.verbosity = TVerbosity::Warn; break;
            case TLong::Zero: options.zero = true; break;
            case TLong::Help: return TParsed::Help;
            case TLong::Version: return TParsed::Version;
        }
        return TParsed::Run;
    };
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.checkFiles.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            const std::string name =
                argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            std::vector<const TLongOption*> matches;
            for (const TLongOption& option : LongOptions) {
                if (option.name == name) {
                    matches = {&option};
                    break;
                }
                if (std::string_view(option.name).starts_with(name)) matches.push_back(&option);
            }
            if (matches.empty()) {
                message = "unrecognized option '" + argument + "'";
                return TParsed::Wrong;
            }
            if (matches.size() > 1) {
                message = "option '--" + name + "' is ambiguous; possibilities:";
                for (const TLongOption* option : matches)
                    message += std::string(" '--") + option->name + "'";
                return TParsed::Wrong;
            }
            if (equals != std::string::npos) {
                message =
                    std::string("option '--") + matches[0]->name + "' doesn't allow an argument";
                return TParsed::Wrong;
            }
            const TParsed parsed = apply(matches[0]->option);
            if (parsed != TParsed::Run) return parsed;
            continue;
        }
        for (std::size_t i = 1; i < argument.size(); ++i) {
            static constexpr std::pair<char, TLong> Letters[] = {{'b', TLong::Binary},
                                                                 {'c', TLong::Check},
                                                                 {'t', TLong::Text},
                                                                 {'w', TLong::Warn},
                                                                 {'z', TLong::Zero}};
            const auto* letter =
                std::find_if(std::begin(Letters), std::end(Letters),
                             [&](const auto& known) { return known.first == argument[i]; });
            if (letter == std::end(Letters)) {
                message = std::string("invalid option -- '") + argument[i] + "'";
                return TParsed::Wrong;
            }
            apply(letter->second);
        }
    }
    // What md5sum refuses once every option is in, in the order it looks.
    if (options.check) {
        if (options.zero)
            message = "the --zero option is not supported when verifying checksums";
        else if (options.tag)
            message = "the --tag option is meaningless when verifying checksums";
        else if (options.binaryOrText)
            message = "the --binary and --text options are meaningless when verifying checksums";
    } else {
        const char* onlyWhenChecking = options.ignoreMissing                    ? "--ignore-missing"
                                       : options.verbosity == TVerbosity::Quiet ? "--quiet"
                                       : options.verbosity == TVerbosity::Status ? "--status"
                                       : options.verbosity == TVerbosity::Warn   ? "--warn"
                                       : options.strict                          ? "--strict"
                                                                                 : nullptr;
        if (onlyWhenChecking) {
            message = std::string("the ") + onlyWhenChecking +
                      " option is meaningful only when verifying checksums";
        } else {
            // md5sum would print digests here; this program only checks them.
            message = "nothing to do: give -c and the check files to check";
        }
    }
    return message.empty() ? TParsed::Run : TParsed::Wrong;
}

}  // namespace

bool IsWindowStart(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-platform" && i + 1 < arguments.size()) {
            ++i;
        } else if (arguments[i].starts_with('-')) {
            return false;
        }
    }
    return true;
}

bool CanShowWindow(const std::vector<std::string>& arguments) {
#if defined(__linux__)
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return std::find(arguments.begin(), arguments.end(), "-platform") != arguments.end();
#else
    (void)arguments;
    return true;
#endif
}

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   std::istream& in) {
    TOptions options;
    std::string message;
    switch (ParseArguments(arguments, options, message)) {
        case TParsed::Help: out << HelpText; return 0;
        case TParsed::Version: out << ProgramName << ' ' << CHECKMD5_VERSION << '\n'; return 0;
        case TParsed::Wrong:
            err << ProgramName << ": " << message << '\n'
                << "Try '" << ProgramName << " --help' for more information.\n";
            return 1;
        case TParsed::Run: break;
    }
    if (options.checkFiles.empty()) options.checkFiles.push_back("-");

    TChecker checker(options, out, err);
    bool allMatched = true;
    for (const std::string& checkFile : options.checkFiles) {
        allMatched = checker.check(checkFile, in) && allMatched;
    }
    return allMatched ? 0 : 1;
}

int RunCommandLineOnStandardStreams(const std::vector<std::string>& arguments) {
    std::ios::sync_with_stdio(false);
    std::cerr.unsetf(std::ios::unitbuf);
    const int status = RunCommandLine(arguments, std::cout, std::cerr);
    std::cout.flush();
    std::cerr.flush();
    return status;
}

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
#ifdef _WIN32
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i) {
            const int length =
                ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string argument(static_cast<std::size_t>(std::max(length, 1)), '\0');
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), length, nullptr,
                                  nullptr);
            argument.pop_back();  // the terminating NUL
            arguments.push_back(std::move(argument));
        }
        ::LocalFree(wide);
        return arguments;
    }
#endif
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}
