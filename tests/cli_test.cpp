// The command line against coreutils' md5sum: over a table of folders and check files, both are
// run on the same arguments, and what they print (with md5sum's name swapped for ours) and their
// exit status must agree byte for byte. A few cases md5sum has no answer for are held to ours.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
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

// md5sum in the folder, its own name in its messages replaced by ours. The UTF-8 locale makes
// it show Chinese names as they are, as ours does.
TPrinted RunMd5sum(const TScratchDir& dir, const std::vector<std::string>& arguments,
                   const std::string& input) {
    const std::string outPath = dir.path() + ".out", errPath = dir.path() + ".err",
                      inPath = dir.path() + ".in";
    std::ofstream(inPath, std::ios::binary) << input;
    std::string command = "cd " + Quoted(dir.path()) + " && LC_ALL=C.UTF-8 md5sum";
    for (const std::string& argument : arguments) command += ' ' + Quoted(argument);
    command += " <" + Quoted(inPath) + " >" + Quoted(outPath) + " 2>" + Quoted(errPath);
    const int raw = std::system(command.c_str());
    TPrinted printed;
    printed.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    printed.out = Contents(outPath);
    std::istringstream lines(Contents(errPath));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("md5sum: ")) line = std::string(ProgramName) + line.substr(6);
        printed.err += line + '\n';
    }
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
// line that is nothing and one that is SHA-1.
const std::string Mixed = "junk\n" + Empty + "  a.txt\n" + Empty + "  missing\n" + Empty +
                          "  folder\n" + A + "  b.txt\n" +
                          "da39a3ee5e6b4b0d3255bfef95601890afd80709  a.txt\n";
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
        {"a device",
         {},
         {"--check", "/dev/zero"},
         1,
         "",
         "CheckMD5: /dev/zero: Not a regular file\n"},
        {"--version", {}, {"--version"}, 0, "CheckMD5 1.3.0\n", ""},
        {"--help", {}, {"--help"}, 0, "Usage: CheckMD5 --check", ""},
        {"an unknown option",
         {},
         {"--check", "--bogus", "x"},
         2,
         "",
         "CheckMD5: unrecognized option '--bogus'\nTry 'CheckMD5 --help' for more information.\n"},
        {"an unknown letter", {}, {"-cx", "x"}, 2, "", "invalid option -- 'x'"},
        {"no --check", {{"list.md5", ""}}, {"list.md5"}, 2, "", "nothing to do"},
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

}  // namespace
