#include "CommandLine.h"

#include "Arguments.h"
#include "Checker.h"

namespace {

constexpr char HelpText[] =
    "Usage: CheckMD5 -c [OPTION]... [FILE]...\n"
    "       CheckMD5 [FILE]...    (opens the window)\n"
    "Checks files against the MD5, SHA-1, SHA-256 or SHA-512 digests that check files\n"
    "list, as md5sum -c, sha256sum -c or cksum -c does, without a window. With no FILE,\n"
    "or when FILE is -, the check file is read from standard input.\n"
    "\n"
    "  -a, --algorithm=TYPE  take only lines of TYPE (md5, sha1, sha256, sha512),\n"
    "                          as cksum -a TYPE does\n"
    "  -c, --check           check the files that the check FILEs list\n"
    "      --ignore-missing  pass over listed files that do not exist\n"
    "      --quiet           print only the files that failed\n"
    "      --status          print nothing; only the exit status tells\n"
    "      --strict          fail when a check file has lines that are no checksum line\n"
    "  -w, --warn            name each line that is no checksum line\n"
    "      --help            show this help\n"
    "      --version         show the version\n"
    "\n"
    "A check file holds lines as md5sum, sha1sum, sha256sum and sha512sum write them\n"
    "(\"digest  name\", with or without --tag), OpenSSL's \"SHA256(name)= digest\", or\n"
    "the results files this program saves; in UTF-8, UTF-16 with a byte order mark,\n"
    "or GBK. It may be a pipe or a device. A line's algorithm is its tag's (\"SHA256\n"
    "(name) = ...\"), else the one the check file's name gives (*.sha256, SHA256SUMS,\n"
    "sha256sum.txt, ...; *.md5, MD5SUMS, md5sum.txt for MD5), else the one its digest's\n"
    "length gives (32 digits MD5, 40 SHA-1, 64 SHA-256, 128 SHA-512). A check file\n"
    "named for another algorithm (b2sums.txt, *.b3, *.xxh64, ...), or whose lines are\n"
    "all tagged for one (\"BLAKE2b (name) = ...\"), is refused.\n"
    "Relative names are taken from the current folder, as md5sum takes them. What is\n"
    "printed, and the exit status, follow md5sum -c: 0 when every listed file\n"
    "matched, 1 otherwise, and for arguments that make no sense.\n"
    "\n"
    "On Windows a console shows every name as it is, whatever its code page; a pipe\n"
    "or a file gets UTF-8.\n";

}  // namespace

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

