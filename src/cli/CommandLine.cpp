#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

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
    "Usage: CheckMD5 --check [OPTION]... [FILE]...\n"
    "       CheckMD5            (no arguments: opens the window)\n"
    "Checks files against the MD5 digests that check files list, without a window.\n"
    "With no FILE, or when FILE is -, the check file is read from standard input.\n"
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
    "in UTF-8, UTF-16 with a byte order mark, or GBK. Names are taken relative to the\n"
    "check file's folder. What is printed, and the exit status, follow md5sum -c:\n"
    "0 when every listed file matched, 1 otherwise; 2 for arguments that make no sense.\n";

// How much a check prints, as md5sum has it: the last of --status, --quiet and --warn given wins.
enum class TVerbosity { Status, Quiet, Normal, Warn };

struct TOptions {
    bool check = false;
    bool ignoreMissing = false;
    bool strict = false;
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
std::string FailureText(const TCheckItem& item, const TFileResult& result) {
    switch (result.outcome) {
        case TOutcome::Missing: return std::strerror(ENOENT);
        case TOutcome::NotRegular: {
            std::error_code ignored;
            if (std::filesystem::is_directory(item.path, ignored)) return std::strerror(EISDIR);
            return "Not a regular file";
        }
        case TOutcome::Changed: return "file changed as we read it";
        default: return EnglishReason(result.error);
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

// The results of a run over the check file's items, in list order.
std::vector<TFileResult> Checked(const std::vector<TCheckItem>& items) {
    TSession session;
    for (const TCheckItem& item : items) session.append(item.path, item.expected);
    session.start();
    // A script is waiting, not a person: a coarse look now and then costs less than a fine one.
    while (!session.poll().ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<TFileResult> results;
    results.reserve(items.size());
    for (const TEntry& entry : session.entries()) results.push_back(entry.result);
    return results;
}

// A check file piped in. Its names are taken as they stand, relative to the working folder.
TCheckFile ReadStandardInput(std::istream& in) {
    std::string bytes;
    char buffer[64 * 1024];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > MaxCheckFileSize) {
            TCheckFile tooLarge;
            tooLarge.failure = TCheckFileFailure::TooLarge;
            return tooLarge;
        }
    }
    if (in.bad()) {
        TCheckFile failed;
        failed.failure = TCheckFileFailure::ReadFailed;
        failed.systemError = EIO;
        return failed;
    }
    return ParseCheckFile(bytes, "");
}

// Checks one check file; true when it was read and everything it lists matched.
bool CheckOne(const std::string& checkFilePath, const TOptions& options, std::ostream& out,
              std::ostream& err, std::istream& in) {
    const std::string prefix = std::string(ProgramName) + ": ";
    const bool piped = checkFilePath == "-";
    const std::string quotedCheckFile = ShellQuoted(piped ? "standard input" : checkFilePath);
    const TCheckFile read = piped ? ReadStandardInput(in) : ReadCheckFile(checkFilePath);
    const bool warn = options.verbosity == TVerbosity::Warn;

    switch (read.failure) {
        case TCheckFileFailure::None:
        case TCheckFileFailure::NoUsableLine: break;
        case TCheckFileFailure::Missing:
            err << prefix << quotedCheckFile << ": " << std::strerror(ENOENT) << '\n';
            return false;
        case TCheckFileFailure::NotRegular: {
            // md5sum opens a folder and fails to read it; a FIFO or a device it would wait on
            // or read without end, where this program refuses.
            std::error_code ignored;
            const bool folder = std::filesystem::is_directory(checkFilePath, ignored);
            err << prefix << quotedCheckFile << ": "
                << (folder ? "read error" : "Not a regular file") << '\n';
            return false;
        }
        case TCheckFileFailure::OpenFailed:
        case TCheckFileFailure::ReadFailed:
            err << prefix << quotedCheckFile << ": " << EnglishReason(read.systemError) << '\n';
            return false;
        case TCheckFileFailure::TooLarge:
            err << prefix << quotedCheckFile << ": too large for a check file (over "
                << (MaxCheckFileSize >> 20) << " MiB)\n";
            return false;
    }

    const std::vector<TFileResult> results = Checked(read.items);
    std::size_t mismatched = 0, unreadable = 0, verified = 0;
    std::size_t nextProblem = 0;
    const auto warnUpTo = [&](std::size_t line) {
        for (; nextProblem < read.problems.size() && read.problems[nextProblem].line < line;
             ++nextProblem) {
            if (warn) {
                err << prefix << quotedCheckFile << ": " << read.problems[nextProblem].line
                    << ": improperly formatted MD5 checksum line\n";
            }
        }
    };
    for (std::size_t i = 0; i < read.items.size(); ++i) {
        const TCheckItem& item = read.items[i];
        const TFileResult& result = results[i];
        warnUpTo(item.line);
        if (result.outcome == TOutcome::Missing && options.ignoreMissing) continue;
        const std::string name = PrintedName(item.name);
        if (result.outcome != TOutcome::Digested) {
            ++unreadable;
            err << prefix << ShellQuoted(item.name) << ": " << FailureText(item, result) << '\n';
            if (options.verbosity != TVerbosity::Status) out << name << ": FAILED open or read\n";
            continue;
        }
        ++verified;
        if (result.digest != item.expected) {
            ++mismatched;
            if (options.verbosity != TVerbosity::Status) out << name << ": FAILED\n";
        } else if (options.verbosity != TVerbosity::Status &&
                   options.verbosity != TVerbosity::Quiet) {
            out << name << ": OK\n";
        }
    }
    warnUpTo(static_cast<std::size_t>(-1));

    if (read.items.empty()) {
        err << prefix << quotedCheckFile << ": no properly formatted checksum lines found\n";
        return false;
    }
    if (options.verbosity != TVerbosity::Status) {
        if (!read.problems.empty()) {
            err << prefix << "WARNING: " << Counted(read.problems.size(), "line is", "lines are")
                << " improperly formatted\n";
        }
        if (unreadable) {
            err << prefix << "WARNING: "
                << Counted(unreadable, "listed file could not", "listed files could not")
                << " be read\n";
        }
        if (mismatched) {
            err << prefix
                << "WARNING: " << Counted(mismatched, "computed checksum", "computed checksums")
                << " did NOT match\n";
        }
        if (options.ignoreMissing && verified == 0) {
            err << prefix << quotedCheckFile << ": no file was verified\n";
        }
    }
    return mismatched == 0 && unreadable == 0 && !(options.strict && !read.problems.empty()) &&
           !(options.ignoreMissing && verified == 0);
}

// Parses the arguments the way GNU tools do: options anywhere, single-letter ones grouped
// ("-cw"), "--" ending the options. Returns false with a message for anything else.
bool ParseArguments(const std::vector<std::string>& arguments, TOptions& options,
                    std::string& message, bool& help, bool& version) {
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.checkFiles.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument.starts_with("--")) {
            if (argument == "--check")
                options.check = true;
            else if (argument == "--ignore-missing")
                options.ignoreMissing = true;
            else if (argument == "--quiet")
                options.verbosity = TVerbosity::Quiet;
            else if (argument == "--status")
                options.verbosity = TVerbosity::Status;
            else if (argument == "--strict")
                options.strict = true;
            else if (argument == "--warn")
                options.verbosity = TVerbosity::Warn;
            else if (argument == "--help")
                help = true;
            else if (argument == "--version")
                version = true;
            else {
                message = "unrecognized option '" + argument + "'";
                return false;
            }
        } else {
            for (std::size_t i = 1; i < argument.size(); ++i) {
                if (argument[i] == 'c')
                    options.check = true;
                else if (argument[i] == 'w')
                    options.verbosity = TVerbosity::Warn;
                else {
                    message = std::string("invalid option -- '") + argument[i] + "'";
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   std::istream& in) {
    TOptions options;
    std::string message;
    bool help = false, version = false;
    if (ParseArguments(arguments, options, message, help, version)) {
        if (help) {
            out << HelpText;
            return 0;
        }
        if (version) {
            out << ProgramName << ' ' << CHECKMD5_VERSION << '\n';
            return 0;
        }
        if (!options.check) message = "nothing to do: give --check and the check files to check";
        if (options.checkFiles.empty()) options.checkFiles.push_back("-");
    }
    if (!message.empty()) {
        err << ProgramName << ": " << message << '\n'
            << "Try '" << ProgramName << " --help' for more information.\n";
        return 2;
    }

    bool allMatched = true;
    for (const std::string& checkFile : options.checkFiles) {
        allMatched = CheckOne(checkFile, options, out, err, in) && allMatched;
    }
    return allMatched ? 0 : 1;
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
