/*
 * Turns the program's arguments into one run and its exit status. The arguments are parsed into
 * options first, and help, version and bad arguments end the run there. Otherwise the mode picks
 * who does the work: print, audit and update each hand back a single yes or no, while a check
 * takes the check files one by one through a shared checker and joins their results. A yes becomes
 * status 0 and a no becomes status 1, which bad arguments give too.
 */
#include "CommandLine.h"

#include "Arguments.h"
#include "Auditor.h"
#include "Checker.h"
#include "Printer.h"
#include "Updater.h"

namespace {

// The text must hold the @ALGORITHMS@ marker once: Help() replaces the first one it finds, so a
// second would be printed as it stands, and with none the replacement would throw
// std::out_of_range.
constexpr char HelpText[] =
    "Usage: CheckMD5 -c [OPTION]... [FILE]...\n"
    "       CheckMD5 -p [-a TYPE] [-r] [--tag] [-z] [-b|-t] [FILE|FOLDER]...\n"
    "       CheckMD5 --audit [-r] [--quiet|--status] CHECKFILE... [--root FOLDER]\n"
    "       CheckMD5 --update [-r] CHECKFILE [--root FOLDER]\n"
    "       CheckMD5 [FILE]...    (opens the window)\n"
    "Checks files against the digests that check files list (MD5, SHA-1, SHA-2, SHA-3,\n"
    "BLAKE2b, BLAKE3, SM3, XXH3, CRC32), as md5sum -c, b3sum -c or cksum -c does,\n"
    "without a window. With no FILE, or when FILE is -, the check file is read from\n"
    "standard input.\n"
    "\n"
    "  -a, --algorithm=TYPE  take only lines of TYPE (see below), as cksum -a TYPE\n"
    "                          does; with -p, print digests of TYPE\n"
    "  -l, --length=BITS     with -a blake2b, digests of BITS bits, as b2sum -l does\n"
    "  -c, --check           check the files that the check FILEs list\n"
    "  -p, --print           print the files' digests, as md5sum FILE... prints them\n"
    "  -r, --recursive       with -p, walk the FOLDERs; with --audit and --update,\n"
    "                          the tree's subfolders too\n"
    "      --audit           check what the CHECKFILEs list, and name the tree's files\n"
    "                          they do not list (NEW) and the missing files that\n"
    "                          turn up under another name (MOVED)\n"
    "      --update          add a line to CHECKFILE for each file of the tree it\n"
    "                          does not list, reading none of the files it lists\n"
    "      --root=FOLDER     the tree of --audit and --update (the current folder)\n"
    "      --tag             with -p, print BSD-style lines: MD5 (FILE) = digest\n"
    "  -b, --binary          with -p, mark each line with '*', as md5sum -b does\n"
    "  -t, --text            with -p, no mark (the default)\n"
    "  -z, --zero            with -p, end each line with NUL, names as they are\n"
    "      --ignore-missing  pass over listed files that do not exist\n"
    "      --quiet           print only the files that failed\n"
    "      --status          print nothing; only the exit status tells\n"
    "      --strict          fail when a check file has lines that are no checksum line\n"
    "  -w, --warn            name each line that is no checksum line\n"
    "      --help            show this help\n"
    "      --version         show the version\n"
    "\n"
    "A check file holds lines as each algorithm's tool writes them (md5sum, sha256sum,\n"
    "b2sum, b3sum, xxhsum, cksum -a, with or without --tag; rhash --sfv's .sfv files),\n"
    "OpenSSL's \"SHA256(name)= digest\", or the results files this program saves; in\n"
    "UTF-8, UTF-16 with a byte order mark, or GBK. It may be a pipe or a device. A\n"
    "line's algorithm is its tag's (\"SHA256 (name) = ...\"), else the one the check\n"
    "file's name gives (*.sha256, SHA256SUMS, b2sums.txt, *.b3, *.sfv, ...), else the\n"
    "one its digest's length gives, as md5sum and its kin take it (32 digits MD5, 40\n"
    "SHA-1, 64 SHA-256, 128 SHA-512). A file that does not match a digest so taken is\n"
    "tried once more with the other algorithms of that length, and one that matches\n"
    "is printed with the algorithm's name: \"name: OK (BLAKE3)\". A check file named\n"
    "for XXH32 (*.xxh32), or whose lines are all tagged so, is refused.\n"
    "Relative names are taken from the current folder, as md5sum takes them. What is\n"
    "printed, and the exit status, follow md5sum -c: 0 when every listed file\n"
    "matched, 1 otherwise, and for arguments that make no sense.\n"
    "\n"
    "-p -r walks each FOLDER in a fixed order: the arguments in order, in each folder\n"
    "its names in byte order, a subfolder's files where its name falls; symbolic\n"
    "links to folders are not followed. An audit prints the listed files' lines as\n"
    "-c does, then \"name: NEW\" and \"old: MOVED to new\" in the walk's order, then\n"
    "the missing files; new files are read only when a listed file is missing, and\n"
    "an empty file is never taken for a moved one. Its exit status is 0 only when\n"
    "every listed file matched and nothing is missing, moved or new.\n"
    "\n"
    "@ALGORITHMS@"
    "Examples:\n"
    "  CheckMD5 -p -r Photos > Photos.md5                   make a check file\n"
    "  CheckMD5 --audit -r Photos.md5 --root Photos         a month later: what changed\n"
    "  CheckMD5 --update -r Photos.md5 --root Photos        add the new photos to it\n"
    "\n"
    "On Windows a console shows every name as it is, whatever its code page; a pipe\n"
    "or a file gets UTF-8.\n";

// The help, with the algorithms' names for -a from their table: the completion reads them here.
std::string Help() {
    std::string names = "Algorithms (TYPE):\n ";
    // Counts the characters already on the current row, starting with the space that ends the
    // heading string.
    std::size_t column = 1;
    for (const TAlgorithmFacts& facts : Algorithms()) {
        // An entry with an empty name has nothing to show and would only leave a stray space in
        // the row.
        if (facts.cksumName.empty()) continue;
        // The 1 is the space before the name. At column 74 a name of five characters ends at 80
        // and stays, while one of six would reach 81 and opens a new row.
        if (column + 1 + facts.cksumName.size() > 80) {
            // One space of the indent is written here and the other with the name, so each row
            // starts two spaces in.
            names += "\n ";
            column = 1;
        }
        names += ' ';
        names += facts.cksumName;
        column += 1 + facts.cksumName.size();
    }
    // Ends the last row and adds an empty line, because the marker is followed directly by the
    // examples.
    names += "\n\n";
    std::string help = HelpText;
    const std::size_t at = help.find("@ALGORITHMS@");
    return help.replace(at, std::string_view("@ALGORITHMS@").size(), names);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   std::istream& in) {
    // The printer and the checker keep a reference to these options, so they must outlive both and
    // be complete before either is built.
    TOptions options;
    std::string message;
    switch (ParseArguments(arguments, options, message)) {
        case TParsed::Help: out << Help(); return 0;
        case TParsed::Version: out << ProgramName << ' ' << CHECKMD5_VERSION << '\n'; return 0;
        case TParsed::Wrong:
            // Goes to the error stream, so that a script capturing the output gets no stray text
            // from a mistyped call.
            err << ProgramName << ": " << message << '\n'
                << "Try '" << ProgramName << " --help' for more information.\n";
            return 1;
        case TParsed::Run: break;
    }
    // An empty list becomes the single name "-", which both a check and a print read as standard
    // input. An audit keeps its empty list.
    if (options.checkFiles.empty() && options.mode != TMode::Audit) {
        options.checkFiles.push_back("-");
    }
    switch (options.mode) {
        case TMode::Print: return TPrinter(options, out, err, in).print(options.checkFiles) ? 0 : 1;
        case TMode::Audit: return TAuditor(options, out, err).audit(options.checkFiles, in) ? 0 : 1;
        case TMode::Update: return UpdateCheckFile(options, out, err) ? 0 : 1;
        case TMode::Check:
        // No mode at all is run as a check.
        case TMode::None: break;
    }

    // One checker serves all the files, since the spacing it settles on in one check file carries
    // over to the next; its totals start afresh with each.
    TChecker checker(options, out, err);
    bool allMatched = true;
    for (const std::string& checkFile : options.checkFiles) {
        // The call stands left of && so that it runs even after a failure; the other way round,
        // the first bad file would stop the rest from being checked. With three files of which the
        // second fails, the third is still checked and the status is 1.
        allMatched = checker.check(checkFile, in) && allMatched;
    }
    return allMatched ? 0 : 1;
}
