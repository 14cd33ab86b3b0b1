// The command line against coreutils' md5sum: over a table of folders and check files, both are
// run on the same arguments, and what they print (with md5sum's name swapped for ours) and their
// exit status must agree byte for byte. The program itself is run too, as a script runs it: with
// check files that are pipes, without a display, and printing each line as soon as it is done.
// A few cases md5sum has no answer for are held to ours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "ScratchDir.h"

namespace {

namespace fs = std::filesystem;

constexpr char E[] = "d41d8cd98f00b204e9800998ecf8427e";    // MD5 of no bytes
constexpr char OfA[] = "0cc175b9c0f1b6a831c399e269772661";  // MD5 of "a"

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

struct TPrinted {
    int status = -1;
    std::string out;
    std::string err;
};

// A tool's messages with its name swapped for ours.
std::string AsOurs(const std::string& err, const std::string& tool = "md5sum") {
    std::string ours;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(tool + ": ")) {
            line = std::string(ProgramName) + line.substr(tool.size());
        }
        if (line == "Try '" + tool + " --help' for more information.") {
            line = "Try '" + std::string(ProgramName) + " --help' for more information.";
        }
        ours += line + '\n';
    }
    return ours;
}

// A coreutils tool (md5sum unless named) in the folder, its own name in its messages replaced
// by ours. The UTF-8 locale makes it show Chinese names as they are, as ours does.
TPrinted RunMd5sum(const TScratchDir& dir, const std::vector<std::string>& arguments,
                   const std::string& input, const std::string& tool = "md5sum") {
    const std::string outPath = dir.path() + ".out", errPath = dir.path() + ".err",
                      inPath = dir.path() + ".in";
    std::ofstream(inPath, std::ios::binary) << input;
    std::string command = "cd " + Quoted(dir.path()) + " && LC_ALL=C.UTF-8 " + tool;
    for (const std::string& argument : arguments) command += ' ' + Quoted(argument);
    command += " <" + Quoted(inPath) + " >" + Quoted(outPath) + " 2>" + Quoted(errPath);
    const int raw = std::system(command.c_str());
    TPrinted printed;
    printed.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    printed.out = Contents(outPath);
    printed.err = AsOurs(Contents(errPath), tool);
    for (const std::string& path : {outPath, errPath, inPath}) fs::remove(path);
    return printed;
}

// Ours, from inside the folder as md5sum was.
TPrinted RunOurs(const TScratchDir& dir, const std::vector<std::string>& arguments,
                 const std::string& input = {}) {
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    std::istringstream in(input);
    std::ostringstream out, err;
    TPrinted printed;
    printed.status = RunCommandLine(arguments, out, err, in);
    fs::current_path(before);
    printed.out = out.str();
    printed.err = err.str();
    return printed;
}

// ASCII text as UTF-16 LE with its byte order mark, as PowerShell writes files.
std::string Utf16Le(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

bool HaveMd5sum() { return std::system("md5sum --version >/dev/null 2>&1") == 0; }

struct TCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::vector<std::string> arguments;
    std::string input = {};  // piped in
};

const std::string Empty = E;
const std::string A = OfA;
// A file that is there (a.txt), one that differs (b.txt), one that is not there, a folder, a
// line that is nothing and one whose digest is of no algorithm's length.
const std::string Mixed = "junk\n" + Empty + "  a.txt\n" + Empty + "  missing\n" + Empty +
                          "  folder\n" + A + "  b.txt\n" +
                          "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f00  a.txt\n";
const std::vector<std::pair<std::string, std::string>> MixedFolder = {
    {"a.txt", ""}, {"b.txt", "b"}, {"folder/", ""}, {"list.md5", Mixed}};

const TCase Cases[] = {
    {"every file matches",
     {{"a.txt", ""},
      {"b.txt", "a"},
      {"sub/c.txt", ""},
      {"list.md5", Empty + "  a.txt\n" + A + " *b.txt\n" + Empty + "  sub/c.txt\n"}},
     {"--check", "list.md5"}},
    {"a mismatch, a missing file, a folder, lines that are nothing",
     MixedFolder,
     {"--check", "list.md5"}},
    {"one of each: the singular forms",
     {{"a.txt", "x"}, {"list.md5", "junk\n" + Empty + "  a.txt\n" + Empty + "  gone\n"}},
     {"-c", "list.md5"}},
    {"two of each: the plural forms",
     {{"a.txt", "x"},
      {"b.txt", "y"},
      {"list.md5", "junk\nmore junk\n" + Empty + "  a.txt\n" + Empty + "  b.txt\n" + Empty +
                       "  gone\n" + Empty + "  gone too\n"}},
     {"-c", "list.md5"}},
    {"--quiet", MixedFolder, {"--check", "--quiet", "list.md5"}},
    {"--status", MixedFolder, {"--check", "--status", "list.md5"}},
    {"--warn", MixedFolder, {"-c", "--warn", "list.md5"}},
    {"the last of --warn and --status wins", MixedFolder, {"-cw", "--status", "list.md5"}},
    {"--status then --warn", MixedFolder, {"--status", "-c", "-w", "list.md5"}},
    {"--ignore-missing", MixedFolder, {"--check", "--ignore-missing", "list.md5"}},
    {"--ignore-missing with nothing there",
     {{"list.md5", Empty + "  gone\n"}},
     {"--check", "--ignore-missing", "list.md5"}},
    {"--ignore-missing: a file that FAILED is not one verified",
     {{"a.txt", "x"}, {"list.md5", Empty + "  gone\n" + Empty + "  a.txt\n"}},
     {"--check", "--ignore-missing", "list.md5"}},
    {"--ignore-missing: nor one that could not be read",
     {{"folder/", ""}, {"list.md5", "junk\n" + Empty + "  gone\n" + Empty + "  folder\n"}},
     {"--check", "--ignore-missing", "--quiet", "list.md5"}},
    {"--ignore-missing --status: the status alone tells",
     {{"a.txt", "x"}, {"list.md5", Empty + "  gone\n" + Empty + "  a.txt\n"}},
     {"--check", "--ignore-missing", "--status", "list.md5"}},
    {"improperly formatted lines alone do not fail",
     {{"a.txt", ""}, {"list.md5", "junk\n" + Empty + "  a.txt\n"}},
     {"--check", "list.md5"}},
    {"--strict fails them",
     {{"a.txt", ""}, {"list.md5", "junk\n" + Empty + "  a.txt\n"}},
     {"--check", "--strict", "list.md5"}},
    {"tagged, OpenSSL and reversed lines; CR LF; comments and blank lines",
     {{"a.txt", ""},
      {"b c.txt", "a"},
      {"list.md5", "# made by hand\r\n\r\nMD5 (a.txt) = " + Empty + "\r\nMD5(b c.txt)= " + A +
                       "\r\n" + Empty + " a.txt\r\n"}},
     {"--check", "list.md5"}},
    {"odd spacing around the digest",
     {{"plain", ""},
      {"list.md5", "  " + Empty + "  plain\n\t" + Empty + "\tplain\n" + Empty + " *\n" + Empty +
                       "  \n" + Empty + "\t\n" + Empty + " \t\n" + Empty + "\t*plain\n" + Empty +
                       "  plain  \n" + Empty + "   plain\n"}},
     {"--check", "list.md5"}},
    {"a reversed line first: the spacing of the rest follows it",
     {{"plain", ""},
      {"*x", ""},
      {"list.md5", Empty + " *\n" + Empty + "  plain\n" + Empty + " plain\n" + Empty + " *x\n"}},
     {"--check", "list.md5"}},
    {"blank, indented and commented lines",
     {{"plain", ""},
      {"list.md5", "\n# comment\n  # indented comment\n   \n\r\n\t" + Empty +
                       "  plain\nMD5 (plain)\t = \t" + Empty + "\nMD5\t(plain) = " + Empty +
                       "\nMD5 (plain) = " + Empty + " \n"}},
     {"--check", "list.md5"}},
    {"names of nothing and of backslashes alone",
     {{"list.md5", "MD5 () = " + Empty + "\n\\" + Empty + "  \\\\\n\\" + Empty + " *\\\\\\\\\n"}},
     {"--check", "list.md5"}},
    {"a line that fails on its name still decides the spacing",
     {{"plain", ""},
      {"list.md5",
       "\\" + Empty + "\t\\x\n" + Empty + "  plain\n\\" + Empty + "  \\y\n" + Empty + " plain\n"}},
     {"--check", "list.md5"}},
    {"GBK names that are the file system's own bytes",
     {{"\xD6\xD0\xCE\xC4.txt", ""},
      {"list.md5", Empty + "  \xD6\xD0\xCE\xC4.txt\n" + Empty + "  \xC8\xB1.txt\n"}},
     {"--check", "list.md5"}},
    {"names md5sum escapes",
     {{"back\\slash", ""},
      {"new\nline", ""},
      {"cr\rname", ""},
      {"both\\and\nmore\r", ""},
      {"list.md5", "\\" + Empty + "  back\\\\slash\n\\" + Empty + "  new\\nline\n\\" + Empty +
                       "  cr\\rname\n\\" + Empty + "  both\\\\and\\nmore\\r\n"}},
     {"--check", "list.md5"}},
    {"missing names md5sum quotes",
     {{"list.md5", Empty + "  with space\n" + Empty + "  it's\n" + Empty + "  it's $HOME\n" +
                       Empty + "  ~home\n" + Empty + "  a~b#c\n" + Empty + "  中文 名\n" + Empty +
                       "  bad\xE9z\n" + Empty + "  tab\tname\n\\" + Empty + "  new\\nline\n" +
                       Empty + "  plain-name_1.txt\n" + Empty + "  colon:eq=\n" + Empty +
                       "  \x01start\n" + Empty + "  end\x7F\n\\" + Empty + "  a\\n'b\n" + Empty +
                       "  #it's\n" + Empty + "  ~it's\n" + Empty + "  it's~#\n"}},
     {"--check", "list.md5"}},
    {"missing names with characters that are valid UTF-8 but not printable",
     {{"list.md5", Empty + "  unassigned \xCD\xB8.\n" + Empty + "  private \xEE\x80\x80\n" + Empty +
                       "  c1 \xC2\x85\n" + Empty + "  nonchar \xEF\xBF\xBF\n" + Empty +
                       "  format \xE2\x80\x8B\xE2\x80\xA8\n" + Empty +
                       "  soft\xC2\xADhyphen \xF0\x9F\x98\x80\n" + Empty +
                       "  late \xF0\x9F\xAB\xA8 \xF3\xA0\x80\x81\n"}},
     {"--check", "list.md5"}},
    {"nothing properly formatted", {{"list.md5", "junk\nmore junk\n"}}, {"--check", "list.md5"}},
    {"nothing properly formatted, with --warn",
     {{"list.md5", "junk\nmore junk\n"}},
     {"--check", "-w", "list.md5"}},
    {"an empty check file", {{"list.md5", ""}}, {"--check", "list.md5"}},
    {"a missing check file", {}, {"--check", "no such.md5"}},
    {"a folder for a check file", {{"folder/", ""}}, {"--check", "folder"}},
    {"several check files, one of them bad",
     {{"a.txt", ""},
      {"one.md5", Empty + "  a.txt\n"},
      {"two.md5", "junk\n"},
      {"three.md5", A + "  a.txt\n"}},
     {"--check", "one.md5", "two.md5", "missing.md5", "three.md5"}},
    {"piped in", {{"a.txt", ""}}, {"--check"}, "junk\n" + Empty + "  a.txt\n" + Empty + "  gone\n"},
    {"piped in and named",
     {{"a.txt", ""}, {"one.md5", Empty + "  a.txt\n"}},
     {"--check", "-w", "one.md5", "-"},
     "junk\n"},
    {"-- ends the options", {{"a.txt", ""}, {"-w", Empty + "  a.txt\n"}}, {"-c", "--", "-w"}},
    {"-- then - for standard input", {{"a.txt", ""}}, {"-c", "--", "-"}, Empty + "  a.txt\n"},
    {"options after the names, grouped", MixedFolder, {"list.md5", "-wc"}},
    {"long options shortened", MixedFolder, {"--ch", "--qui", "list.md5"}},
    {"a relative name is taken from the current folder, not the check file's",
     {{"a.txt", "a"}, {"sub/a.txt", ""}, {"sub/list.md5", Empty + "  a.txt\n"}},
     {"-c", "sub/list.md5"}},
    {"the spacing one check file decides holds for the next",
     {{"a", ""}, {"one.md5", Empty + " a\n"}, {"two.md5", Empty + "  a\n"}},
     {"-c", "one.md5", "two.md5"}},
    {"a device for a check file", {}, {"-c", "/dev/null"}},
    {"an unknown option", {}, {"-c", "--bogus", "x"}},
    {"an unknown letter", {}, {"-cx", "x"}},
    {"an ambiguous prefix", {}, {"--st", "-c", "x"}},
    {"an argument to an option that takes none", {}, {"--check=yes", "x"}},
    {"--zero when checking", {}, {"--tag", "-cz", "x"}},
    {"--tag when checking", {}, {"--tag", "-c", "-b", "x"}},
    {"--binary when checking", {}, {"-bc", "x"}},
    {"--text when checking", {}, {"--text", "-c", "x"}},
    {"--warn without -c", {}, {"-w", "x"}},
    {"--ignore-missing is named first without -c", {}, {"--status", "--ignore-missing", "x"}},
    {"--strict without -c", {}, {"--strict", "x"}},
};

TEST(CommandLineTest, PrintsWhatMd5sumPrints) {
    if (!HaveMd5sum()) GTEST_SKIP() << "md5sum is not installed";
    for (const TCase& test : Cases) {
        SCOPED_TRACE(test.label);
        TScratchDir dir("cli_test");
        for (const auto& [name, bytes] : test.files) dir.file(name, bytes);
        const TPrinted theirs = RunMd5sum(dir, test.arguments, test.input);
        const TPrinted ours = RunOurs(dir, test.arguments, test.input);
        EXPECT_EQ(ours.out, theirs.out);
        EXPECT_EQ(ours.err, theirs.err);
        EXPECT_EQ(ours.status, theirs.status);
    }
}

// The other tools' check files, checked as sha1sum -c, sha256sum -c, sha512sum -c and cksum -c
// check them: each case names the tool whose output ours must be, given the same arguments.
struct TToolCase {
    const char* label;
    const char* tool;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::vector<std::string> arguments;
    std::string input = {};
};

const std::string Sha1OfEmpty = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
const std::string Sha256OfEmpty =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string Sha256OfA = "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb";
const std::string Sha512OfEmpty =
    "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
    "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e";
// A file that is there (a.txt), one that differs (b.txt), one that is not there, a folder, a
// line that is nothing and an MD5 line, which a SHA-256 list does not take.
const std::string Sha256Mixed = "junk\n" + Sha256OfEmpty + "  a.txt\n" + Sha256OfEmpty +
                                "  missing\n" + Sha256OfEmpty + "  folder\n" + Sha256OfA +
                                "  b.txt\n" + Empty + "  a.txt\n";
const std::vector<std::pair<std::string, std::string>> Sha256Folder = {
    {"a.txt", ""}, {"b.txt", "b"}, {"folder/", ""}, {"SHA256SUMS", Sha256Mixed}};
// Tagged lines of every algorithm, as cksum -c reads them, with a bad one among them.
const std::string Tagged =
    "SHA256 (a.txt) = " + Sha256OfEmpty + "\nMD5 (b.txt) = " + Empty +
    "\nSHA1 (a.txt) = " + Sha1OfEmpty + "\nSHA512 (gone) = " + Sha512OfEmpty +
    "\njunk\nSHA256 (a.txt) = " + Empty + "\nSHA512 (a.txt) = " + Sha512OfEmpty + "\n";

// Fedora's CHECKSUM: the list inside the frame of an OpenPGP signature.
const std::string SignedList =
    "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n# a.iso: 0 bytes\nSHA256 (a.iso) = " +
    Sha256OfEmpty +
    "\n-----BEGIN PGP SIGNATURE-----\n\nwsFzBAEBCAAdFiEE\n-----END PGP SIGNATURE-----\n";

const TToolCase ToolCases[] = {
    {"SHA256SUMS: every file matches",
     "sha256sum",
     {{"a.txt", ""},
      {"b c.txt", "a"},
      {"SHA256SUMS", Sha256OfEmpty + "  a.txt\n" + Sha256OfA + " *b c.txt\n"}},
     {"-c", "SHA256SUMS"}},
    {"SHA256SUMS: a mismatch, a missing file, a folder, bad lines",
     "sha256sum",
     Sha256Folder,
     {"-c", "SHA256SUMS"}},
    {"SHA256SUMS --warn", "sha256sum", Sha256Folder, {"-c", "--warn", "SHA256SUMS"}},
    {"SHA256SUMS --quiet", "sha256sum", Sha256Folder, {"-c", "--quiet", "SHA256SUMS"}},
    {"SHA256SUMS --status", "sha256sum", Sha256Folder, {"--status", "-c", "SHA256SUMS"}},
    {"SHA256SUMS --strict",
     "sha256sum",
     {{"a.txt", ""}, {"SHA256SUMS", "junk\n" + Sha256OfEmpty + "  a.txt\n"}},
     {"-c", "--strict", "SHA256SUMS"}},
    {"SHA256SUMS --ignore-missing",
     "sha256sum",
     Sha256Folder,
     {"-c", "--ignore-missing", "SHA256SUMS"}},
    {"SHA256SUMS --ignore-missing, nothing there",
     "sha256sum",
     {{"SHA256SUMS", Sha256OfEmpty + "  gone\n"}},
     {"-c", "--ignore-missing", "SHA256SUMS"}},
    {"SHA256SUMS -z", "sha256sum", Sha256Folder, {"-cz", "SHA256SUMS"}},
    {"sha256sum --tag lines",
     "sha256sum",
     {{"a.txt", ""},
      {"sha256sum.txt",
       "SHA256 (a.txt) = " + Sha256OfEmpty + "\nSHA256(a.txt)= " + Sha256OfA + "\n"}},
     {"-c", "sha256sum.txt"}},
    {"by its digests' length, in a file whose name says nothing",
     "sha256sum",
     {{"a.txt", ""},
      {"list.txt", "junk\n" + Sha256OfEmpty + "  a.txt\n" + Sha256OfA + "  a.txt\n"}},
     {"-wc", "list.txt"}},
    {"piped in, by length",
     "sha256sum",
     {{"a.txt", ""}},
     {"-c"},
     Sha256OfEmpty + "  a.txt\n" + Sha256OfEmpty + "  gone\n"},
    {"*.sha1: lines of other lengths are bad",
     "sha1sum",
     {{"a.txt", ""},
      {"list.sha1",
       Sha1OfEmpty + "  a.txt\n" + Empty + "  a.txt\n" + "\\" + Sha1OfEmpty + "  new\\nline\n"}},
     {"-c", "-w", "list.sha1"}},
    {"SHA1SUMS tagged",
     "sha1sum",
     {{"a.txt", ""},
      {"SHA1SUMS", "SHA1 (a.txt) = " + Sha1OfEmpty + "\nSHA1 (b.txt) = " + Sha1OfEmpty + "\n"}},
     {"-c", "SHA1SUMS"}},
    {"SHA512SUMS",
     "sha512sum",
     {{"a.txt", ""},
      {"b.txt", "b"},
      {"SHA512SUMS", Sha512OfEmpty + "  a.txt\n" + Sha512OfEmpty + "  b.txt\njunk\n"}},
     {"-c", "--warn", "SHA512SUMS"}},
    {"sha512sum.txt --tag, --quiet",
     "sha512sum",
     {{"a.txt", ""},
      {"b.txt", "b"},
      {"sha512sum.txt",
       "SHA512 (a.txt) = " + Sha512OfEmpty + "\nSHA512 (b.txt) = " + Sha512OfEmpty + "\n"}},
     {"-c", "--quiet", "sha512sum.txt"}},
    {"tagged lines of every algorithm",
     "cksum",
     {{"a.txt", ""}, {"b.txt", ""}, {"CHECKSUM", Tagged}},
     {"-c", "CHECKSUM"}},
    {"tagged lines of every algorithm, --warn",
     "cksum",
     {{"a.txt", ""}, {"b.txt", ""}, {"CHECKSUM", Tagged}},
     {"-c", "-w", "CHECKSUM"}},
    {"tagged lines, --ignore-missing --strict",
     "cksum",
     {{"a.txt", ""}, {"b.txt", ""}, {"CHECKSUM", Tagged}},
     {"-c", "--ignore-missing", "--strict", "CHECKSUM"}},
    {"Fedora's signed list",
     "cksum",
     {{"a.iso", ""}, {"Fedora-x86_64-CHECKSUM", SignedList}},
     {"-c", "Fedora-x86_64-CHECKSUM"}},
    {"Fedora's signed list, --strict",
     "cksum",
     {{"a.iso", ""}, {"Fedora-x86_64-CHECKSUM", SignedList}},
     {"-c", "--strict", "Fedora-x86_64-CHECKSUM"}},
    {"cksum -a: only that algorithm's lines",
     "cksum",
     {{"a.txt", ""}, {"b.txt", ""}, {"CHECKSUM", Tagged}},
     {"-a", "sha256", "-wc", "CHECKSUM"}},
    {"cksum -a: untagged lines of it",
     "cksum",
     {{"a.txt", ""}, {"sums", Sha1OfEmpty + "  a.txt\n" + Empty + "  a.txt\n"}},
     {"--algorithm=sha1", "-c", "-w", "sums"}},
    {"cksum -a, shortened and glued",
     "cksum",
     {{"a.txt", ""}, {"SHA256SUMS", Sha256OfEmpty + "  a.txt\n"}},
     {"--algo", "md5", "-washa256", "-c", "SHA256SUMS"}},
    {"cksum -a with nothing after it", "cksum", {}, {"-c", "-a"}},
    {"cksum --algorithm with nothing after it", "cksum", {}, {"-c", "--algorithm"}},
};

TEST(CommandLineTest, PrintsWhatTheOtherToolsPrint) {
    if (!HaveMd5sum()) GTEST_SKIP() << "coreutils is not installed";
    for (const TToolCase& test : ToolCases) {
        SCOPED_TRACE(test.label);
        TScratchDir dir("cli_test");
        for (const auto& [name, bytes] : test.files) dir.file(name, bytes);
        const TPrinted theirs = RunMd5sum(dir, test.arguments, test.input, test.tool);
        const TPrinted ours = RunOurs(dir, test.arguments, test.input);
        EXPECT_EQ(ours.out, theirs.out);
        EXPECT_EQ(ours.err, theirs.err);
        EXPECT_EQ(ours.status, theirs.status);
    }
}

// Where md5sum has no answer to compare with: check files it cannot read, paths it would hang
// on, our own options and mistakes in the arguments.
TEST(CommandLineTest, AnswersWhatMd5sumCannot) {
    struct TOwnCase {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string errPart;  // empty: nothing on stderr
    };
    const TOwnCase cases[] = {
        {"UTF-8 with a byte order mark and a results file",
         {{"a.txt", ""},
          {"list.md5", "\xEF\xBB\xBF" + Empty + " --- a.txt\r\n文件不存在 --- gone\r\n"}},
         {"--check", "list.md5"},
         0,
         "a.txt: OK\n",
         "CheckMD5: WARNING: 1 line is improperly formatted\n"},
        {"UTF-16 from PowerShell",
         {{"a.txt", ""}, {"list.md5", Utf16Le(Empty + "  a.txt\r\n")}},
         {"--check", "list.md5"},
         0,
         "a.txt: OK\n",
         ""},
        {"a results-file line, then an md5sum line read as md5sum reads it",
         {{"a.txt", ""}, {"list.md5", Empty + " --- a.txt\n" + Empty + "  a.txt\n"}},
         {"-c", "list.md5"},
         1,
         "a.txt: OK\n a.txt: FAILED open or read\n",
         "CheckMD5: ' a.txt': No such file or directory\n"},
        {"--version", {}, {"--version"}, 0, "CheckMD5 1.3.0\n", ""},
        {"--help", {}, {"--help"}, 0, "Usage: CheckMD5 -c", ""},
        {"--help answers before a mistake after it", {}, {"--help", "--bogus"}, 0, "Usage:", ""},
        {"no --check", {{"list.md5", ""}}, {"list.md5"}, 1, "", "nothing to do"},
        {"an algorithm that this program does not check",
         {},
         {"-a", "whirlpool", "-c", "x"},
         1,
         "",
         "CheckMD5: invalid argument ‘whirlpool’ for ‘--algorithm’\nValid arguments are:\n"
         "  - ‘md5’\n  - ‘sha1’\n  - ‘sha256’\n  - ‘sha512’\n  - ‘blake3’\n  - ‘crc32’\n"
         "  - ‘sha224’\n  - ‘sha384’\n  - ‘sha3-256’\n  - ‘sha3-512’\n  - ‘sm3’\n"
         "  - ‘blake2b’\n  - ‘xxh64’\n  - ‘xxh3’\n  - ‘xxh128’\nTry 'CheckMD5 --help' for more information.\n"},
        {"-l for an algorithm without lengths",
         {},
         {"-a", "sha256", "-l", "256", "-c", "x"},
         1,
         "",
         "CheckMD5: --length is only supported with --algorithm=blake2b\n"},
        {"a length b2sum takes and this program does not",
         {},
         {"-l", "136", "-p", "x"},
         1,
         "",
         "CheckMD5: length 136 is not supported\n"},
    };
    for (const TOwnCase& test : cases) {
        SCOPED_TRACE(test.label);
        TScratchDir dir("cli_test");
        for (const auto& [name, bytes] : test.files) dir.file(name, bytes);
        const TPrinted ours = RunOurs(dir, test.arguments);
        EXPECT_EQ(ours.status, test.status);
        EXPECT_TRUE(ours.out.starts_with(test.out)) << ours.out;
        if (test.errPart.empty()) {
            EXPECT_EQ(ours.err, "");
        } else {
            EXPECT_NE(ours.err.find(test.errPart), std::string::npos) << ours.err;
        }
    }
}

// -p against the tool that prints the same digests: each case names the tool and md5sum's own
// arguments; ours are the same after "-p" (and "-a" for the other tools).
struct TPrintCase {
    const char* label;
    const char* tool;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> arguments;
    std::string input = {};
};

// Names that print as they are, that md5sum escapes, and that are not UTF-8.
const std::vector<std::pair<std::string, std::string>> Names = {
    {"plain.txt", "a"}, {"with space", "b"},      {"back\\slash", ""},
    {"new\nline", "c"}, {"cr\rname", ""},         {"中文 名.txt", "d"},
    {"bad\xE9z", "e"},  {"\xD6\xD0\xCE\xC4", ""}, {"-dash", "f"}};

std::vector<std::string> NamesOf(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    return names;
}

std::vector<std::string> With(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

TEST(CommandLineTest, PrintsDigestsAsTheToolsPrintThem) {
    if (!HaveMd5sum()) GTEST_SKIP() << "coreutils is not installed";
    const std::vector<std::string> names = With({"--"}, NamesOf(Names));
    const TPrintCase cases[] = {
        {"names of every kind", "md5sum", Names, names},
        {"--tag", "md5sum", Names, With({"--tag"}, names)},
        {"-z", "md5sum", Names, With({"-z"}, names)},
        {"--tag -z", "md5sum", Names, With({"--tag", "-z"}, names)},
        {"-b marks binary", "md5sum", Names, With({"-b"}, names)},
        {"-b then -t", "md5sum", Names, With({"-b", "-t"}, names)},
        {"SHA-1", "sha1sum", Names, names},
        {"SHA-256 --tag", "sha256sum", Names, With({"--tag"}, names)},
        {"SHA-512 -z", "sha512sum", Names, With({"-z"}, names)},
        {"standard input, named and not", "md5sum", {{"a", "x"}}, {"a", "-", "a"}, "piped\n"},
        {"standard input alone", "md5sum", {}, {}, "piped\n"},
        {"a missing file and a folder among the rest",
         "md5sum",
         {{"a", "x"}, {"folder/", ""}},
         {"a", "missing", "folder", "with space", "a"}},
        {"a device", "md5sum", {}, {"/dev/null"}},
        {"--tag with -t after it", "md5sum", {{"a", ""}}, {"--tag", "-t", "a"}},
        {"--status when printing", "md5sum", {{"a", ""}}, {"--status", "a"}},
    };
    for (const TPrintCase& test : cases) {
        SCOPED_TRACE(test.label);
        TScratchDir dir("cli_test");
        for (const auto& [name, bytes] : test.files) dir.file(name, bytes);
        const TPrinted theirs = RunMd5sum(dir, test.arguments, test.input, test.tool);
        std::vector<std::string> ours = {"-p"};
        if (std::string(test.tool) != "md5sum") {
            ours = {"-p", "-a",
                    std::string(test.tool).substr(0, std::string(test.tool).size() - 3)};
        }
        const TPrinted printed = RunOurs(dir, With(ours, test.arguments), test.input);
        EXPECT_EQ(printed.out, theirs.out);
        EXPECT_EQ(printed.err, theirs.err);
        EXPECT_EQ(printed.status, theirs.status);
    }
}

// -r: arguments in order; in each folder its names in byte order, a subfolder's files where its
// name falls; the same at any number of workers.
TEST(CommandLineTest, WalksFoldersInOneOrder) {
    if (!HaveMd5sum()) GTEST_SKIP() << "md5sum is not installed";
    TScratchDir dir("cli_test");
    for (const char* name : {"top/B", "top/a-b", "top/a/x", "top/a/y/z", "top/b", "top/c d",
                             "top/中文", "top/sub/q", "other"}) {
        dir.file(name, name);
    }
    dir.file("top/empty folder/", "");
    // "top/a-b" is named twice, once by the walk and once by itself; md5sum prints what it is
    // given, each time.
    const std::vector<std::string> walked = {"top/B", "top/a/x", "top/a/y/z", "top/a-b",
                                             "top/b", "top/c d", "top/sub/q", "top/中文",
                                             "other", "top/a-b"};
    const TPrinted expected = RunMd5sum(dir, walked, "");
    ASSERT_EQ(expected.status, 0);
    for (const char* workers : {"1", "2", "7"}) {
        SCOPED_TRACE(workers);
        ::setenv("CHECKMD5_WORKERS", workers, 1);
        const TPrinted printed = RunOurs(dir, {"-pr", "top", "other", "top/a-b"});
        ::unsetenv("CHECKMD5_WORKERS");
        EXPECT_EQ(printed.out, expected.out);
        EXPECT_EQ(printed.err, "");
        EXPECT_EQ(printed.status, 0);
    }
}

// A walk long enough to be read in several batches while it goes on, with a missing name and
// standard input after it: every line once, in md5sum's order.
TEST(CommandLineTest, PrintsAWalkOfThousandsOfFilesInItsOrder) {
    if (!HaveMd5sum()) GTEST_SKIP() << "md5sum is not installed";
    TScratchDir dir("cli_test");
    std::vector<std::string> named;
    for (int folder = 0; folder < 6; ++folder) {
        for (int file = 0; file < 900; ++file) {
            char name[32];
            std::snprintf(name, sizeof name, "many/d%d/f%03d", folder, file);
            dir.file(name, name);
            named.push_back(name);
        }
    }
    std::sort(named.begin(), named.end());
    named.insert(named.end(), {"gone", "-", "many/d1/f005"});
    const TPrinted expected = RunMd5sum(dir, named, "standard input");
    ASSERT_EQ(expected.status, 1);
    for (const char* workers : {"1", "2"}) {
        SCOPED_TRACE(workers);
        ::setenv("CHECKMD5_WORKERS", workers, 1);
        const TPrinted printed =
            RunOurs(dir, {"-pr", "many", "gone", "-", "many/d1/f005"}, "standard input");
        ::unsetenv("CHECKMD5_WORKERS");
        EXPECT_EQ(printed.out, expected.out);
        EXPECT_EQ(printed.err, expected.err);
        EXPECT_EQ(printed.status, 1);
    }
}

// The audit of one tree that changed in every way a tree can since its check file was made.
TEST(CommandLineTest, AuditsATreeAgainstItsCheckFile) {
    TScratchDir dir("cli_test");
    const std::vector<std::pair<std::string, std::string>> before = {
        {"a", "one"},  {"b", "two"},     {"sub/c", "three"}, {"d1", "dup"},         {"d2", "dup"},
        {"empty", ""}, {"kept", "same"}, {"gone", "gone"},   {"sub/deep/e", "four"}};
    for (const auto& [name, bytes] : before) dir.file(name, bytes);
    ASSERT_EQ(RunOurs(dir, {"-p", "-r", "."}).status, 0);
    const std::string list = RunOurs(dir, {"-p", "-r", "."}).out;
    // Listed twice: reported once.
    dir.file("SUMS.md5", list + list.substr(0, list.find('\n') + 1));
    // Changed, deleted, renamed (two of the same content, and a third copy: the first two in the
    // walk's order are the moves), deleted empty, added, added empty.
    dir.file("a", "one, changed");
    fs::remove(dir.path("gone"));
    fs::rename(dir.path("sub/c"), dir.path("sub/c renamed"));
    fs::rename(dir.path("d1"), dir.path("z1"));
    fs::rename(dir.path("d2"), dir.path("sub/z2"));
    dir.file("sub/z3", "dup");
    fs::remove(dir.path("empty"));
    dir.file("empty too", "");
    dir.file("new", "new");

    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--audit", "-r", "SUMS.md5"},
         1,
         "./a: FAILED\n./b: OK\n./kept: OK\n./sub/deep/e: OK\n"
         "empty too: NEW\nnew: NEW\n./sub/c: MOVED to sub/c renamed\n./d1: MOVED to sub/z2\n"
         "./d2: MOVED to sub/z3\nz1: NEW\n"
         "./empty: FAILED open or read\n./gone: FAILED open or read\n",
         "CheckMD5: ./empty: No such file or directory\nCheckMD5: ./gone: No such file or "
         "directory\nCheckMD5: WARNING: 1 computed checksum did NOT match\nCheckMD5: WARNING: 2 "
         "listed files are missing\nCheckMD5: WARNING: 3 listed files were moved\nCheckMD5: "
         "WARNING: 3 files are new, listed in no check file\n"},
        {{"--audit", "SUMS.md5", "--quiet"},
         1,
         "./a: FAILED\nempty too: NEW\nnew: NEW\n./d1: MOVED to z1\n"
         "./d2: FAILED open or read\n./empty: FAILED open or read\n./gone: FAILED open or read\n"
         "./sub/c: FAILED open or read\n",
         "CheckMD5: ./d2: No such file or directory\nCheckMD5: ./empty: No such file or directory\n"
         "CheckMD5: ./gone: No such file or directory\nCheckMD5: ./sub/c: No such file or "
         "directory\nCheckMD5: WARNING: 1 computed checksum did NOT match\nCheckMD5: WARNING: 4 "
         "listed files are missing\nCheckMD5: WARNING: 1 listed file was moved\nCheckMD5: "
         "WARNING: 2 files are new, listed in no check file\n"},
        {{"--audit", "--status", "-r", "SUMS.md5"},
         1,
         "",
         "CheckMD5: ./empty: No such file or directory\nCheckMD5: ./gone: No such file or "
         "directory\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.arguments[1]);
        const TPrinted audited = RunOurs(dir, test.arguments);
        EXPECT_EQ(audited.out, test.out);
        EXPECT_EQ(audited.err, test.err);
        EXPECT_EQ(audited.status, test.status);
    }
}

// An unchanged tree passes, and new files are not even read while nothing is missing.
TEST(CommandLineTest, AnUnchangedTreePassesItsAudit) {
    TScratchDir dir("cli_test");
    dir.file("a", "one");
    dir.file("sub/b", "two");
    dir.file("SUMS", RunOurs(dir, {"-p", "-r", "--tag", "a", "sub"}).out);
    EXPECT_EQ(RunOurs(dir, {"--audit", "-r", "SUMS"}).out, "a: OK\nsub/b: OK\n");
    EXPECT_EQ(RunOurs(dir, {"--audit", "-r", "SUMS"}).status, 0);
    dir.file("unreadable", "x");
    fs::permissions(dir.path("unreadable"), fs::perms::none);
    const TPrinted audited = RunOurs(dir, {"--audit", "--quiet", "-r", "SUMS", "--root", "."});
    EXPECT_EQ(audited.out, "./unreadable: NEW\n");
    EXPECT_EQ(audited.status, 1);
}

// A listed file the walk meets under another name is that file, not a new one: a second hard
// link, a list that names files through a linked folder, by their whole paths or with "./"; only
// the file that is new is added, named as the list names its files.
TEST(CommandLineTest, AuditAndUpdateKnowAListedFileByAnotherName) {
    const struct {
        const char* what;
        std::function<std::string(TScratchDir&)> listed;  // makes the second name; the list
        std::string added = "new";
    } cases[] = {
        {"hard link",
         [](TScratchDir& dir) {
             fs::create_hard_link(dir.path("a"), dir.path("a twin"));
             return RunOurs(dir, {"-p", "a", "sub/b"}).out;
         }},
        {"linked folder",
         [](TScratchDir& dir) {
             std::error_code error;
             fs::create_directory_symlink("sub", dir.path("linked"), error);
             if (error) return std::string();
             return RunOurs(dir, {"-p", "a", "linked/b"}).out;
         }},
        {"whole paths",
         [](TScratchDir& dir) {
             return RunOurs(dir, {"-p", dir.path("a"), dir.path("sub/b")}).out;
         }},
        {"names from -p -r .",
         [](TScratchDir& dir) {
             return RunOurs(dir, {"-p", "-r", "."}).out;
         },
         "./new"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        TScratchDir dir("cli_test");
        dir.file("a", "one");
        dir.file("sub/b", "two");
        const std::string list = test.listed(dir);
        if (list.empty()) continue;  // no links to folders here
        dir.file("SUMS", list);
        dir.file("new", "new");
        const TPrinted audited = RunOurs(dir, {"--audit", "--quiet", "-r", "SUMS"});
        EXPECT_EQ(audited.out, "new: NEW\n");
        EXPECT_EQ(audited.status, 1);
        const TPrinted updated = RunOurs(dir, {"--update", "-r", "SUMS"});
        EXPECT_EQ(updated.out, test.added + ": ADDED\n");
        EXPECT_EQ(Contents(dir.path("SUMS")), list + RunOurs(dir, {"-p", test.added}).out);
    }
}

TEST(CommandLineTest, UpdatesACheckFileWithTheNewFilesOnly) {
    TScratchDir dir("cli_test");
    dir.file("a", "one");
    dir.file("gone", "x");
    const std::string old =
        "# made by hand\r\n" + RunOurs(dir, {"-p", "--tag", "-a", "sha256", "a", "gone"}).out;
    dir.file("SHA256SUMS", old);
    fs::remove(dir.path("gone"));
    // Listed but unreadable: never read, so never a failure.
    fs::permissions(dir.path("a"), fs::perms::none);
    dir.file("new\nline", "n");
    dir.file("sub/b c", "b");
    const TPrinted updated = RunOurs(dir, {"--update", "-r", "SHA256SUMS"});
    EXPECT_EQ(updated.status, 0);
    EXPECT_EQ(updated.out, "\\new\\nline: ADDED\nsub/b c: ADDED\n");
    EXPECT_EQ(updated.err,
              "CheckMD5: gone: No such file or directory\n"
              "CheckMD5: WARNING: 1 listed file is missing; its line is kept\n");
    const std::string printed =
        RunOurs(dir, {"-p", "--tag", "-a", "sha256", "new\nline", "sub/b c"}).out;
    EXPECT_EQ(Contents(dir.path("SHA256SUMS")), old + printed);
    // Up to date: nothing to add, nothing written.
    EXPECT_EQ(RunOurs(dir, {"--update", "-r", "SHA256SUMS"}).out, "");
    EXPECT_EQ(Contents(dir.path("SHA256SUMS")), old + printed);
}

TEST(CommandLineTest, TellsAWindowStartFromTheCommandLine) {
    const struct {
        std::vector<std::string> arguments;
        bool window;
    } cases[] = {
        {{}, true},
        {{"a.txt", "folder/b c.iso"}, true},
        {{"-platform", "offscreen"}, true},
        {{"a.txt", "-platform", "xcb", "b.txt"}, true},
        {{"-platform"}, false},
        {{"-c", "list.md5"}, false},
        {{"list.md5", "-c"}, false},
        {{"--check"}, false},
        {{"-"}, false},
        {{"--"}, false},
        {{"--help"}, false},
        {{"-cw", "list.md5"}, false},
        {{"-platform", "offscreen", "-c", "list.md5"}, false},
    };
    for (const auto& test : cases) {
        std::string shown;
        for (const std::string& argument : test.arguments) shown += argument + ' ';
        EXPECT_EQ(IsWindowStart(test.arguments), test.window) << shown;
    }
}

#ifdef CHECKMD5_PROGRAM
// What a shell command prints and its exit status; in it, {P} stands for the program itself.
TPrinted RunShell(const TScratchDir& dir, std::string command) {
    for (std::size_t at; (at = command.find("{P}")) != std::string::npos;) {
        command.replace(at, 3, Quoted(CHECKMD5_PROGRAM));
    }
    const std::string outPath = dir.path() + ".out", errPath = dir.path() + ".err";
    const std::string shell = "cd " + Quoted(dir.path()) + " && bash -c " + Quoted(command) + " >" +
                              Quoted(outPath) + " 2>" + Quoted(errPath);
    const int raw = std::system(shell.c_str());
    TPrinted printed;
    printed.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    printed.out = Contents(outPath);
    printed.err = AsOurs(Contents(errPath));
    fs::remove(outPath);
    fs::remove(errPath);
    return printed;
}

constexpr char NoDisplay[] = "unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; ";

// The program run as scripts run md5sum: check files through pipes, FIFOs and /dev/stdin, which
// it reads as md5sum does, and with no display, which the command line never needs.
TEST(CommandLineTest, TheProgramRunsAsMd5sumDoes) {
    if (!HaveMd5sum()) GTEST_SKIP() << "md5sum is not installed";
    const char* commands[] = {
        "{P} -c list.md5",
        "cat list.md5 | {P} -c",
        "cat list.md5 | {P} -wc -",
        "{P} -c - < list.md5",
        "cat list.md5 | {P} -c /dev/stdin",
        "{P} -c <(cat list.md5) --quiet",
        "rm -f fifo; mkfifo fifo; (cat list.md5 >fifo &); {P} -c fifo; s=$?; rm fifo; exit $s",
        "cd sub && {P} --check ../list.md5",
    };
    TScratchDir dir("cli_test");
    for (const auto& [name, bytes] : MixedFolder) dir.file(name, bytes);
    dir.file("sub/a.txt", "a");
    for (const std::string command : commands) {
        for (const std::string& environment : {std::string(), std::string(NoDisplay)}) {
            SCOPED_TRACE(environment + command);
            std::string theirs = command;
            theirs.replace(theirs.find("{P}"), 3, "LC_ALL=C.UTF-8 md5sum");
            const TPrinted expected = RunShell(dir, theirs);
            const TPrinted ours = RunShell(dir, environment + command);
            EXPECT_EQ(ours.out, expected.out);
            EXPECT_EQ(ours.err, expected.err);
            EXPECT_EQ(ours.status, expected.status);
        }
    }
}

// A list that b2sum wrote (under the name Arch Linux publishes, or with tags) is refused as
// BLAKE2's, never read by its digests' lengths as SHA-512's, even when SHA-512 is asked for.
TEST(CommandLineTest, RefusesAListOfAnAlgorithmNotCheckedYet) {
    if (std::system("xxhsum --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xxhsum";
    const struct {
        const char* command;
        std::string out;
        std::string err;
    } cases[] = {
        {"xxhsum -H0 'data 1.bin' 'data 3.bin' >sums.xxh32 2>/dev/null && {P} -c sums.xxh32", "",
         "CheckMD5: sums.xxh32: XXH32 check files are not supported\n"},
        {"xxhsum -H0 --tag 'data 1.bin' >CHECKSUM 2>/dev/null && {P} -c CHECKSUM", "",
         "CheckMD5: CHECKSUM: XXH32 check files are not supported\n"},
        {"xxhsum -H0 'data 1.bin' >sums.xxh32 2>/dev/null && {P} -a sha512 -c sums.xxh32", "",
         "CheckMD5: sums.xxh32: XXH32 check files are not supported\n"},
    };
    TScratchDir dir("cli_test");
    dir.file("data 1.bin", "a");
    dir.file("data 3.bin", "c");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.command);
        const TPrinted printed = RunShell(dir, test.command);
        EXPECT_EQ(printed.out, test.out);
        EXPECT_EQ(printed.err, test.err);
        EXPECT_EQ(printed.status, 1);
    }
}

// Every algorithm's lists as its own tool writes them: our -p prints what the tool prints, our -c
// checks the tool's list as the tool does (stdout, status; stderr too where the tool is one of
// coreutils, its name mapped), with one file intact and one changed after the list was made.
TEST(CommandLineTest, ChecksEveryAlgorithmAsItsToolDoes) {
    const struct {
        const char* tool;        // prints the list: "{F}" stands for the two files
        const char* list;        // the list's name
        const char* print;       // our -p arguments that print the same, or null
        const char* check;       // the tool's own check of the list, or null
        bool sameWords = false;  // the check prints md5sum's words on both streams
        const char* ours = "data 1.bin: OK\ndata 2.bin: FAILED\n";
    } cases[] = {
        {"sha224sum {F}", "x.sha224", "-a sha224", "sha224sum -c", true},
        {"sha384sum {F}", "SHA384SUMS", "-a sha384", "sha384sum -c", true},
        {"cksum -a sha224 {F}", "CHECKSUM", "-a sha224 --tag", "cksum -c", true},
        {"cksum -a sha384 {F}", "list.txt", "-a sha384 --tag", "cksum -c", true},
        {"b2sum {F}", "b2sums.txt", "-a blake2b", "b2sum -c", true},
        {"b2sum -l 256 {F}", "B2SUMS", "-a blake2b -l 256", "b2sum -c", true},
        {"b2sum --tag -l 160 {F}", "CHECKSUM", "-l 160 --tag", "b2sum -c", true},
        {"cksum -a blake2b -l 384 {F}", "list.txt", "-a blake2b -l 384 --tag", "cksum -c", true},
        {"cksum -a sm3 {F}", "CHECKSUM", "-a sm3 --tag", "cksum -c", true},
        {"cksum -a sm3 --untagged {F}", "x.sm3", "-a sm3", "cksum -a sm3 -c", true},
        {"openssl dgst -sm3 {F}", "list.txt", nullptr, nullptr},
        {"b3sum {F}", "b3sums.txt", "-a blake3", "b3sum --check"},
        {"xxhsum {F}", "x.xxh64", "-a xxh64", "xxhsum -c"},
        {"xxhsum --tag {F}", "list.txt", "-a xxh64 --tag", "xxhsum -c"},
        {"xxhsum {F}", "x.xxh", "-a xxh64", "xxhsum -c"},
        {"xxhsum -H3 {F}", "x.xxh3", "-a xxh3", "xxhsum -c"},
        {"xxhsum -H2 {F}", "x.xxh128", "-a xxh128", "xxhsum -c"},
        {"xxhsum -H2 --tag {F}", "list.txt", "-a xxh128 --tag", "xxhsum -c"},
        {"rhash --sha3-256 {F}", "x.sha3-256", "-a sha3-256", nullptr},
        {"rhash --sha3-512 {F}", "x.sha3-512", "-a sha3-512", nullptr},
        {"openssl dgst -sha3-256 {F}", "list.txt", nullptr, nullptr},
        {"rhash --sfv {F} | grep -v '^;'", "x.sfv", "-a crc32", nullptr},
        // No tag and no name that tells: what md5sum and sha256sum take the length for first,
        // then the others of that length.
        {"b3sum {F}", "sums.txt", nullptr, nullptr, false,
         "data 1.bin: OK (BLAKE3)\ndata 2.bin: FAILED\n"},
        {"xxhsum {F}", "sums.txt", nullptr, nullptr},
        {"xxhsum -H3 {F} | sed 's/^XXH3 (\\(.*\\)) = \\(.*\\)/\\2  \\1/'", "sums.txt", nullptr, nullptr,
         false, "data 1.bin: OK (XXH3)\ndata 2.bin: FAILED\n"},
        {"xxhsum -H2 {F}", "sums.txt", nullptr, nullptr, false,
         "data 1.bin: OK (XXH128)\ndata 2.bin: FAILED\n"},
        {"b2sum -l 256 {F}", "sums.txt", nullptr, nullptr, false,
         "data 1.bin: OK (BLAKE2b-256)\ndata 2.bin: FAILED\n"},
    };
    TScratchDir dir("cli_test");
    const std::string files = "'data 1.bin' 'data 2.bin'";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.tool + std::string(" > ") + test.list);
        const std::string tool =
            std::string(test.tool).replace(std::string(test.tool).find("{F}"), 3, files);
        const std::string toolName =
            std::string(test.tool).substr(0, std::string(test.tool).find(' '));
        if (std::system((toolName + " --version >/dev/null 2>&1 </dev/null").c_str()) != 0 &&
            toolName != "openssl") {
            ADD_FAILURE() << toolName << " is not installed";
            continue;
        }
        dir.file("data 1.bin", "abc");
        dir.file("data 2.bin", std::string(5000, 'x'));
        const TPrinted made = RunShell(dir, tool + " > " + Quoted(test.list));
        ASSERT_EQ(made.status, 0) << made.err;
        if (test.print) {
            const TPrinted theirs = RunShell(dir, tool);
            const TPrinted ours = RunShell(dir, std::string("{P} -p ") + test.print + " " + files);
            EXPECT_EQ(ours.out, theirs.out);
            EXPECT_EQ(ours.status, 0);
        }
        dir.file("data 2.bin", std::string(5000, 'y'));
        const TPrinted ours = RunShell(dir, "{P} -c " + Quoted(test.list));
        EXPECT_EQ(ours.out, test.ours);
        EXPECT_EQ(ours.status, 1);
        if (test.check) {
            TPrinted theirs = RunShell(dir, std::string(test.check) + " " + Quoted(test.list));
            EXPECT_EQ(ours.status, theirs.status);
            if (test.sameWords) {
                EXPECT_EQ(ours.out, theirs.out);
                const std::string checker =
                    std::string(test.check).substr(0, std::string(test.check).find(' '));
                EXPECT_EQ(ours.err, AsOurs(theirs.err, checker));
            }
        }
    }
    // rhash checks its own lists in its own words: the verdicts and the status agree.
    for (const char* form : {"--sfv", "--sha3-256", "--sha3-512"}) {
        SCOPED_TRACE(form);
        dir.file("data 2.bin", std::string(5000, 'x'));
        RunShell(dir, std::string("rhash ") + form + " " + files + " > list.rhash");
        dir.file("data 2.bin", std::string(5000, 'y'));
        const TPrinted theirs = RunShell(dir, "rhash -c list.rhash");
        const std::string named =
            std::string("cp list.rhash list") +
            (std::string(form) == "--sfv" ? ".sfv" : std::string(".") + (form + 2));
        const TPrinted ours = RunShell(
            dir, named + " && {P} -a " + (std::string(form) == "--sfv" ? "crc32" : form + 2) +
                     " -c list.rhash");
        EXPECT_EQ(ours.status, theirs.status);
        EXPECT_NE(theirs.out.find("ERR"), std::string::npos) << theirs.out;
        EXPECT_EQ(ours.out, "data 1.bin: OK\ndata 2.bin: FAILED\n");
    }
}

// BLAKE3 over files whose ends fall at the edges of its chunks (1 KiB), of the run's pieces
// (128 KiB, whole subtrees) and of the subtrees shared out between threads, and over files alone,
// which the run hashes on every core, read in pieces shared out between threads where they hold
// one such piece (2 MiB) after the first or more: what b3sum prints, and b3sum's list checks, at
// one worker and at two.
TEST(CommandLineTest, PrintsAndChecksBlake3AsB3sumAtAnyWorkers) {
    if (std::system("b3sum --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no b3sum";
    TScratchDir dir("cli_test");
    std::mt19937 random(1729);
    std::string names;
    for (const std::size_t size :
         {std::size_t(0), std::size_t(1023), std::size_t(1024), std::size_t(1025),
          std::size_t(64 * 1024 + 1), std::size_t(128 * 1024 - 1), std::size_t(128 * 1024),
          std::size_t(128 * 1024 + 1), std::size_t(256 * 1024 + 1024),
          std::size_t(1024 * 1024 + 1023), std::size_t(3 * 1024 * 1024 + 517)}) {
        std::string bytes(size, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        const std::string name = std::to_string(size) + ".bin";
        dir.file(name, bytes);
        names += " " + name;
    }
    std::vector<std::string> groups{names};
    constexpr std::size_t MiB = 1024 * 1024;
    for (const std::size_t size : {4 * MiB - 1, 4 * MiB, 4 * MiB + 1, 6 * MiB + 129 * 1024 + 7}) {
        std::string bytes(size, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        const std::string name = "alone" + std::to_string(size) + ".bin";
        dir.file(name, bytes);
        groups.push_back(" " + name);
    }
    for (const std::string& files : groups) {
        const TPrinted theirs = RunShell(dir, "b3sum" + files);
        ASSERT_EQ(theirs.status, 0);
        RunShell(dir, "b3sum" + files + " >b3sums.txt");
        for (const char* workers : {"1", "2"}) {
            SCOPED_TRACE(files + " at workers " + workers);
            ::setenv("CHECKMD5_WORKERS", workers, 1);
            const TPrinted printed = RunShell(dir, "{P} -p -a blake3" + files);
            const TPrinted checked = RunShell(dir, "{P} -c --quiet b3sums.txt");
            ::unsetenv("CHECKMD5_WORKERS");
            EXPECT_EQ(printed.out, theirs.out);
            EXPECT_EQ(printed.status, 0);
            EXPECT_EQ(checked.out, "");
            EXPECT_EQ(checked.status, 0);
        }
    }
}

// With no display a window cannot open: one line says so, instead of Qt aborting.
TEST(CommandLineTest, AWindowStartWithoutADisplaySaysSo) {
    TScratchDir dir("cli_test");
    for (const char* arguments : {"", "a.txt b.txt"}) {
        SCOPED_TRACE(arguments);
        const TPrinted printed = RunShell(dir, NoDisplay + std::string("{P} ") + arguments);
        EXPECT_EQ(printed.status, 1);
        EXPECT_EQ(printed.out, "");
        EXPECT_TRUE(printed.err.starts_with("CheckMD5: no display")) << printed.err;
        EXPECT_EQ(std::count(printed.err.begin(), printed.err.end(), '\n'), 1) << printed.err;
    }
}

// Each line is printed as soon as it and the lines before it are done, not when the check ends:
// here the rest of the check waits on a FIFO that is written only once the first line has been
// seen, so a program that held its output back would never get there. (A stuck run is ended by
// timeout, so that the test fails rather than hangs.)
TEST(CommandLineTest, PrintsEachLineAsSoonAsItIsDone) {
    const struct {
        const char* label;
        const char* arguments;  // fifo: the FIFO
        std::string first;      // written before the first line is read back
        std::string rest;       // written after
        std::string out;
    } cases[] = {
        {"a line of a check file that is still being written", "-c fifo", Empty + "  a.txt\n",
         Empty + "  b.txt\n", "a.txt: OK\nb.txt: FAILED\n"},
        {"the check file after one that is done", "-c first.md5 fifo", "", Empty + "  b.txt\n",
         "a.txt: OK\nb.txt: FAILED\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        TScratchDir dir("cli_test");
        dir.file("a.txt", "");
        dir.file("b.txt", "b");
        dir.file("first.md5", Empty + "  a.txt\n");
        const std::string fifo = dir.path("fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string command = "cd " + Quoted(dir.path()) + " && exec timeout 60 " +
                                    Quoted(CHECKMD5_PROGRAM) + " " + test.arguments +
                                    " 2>/dev/null";
        std::FILE* program = ::popen(command.c_str(), "r");
        ASSERT_NE(program, nullptr);
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, test.first.data(), test.first.size()),
                  static_cast<ssize_t>(test.first.size()));
        char line[256] = {};
        const bool gotFirst = std::fgets(line, sizeof line, program) != nullptr;
        EXPECT_TRUE(gotFirst);
        std::string out = line;
        if (gotFirst) {
            EXPECT_EQ(::write(writer, test.rest.data(), test.rest.size()),
                      static_cast<ssize_t>(test.rest.size()));
        }
        ::close(writer);
        for (int c; (c = std::fgetc(program)) != EOF;) out += static_cast<char>(c);
        const int raw = ::pclose(program);
        EXPECT_EQ(out, test.out);
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    }
}

// A write that fails part way (here past a file-size limit, which holds for root too, and for the
// capture of standard error as well) leaves the check file as it was, and nothing beside it.
TEST(CommandLineTest, AFailedUpdateLeavesTheOldCheckFile) {
    TScratchDir dir("cli_test");
    std::string old;
    for (int i = 0; i < 20; ++i) {
        old += Empty + "  listed " + std::to_string(i) + "\n";
        dir.file("listed " + std::to_string(i), "");
    }
    dir.file("SUMS.md5", old);
    for (int i = 0; i < 10; ++i) dir.file("new " + std::to_string(i), "");
    const TPrinted updated = RunShell(dir, "ulimit -f 1; trap '' XFSZ; {P} --update SUMS.md5");
    EXPECT_EQ(updated.status, 1);
    EXPECT_NE(updated.err.find("CheckMD5: SUMS.md5: File too large\n"), std::string::npos)
        << updated.err;
    EXPECT_EQ(Contents(dir.path("SUMS.md5")), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 31);
}
#endif  // CHECKMD5_PROGRAM

}  // namespace
