// Check files: every form a line comes in, the encodings, how names become paths, files that are
// no check file at all, and the round trip through coreutils' md5sum in both directions.
#include "CheckFile.h"

#include <gtest/gtest.h>

#include "PathForm.h"
#include "ScratchDir.h"
#include "Wording.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Algorithms.h"
#include "Session.h"
#include "TextDecoding.h"

namespace {

namespace fs = std::filesystem;

constexpr char Empty[] = "d41d8cd98f00b204e9800998ecf8427e";  // MD5 of no bytes
constexpr char OfA[] = "0cc175b9c0f1b6a831c399e269772661";    // MD5 of "a"
constexpr char Sha1[] = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
constexpr char Sha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr char Sha512[] =
    "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
    "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e";
constexpr char Sha224[] = "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f";

// "中文" in GBK and in UTF-8.
constexpr char ChineseGbk[] = "\xD6\xD0\xCE\xC4";
constexpr char ChineseUtf8[] = "中文";

std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The path a name with backslashes resolves to when no file by either reading exists: POSIX
// takes them for Windows separators, Windows needs no change.
std::string Slashed(std::string path) {
#ifndef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

std::string Hex(const TAnyDigest& digest) { return AnyDigestToText(digest); }

bool HaveMd5sum() { return std::system("md5sum --version >/dev/null 2>&1") == 0; }

// Shell-quotes a path for the commands the tests run.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The listed files run through the program's own session, as the window and command line do.
std::vector<TEntry> Digested(const std::vector<std::string>& paths,
                             TAlgorithm algorithm = TAlgorithm::Md5) {
    TSession session;
    for (const std::string& path : paths) session.append(path);
    TRunOptions options;
    options.algorithm = algorithm;
    session.start(options);
    while (!session.poll().ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return session.entries();
}

// ---------------------------------------------------------------------------------------------
// Every form a line comes in

struct TExpectedItem {
    std::size_t line;
    std::string name;  // as the line gives it, unescaped
    std::string hex;
    std::string path = {};  // empty: /base/name; "-": empty
};

// A line that names no file, with what the window says of it.
struct TExpectedProblem {
    std::size_t line;
    std::string message;
};

struct TParseCase {
    const char* label;
    std::string bytes;
    std::vector<TExpectedItem> items;
    std::vector<TExpectedProblem> problems;
};

const std::string E = Empty;

const TParseCase ParseCases[] = {
    {"md5sum text mode", E + "  a.txt\n", {{1, "a.txt", E}}, {}},
    {"md5sum binary mode", E + " *a.txt\n", {{1, "a.txt", E}}, {}},
    {"upper-case digest", "D41D8CD98F00B204E9800998ECF8427E  a.txt\n", {{1, "a.txt", E}}, {}},
    {"CR LF", E + "  a.txt\r\n" + OfA + "  b.txt\r\n", {{1, "a.txt", E}, {2, "b.txt", OfA}}, {}},
    {"no newline at the end", E + "  a.txt", {{1, "a.txt", E}}, {}},
    {"name with spaces kept whole", E + "  two  spaces .txt\n", {{1, "two  spaces .txt", E}}, {}},
    {"escaped backslash, newline, carriage return",
     "\\" + E + "  a\\\\b\\nc\\rd\n",
     {{1, "a\\b\nc\rd", E, Slashed("/base/a\\b\nc\rd")}},
     {}},
    {"backslash in a line that is not escaped",
     E + "  dir\\file.txt\n",
     {{1, "dir\\file.txt", E, Slashed("/base/dir\\file.txt")}},
     {}},
    {"escape not known to md5sum",
     "\\" + E + "  a\\tb\n" + E + "  c\n",
     {{2, "c", E}},
     {{1, "文件名中有无法识别的转义（只认 \\\\、\\n 和 \\r）"}}},
    {"BSD tagged", "MD5 (a.txt) = " + E + "\n", {{1, "a.txt", E}}, {}},
    {"BSD tagged, escaped",
     "\\MD5 (a\\\\b) = " + E + "\n",
     {{1, "a\\b", E, Slashed("/base/a\\b")}},
     {}},
    {"BSD tagged, parentheses in the name",
     "MD5 (x) = (y)) = " + E + "\n",
     {{1, "x) = (y)", E}},
     {}},
    {"BSD tagged, no name: a file that cannot be read, as md5sum has it",
     "MD5 () = " + E + "\n",
     {{1, "", E, "-"}},
     {}},
    {"OpenSSL", "MD5(a.txt)= " + E + "\n", {{1, "a.txt", E}}, {}},
    {"reversed, one space", E + " a.txt\n", {{1, "a.txt", E}}, {}},
    {"the first line decides how digest and name are spaced: BSD's reversed form",
     E + " *\n" + E + "  b\n" + E + "\t*c\n",
     {{1, "*", E}, {2, " b", E}, {3, "*c", E}},
     {}},
    {"the first line decides how digest and name are spaced: md5sum's form",
     E + "\t a\n" + E + " b\n" + E + " *c\n",
     {{1, "a", E}, {3, "c", E}},
     {{2, "无法识别的行"}}},
    {"our results file: md5sum reads its lines as BSD's reversed form, so the rest is read so",
     E + " --- a.txt\n" + E + "  b.txt\n" + E + " *c\n",
     {{1, "a.txt", E}, {2, " b.txt", E}, {3, "*c", E}},
     {}},
    {"UTF-8 lines, then GBK from the first line that is not UTF-8",
     E + "  " + ChineseUtf8 + "\n" + E + "  " + ChineseGbk + "\n",
     {{1, ChineseUtf8, E}, {2, ChineseGbk, E, "/base/中文"}},
     {}},
    {"a line too long to name any file",
     E + "  " + std::string(3u << 20, 'x') + "\n" + E + "  a.txt\n",
     {{2, "a.txt", E}},
     {{1, "无法识别的行"}}},
    {"our results file",
     E + " --- /data/a.txt\r\n文件不存在 --- /data/gone.txt\r\n无法打开：拒绝访问 --- /data/x\r\n" +
         OfA + " --- b.txt\r\n",
     {{1, "/data/a.txt", E, "/data/a.txt"}, {4, "b.txt", OfA}},
     {{2, "结果文件中这一行没有校验值"}, {3, "结果文件中这一行没有校验值"}}},
    {"UTF-8 with byte order mark",
     "\xEF\xBB\xBF" + E + "  " + ChineseUtf8 + ".txt\n",
     {{1, std::string(ChineseUtf8) + ".txt", E}},
     {}},
    {"UTF-16 LE with byte order mark",
     Utf16(u"d41d8cd98f00b204e9800998ecf8427e  中文.txt\r\n", false),
     {{1, std::string(ChineseUtf8) + ".txt", E}},
     {}},
    {"UTF-16 BE with byte order mark",
     Utf16(u"MD5 (中文.txt) = d41d8cd98f00b204e9800998ecf8427e\n", true),
     {{1, std::string(ChineseUtf8) + ".txt", E}},
     {}},
    // No file by either name exists, so the UTF-8 reading is kept; md5sum would print the bytes.
    {"GBK",
     E + "  " + ChineseGbk + ".txt\r\n",
     {{1, std::string(ChineseGbk) + ".txt", E, "/base/中文.txt"}},
     {}},
    // md5sum escapes the name's bytes, and this character's second byte is a backslash.
    {"GBK, escaped",
     "\\" + E + "  \x81\x5C\x5C.txt\n",
     {{1, "\x81\x5C.txt", E, "/base/乗.txt"}},
     {}},
    {"absolute name",
     E + "  /elsewhere/a.txt\n",
     {{1, "/elsewhere/a.txt", E, "/elsewhere/a.txt"}},
     {}},
    {"blank lines, comments, indentation as md5sum takes them",
     "\n# made by hand\n\r\n   \n  " + E + "  a.txt\n\t# indented\nMD5 (b.txt)\t =\t" + E + "\n",
     {{5, "a.txt", E}, {7, "b.txt", E}},
     {{4, "无法识别的行"}, {6, "无法识别的行"}}},
    {"each line's algorithm from its tag, else from its digest's length",
     std::string(Sha1) + "  a.txt\n" + Sha256 + "  b.txt\nSHA256 (c.txt) = " + Sha256 + "\n" + E +
         "  d.txt\nSHA1 (e.txt) = " + E + "\nSHA224 (f.txt) = " + Sha224 + "\n" + Sha224 +
         "  g.txt\n",
     {{1, "a.txt", Sha1},
      {2, "b.txt", Sha256},
      {3, "c.txt", Sha256},
      {4, "d.txt", E},
      {6, "f.txt", Sha224},
      {7, "g.txt", Sha224}},
     {{5, "不是 SHA-1 值（看起来是 MD5）"}}},
    {"lines that are nothing",
     "hello world\n" + E.substr(0, 31) + "  short.txt\n" + E + "\n" + E + "x  glued.txt\n" + E +
         "  a.txt\n" + E.substr(0, 20),
     {{5, "a.txt", E}},
     {{1, "无法识别的行"},
      {2, "校验值应是 8、16、32、40、56、64、96 或 128 位十六进制数"},
      {3, "缺少文件名"},
      {4, "无法识别的行"},
      {6, "校验值应是 8、16、32、40、56、64、96 或 128 位十六进制数"}}},
    {"a NUL byte in a name",
     E + "  a" + std::string(1, '\0') + "b\n" + E + "  c\n",
     {{2, "c", E}},
     {{1, "文件名中有空字符"}}},
};

TEST(CheckFileTest, ReadsEveryForm) {
    for (const TParseCase& test : ParseCases) {
        SCOPED_TRACE(test.label);
        const TCheckFile read = ParseCheckFile(test.bytes, "/base");
        EXPECT_TRUE(read.usable());
        ASSERT_EQ(read.items.size(), test.items.size());
        for (std::size_t i = 0; i < test.items.size(); ++i) {
            const TExpectedItem& expected = test.items[i];
            EXPECT_EQ(read.items[i].line, expected.line);
            EXPECT_EQ(read.items[i].listedName(), expected.name);
            EXPECT_EQ(Hex(read.items[i].expected), expected.hex);
            const std::string path = expected.path == "-" ? "" : expected.path;
            EXPECT_EQ(read.items[i].path,
                      NormalPath(expected.path.empty() ? "/base/" + expected.name : path));
        }
        ASSERT_EQ(read.problems.size(), test.problems.size());
        for (std::size_t i = 0; i < test.problems.size(); ++i) {
            EXPECT_EQ(read.problems[i].line, test.problems[i].line);
            EXPECT_EQ(CheckProblemText(read.problems[i]), test.problems[i].message);
        }
    }
}

// The reader takes the bytes in pieces; wherever they are cut (inside a line, a byte order mark,
// a UTF-16 character or a GBK one), the lines are the same as from the whole.
TEST(CheckFileTest, ReadsTheSameLinesWhereverThePiecesAreCut) {
    struct TCollector : TCheckFileParser::TSink {
        std::vector<std::string> seen;
        void item(TCheckItem&& item) override {
            seen.push_back(std::to_string(item.line) + " " + Hex(item.expected) + " " + item.path +
                           "|" + item.listedName());
        }
        void problem(const TCheckProblem& problem) override {
            seen.push_back(std::to_string(problem.line) + " " + CheckProblemText(problem));
        }
    };
    const auto linesOf = [](std::string_view bytes, std::size_t pieceSize) {
        TCollector collector;
        TCheckFileParser parser("/base", collector);
        for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
            parser.feed(bytes.substr(at, pieceSize));
        }
        parser.finish();
        return collector.seen;
    };
    for (const TParseCase& test : ParseCases) {
        if (test.bytes.size() > 4096) continue;  // one byte at a time would take long
        SCOPED_TRACE(test.label);
        const std::vector<std::string> whole = linesOf(test.bytes, test.bytes.size() + 1);
        EXPECT_EQ(whole.size(), test.items.size() + test.problems.size());
        for (const std::size_t pieceSize : {1, 2, 3, 7}) {
            EXPECT_EQ(linesOf(test.bytes, pieceSize), whole) << pieceSize;
        }
    }
}

// A UTF-16 check file is decoded as its pieces come, line breaks or none: only what a cut split
// (an odd byte, half a surrogate pair) waits for the next piece, so that no byte is decoded
// twice and a file of N bytes is read in time linear in N.
TEST(CheckFileTest, DecodesUtf16AsThePiecesCome) {
    std::u16string units;
    for (int i = 0; i < 300; ++i) units += u"a中\U0001F600";
    for (const bool bigEndian : {false, true}) {
        const std::string bytes = Utf16(units, bigEndian).substr(2) + "x";  // an odd last byte
        for (const std::size_t pieceSize : {1, 2, 3, 7, 4096}) {
            SCOPED_TRACE(std::to_string(pieceSize) + (bigEndian ? " BE" : " LE"));
            TUtf16Decoder decoder(bigEndian);
            std::string text;
            std::size_t decodedBytes = 0;  // the UTF-16 bytes that text stands for
            for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
                const std::string out =
                    decoder.decode(std::string_view(bytes).substr(at, pieceSize));
                for (const char c : out) {
                    const auto byte = static_cast<unsigned char>(c);
                    if ((byte & 0xC0) != 0x80) decodedBytes += byte >= 0xF0 ? 4 : 2;
                }
                text += out;
                ASSERT_LE(std::min(at + pieceSize, bytes.size()) - decodedBytes, 3u);
            }
            text += decoder.finish();
            EXPECT_EQ(text, Utf8FromUtf16(bytes, bigEndian));
        }
    }
}

// An .sfv line holds a name as Windows' tools write it, backslashes and all; only a name that
// could not be read back so (a line break in it, a backslash first) is written escaped.
TEST(CheckFileTest, SfvNamesAreReadBackAsWritten) {
    TAnyDigest crc = DigestFromHexText("8cdc1683").value();
    crc.algorithm = TAlgorithm::Crc32;
    const struct {
        std::string name, line;
    } cases[] = {
        {"a b", "a b 8CDC1683\n"},
        {"folder\\file.rar", "folder\\file.rar 8CDC1683\n"},
        {"bad\\escape", "bad\\escape 8CDC1683\n"},
        {"\\first", "\\\\\\first 8CDC1683\n"},
        {"two\nlines", "\\two\\nlines 8CDC1683\n"},
        {"blank last ", "\\blank last  8CDC1683\n"},
        {"tab last\t", "\\tab last\t 8CDC1683\n"},
        {"; not a comment", "\\; not a comment 8CDC1683\n"},
    };
    for (const auto& test : cases) {
        std::string line;
        AppendCheckLine(line, crc, test.name);
        EXPECT_EQ(line, test.line) << test.name;
        const TCheckFile read = ParseCheckFile(line, "", {.named = TAlgorithm::Crc32});
        ASSERT_EQ(read.items.size(), 1u) << test.name;
        EXPECT_EQ(read.items[0].listedName(), test.name);
        EXPECT_EQ(read.items[0].expected, crc) << test.name;
    }
    // A whole list whose first name starts with the bytes of a UTF-16 byte order mark: a comment
    // line first keeps the file from being read as UTF-16.
    TEntry entry;
    entry.path = "/d/\xFE\xFFname";
    entry.result.outcome = TOutcome::Digested;
    entry.result.digest = crc;
    std::size_t leftOut = 0;
    const std::string list = CheckFileBytes({entry}, "/d", leftOut);
    EXPECT_EQ(list, "; CheckMD5\n\xFE\xFFname 8CDC1683\n");
    const TCheckFile read = ParseCheckFile(list, "", {.named = TAlgorithm::Crc32});
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].listedName(), "\xFE\xFFname");
}

TEST(CheckFileTest, NamesStayRelativeWithoutAFolder) {
    const TCheckFile read = ParseCheckFile(E + "  a.txt\n" + E + "  /b.txt\n", "");
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[0].path, "a.txt");
    EXPECT_EQ(read.items[0].listedName(), "a.txt");
    EXPECT_EQ(read.items[1].path, NormalPath("/b.txt"));
    EXPECT_EQ(ParseCheckFile(E + "  a.txt\n", "/").items.at(0).path, NormalPath("/a.txt"));
}

TEST(CheckFileTest, NothingUsableIsAnError) {
    const std::string cases[] = {
        "",
        "\n\n# only a comment\n",
        std::string(Sha224).substr(0, 50) + "  a.txt\n",
        "文件不存在 --- /a\r\n",
        std::string("\x00\x01\x02\xFF\xFE\x80\n\x7F", 8),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        const TCheckFile read = ParseCheckFile(bytes, "/base");
        EXPECT_EQ(read.failure, TCheckFileFailure::NoUsableLine);
        EXPECT_EQ(CheckFileErrorText("/base/list.md5", read),
                  "校验文件“/base/list.md5”中没有可用的校验行");
        EXPECT_TRUE(read.items.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// Which path a name stands for, when it could stand for more than one

#ifndef _WIN32
// Backslashes and GBK bytes in names are POSIX's concern: Windows takes both separators and
// names its files in UTF-16.
TEST(CheckFileTest, TakesTheReadingOfANameThatExists) {
    struct TCase {
        const char* label;
        std::vector<std::string> files;  // made in the check file's folder
        std::string name;                // as the check file's line has it
        std::string expectedPath;        // relative to the folder
    };
    const TCase cases[] = {
        {"backslash as a separator", {"dir/file.txt"}, "dir\\file.txt", "dir/file.txt"},
        {"backslash as part of the name", {"back\\slash"}, "back\\slash", "back\\slash"},
        {"both exist: the bytes as written win", {"a\\b", "a/b"}, "a\\b", "a\\b"},
        {"neither exists: the separator reading", {}, "gone\\file.txt", "gone/file.txt"},
        {"a leading backslash is no root", {}, "\\gone\\file.txt", "\\gone\\file.txt"},
        {"GBK bytes are the file's name",
         {std::string(ChineseGbk) + ".txt"},
         std::string(ChineseGbk) + ".txt",
         std::string(ChineseGbk) + ".txt"},
        {"GBK text names a UTF-8 file", {"中文.txt"}, std::string(ChineseGbk) + ".txt", "中文.txt"},
        {"GBK with a Windows separator",
         {"中文/x.txt"},
         std::string(ChineseGbk) + "\\x.txt",
         "中文/x.txt"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.label);
        TScratchDir dir("checkfile_test");
        for (const std::string& name : test.files) dir.file(name, "");
        const std::string checkFile = dir.file("list.md5", E + "  " + test.name + "\n");
        const TCheckFile read = ReadCheckFile(checkFile);
        ASSERT_EQ(read.items.size(), 1u) << int(read.failure);
        EXPECT_EQ(read.items[0].path, dir.path(test.expectedPath));
    }
}

#endif

// ---------------------------------------------------------------------------------------------
// Paths that are no check file

TEST(CheckFileTest, RefusesWhatIsNoCheckFile) {
    TScratchDir dir("checkfile_test");
#ifndef _WIN32
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#endif
    std::mt19937 generator(7);
    std::string junk(4096, '\0');
    for (char& byte : junk) byte = static_cast<char>(generator());

    struct TCase {
        const char* label;
        std::string path;
        TCheckFileFailure failure;
        std::string errorPart;
    };
    const TCase cases[] = {
        {"missing", dir.path("none.md5"), TCheckFileFailure::Missing, "文件不存在"},
        {"folder", dir.path(""), TCheckFileFailure::NotRegular, "不是普通文件"},
#ifndef _WIN32
        {"FIFO without a writer", fifo, TCheckFileFailure::NotRegular, "不是普通文件"},
        {"endless device", "/dev/zero", TCheckFileFailure::NotRegular, "不是普通文件"},
#endif
        {"binary junk", dir.file("junk.md5", junk), TCheckFileFailure::NoUsableLine,
         "没有可用的校验行"},
        {"empty", dir.file("empty.md5", ""), TCheckFileFailure::NoUsableLine, "没有可用的校验行"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.label);
        const TCheckFile read = ReadCheckFile(test.path);
        EXPECT_EQ(read.failure, test.failure);
        const std::string error = CheckFileErrorText(test.path, read);
        EXPECT_NE(error.find(test.errorPart), std::string::npos) << error;
        EXPECT_TRUE(read.items.empty());
    }
}

TEST(CheckFileTest, ReadsFromDiskAgainstItsOwnFolder) {
    TScratchDir dir("checkfile_test");
    // Cut off in the middle of its last line, as a copy that did not finish leaves it.
    const std::string checkFile =
        dir.file("sub/list.md5", E + "  a.txt\n" + E + "  ../b.txt\n" + E.substr(0, 12));
    const TCheckFile read = ReadCheckFile(checkFile);
    ASSERT_TRUE(read.usable()) << int(read.failure);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[0].path, NormalPath(dir.path("sub/a.txt")));
    EXPECT_EQ(read.items[1].path, NormalPath(dir.path("sub/../b.txt")));
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].line, 3u);
}

TEST(CheckFileTest, ReadsAgainstTheFolderItIsGiven) {
    TScratchDir dir("checkfile_test");
    const std::string checkFile = dir.file("sub/list.md5", E + "  a.txt\n" + E + "  /b.txt\n");
    for (const std::string& folder : {std::string(), dir.path("other")}) {
        SCOPED_TRACE(folder);
        const TCheckFile read = ReadCheckFile(checkFile, {.folder = folder});
        ASSERT_EQ(read.items.size(), 2u);
        EXPECT_EQ(read.items[0].path, folder.empty() ? "a.txt" : NormalPath(folder + "/a.txt"));
        EXPECT_EQ(read.items[0].listedName(), "a.txt");
        EXPECT_EQ(read.items[1].path, NormalPath("/b.txt"));
    }
}

// A line's algorithm: its tag's, else the one the check file's name says, else its length's; a
// length that contradicts the tag or the name leaves the line unused.
TEST(CheckFileTest, TakesEachLinesAlgorithmFromItsTagTheFileNameOrItsLength) {
    const std::string lines = std::string(Sha1) + "  one\n" + Sha256 + "  two\n" + E +
                              "  three\nSHA512 (four) = " + Sha512 + "\n" + Sha512 + "  five\n";
    const struct {
        const char* name;
        bool checkFile;
        std::string used;  // the names of the lines used
    } cases[] = {
        {"list.txt", false, "one two three four five"},
        {"list.md5", true, "three four"},
        {"MD5SUMS", true, "three four"},
        {"sha1sum.txt", true, "one four"},
        {"x.SHA1", true, "one four"},
        {"SHA256SUMS", true, "two four"},
        {"sha256sums.txt", true, "two four"},
        {"list.sha256sum", true, "two four"},
        {"SHA512SUMS", true, "four five"},
        {"CHECKSUM", true, "one two three four five"},
        {"Fedora-Workstation-41-1.4-x86_64-CHECKSUM", true, "one two three four five"},
        {"mixed.checksum", true, "one two three four five"},
    };
    TScratchDir dir("checkfile_test");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(CheckFileKindOf(dir.path(test.name)).checkFile, test.checkFile);
        const TCheckFile read = ReadCheckFile(dir.file(test.name, lines));
        std::string used;
        for (const TCheckItem& item : read.items) {
            used += (used.empty() ? "" : " ") + fs::path(item.path).filename().string();
            EXPECT_EQ(2 * item.expected.size(), std::string(Hex(item.expected)).size());
        }
        EXPECT_EQ(used, test.used);
        EXPECT_EQ(read.problemCount, 5 - read.items.size());
    }
    // What the window says of such lines.
    const TCheckFile read = ReadCheckFile(dir.file("SHA256SUMS", E + "  a\nabc  b\n"));
    ASSERT_EQ(read.problems.size(), 2u);
    EXPECT_EQ(CheckProblemText(read.problems[0]), "不是 SHA-256 值（看起来是 MD5）");
    EXPECT_EQ(CheckProblemText(read.problems[1]), "SHA-256 值应是 64 位十六进制数");
}

// A list named or tagged for an algorithm the program does not check yet is refused as one of it,
// never read by its digests' lengths: a BLAKE2b digest is as long as a SHA-512 one.
TEST(CheckFileTest, RefusesAListOfAnAlgorithmNotCheckedYet) {
    const std::string lines = std::string(Sha512) + "  a.txt\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* algorithm;
    } cases[] = {
        {"x.xxh32", lines, "XXH32"},
        {"x.xxh32", "32d153ff  a.txt\n", "XXH32"},
        {"list.txt", "XXH32 (a.txt) = 32d153ff\n", "XXH32"},
        {"list.md5", "BLAKE2s-256 (a.txt) = " + std::string(Sha256) + "\n", "BLAKE2s"},
    };
    TScratchDir dir("checkfile_test");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name + (" " + test.bytes));
        const std::string path = dir.file(test.name, test.bytes);
        const TCheckFile read = ReadCheckFile(path);
        EXPECT_TRUE(read.items.empty());
        EXPECT_EQ(read.failure, TCheckFileFailure::UnsupportedAlgorithm);
        EXPECT_EQ(CheckFileErrorText(path, read),
                  "“" + DisplayTextOf(path) + "”：本程序还不支持 " + test.algorithm + " 校验文件");
    }
    // Among lines that are checked, such a line is named for what it is.
    const TCheckFile mixed =
        ReadCheckFile(dir.file("CHECKSUM", "XXH32 (a.txt) = 32d153ff\nSHA512 (b.txt) = " +
                                               std::string(Sha512) + "\n"));
    ASSERT_EQ(mixed.items.size(), 1u);
    ASSERT_EQ(mixed.problems.size(), 1u);
    EXPECT_EQ(CheckProblemText(mixed.problems[0]), "XXH32 值，本程序还不校验这种算法");
}

#ifndef _WIN32
// What the window refuses (a FIFO may never be written), a command line reads, as md5sum does.
TEST(CheckFileTest, ReadsAFifoWhenAskedTo) {
    TScratchDir dir("checkfile_test");
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::FILE* file = std::fopen(fifo.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string bytes = E + "  a.txt\njunk\n";
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    });
    const TCheckFile read = ReadCheckFile(fifo, {.folder = "", .regularOnly = false});
    writer.join();
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].path, "a.txt");
    EXPECT_EQ(read.problemCount, 1u);
}
#endif

// ---------------------------------------------------------------------------------------------
// Writing

TEntry DigestedEntry(const std::string& path, const char* hex) {
    TEntry entry;
    entry.path = path;
    entry.result.outcome = TOutcome::Digested;
    entry.result.digest = *DigestFromHexText(hex);
    return entry;
}

TEntry FailedEntry(const std::string& path, TOutcome outcome) {
    TEntry entry;
    entry.path = path;
    entry.result.outcome = outcome;
    return entry;
}

TEST(CheckFileTest, WritesEachAlgorithmsLines) {
#ifdef _WIN32
    // A separator there, written as the slash that needs no escape.
    const std::string BackslashLine = E + "  back/slash\n";
#else
    const std::string BackslashLine = "\\" + E + "  back\\\\slash\n";
#endif
    struct TCase {
        const char* label;
        std::vector<TEntry> entries;
        std::string folder;
        std::string expected;
        std::size_t leftOut;
    };
    const TCase cases[] = {
        {"below the folder: relative",
         {DigestedEntry("/d/a.txt", Empty), DigestedEntry("/d/sub/b.txt", OfA)},
         "/d",
         E + "  a.txt\n" + OfA + "  sub/b.txt\n",
         0},
        {"folder given with a trailing slash",
         {DigestedEntry("/d/a.txt", Empty)},
         "/d/",
         E + "  a.txt\n",
         0},
        {"elsewhere: absolute",
         {DigestedEntry("/other/a.txt", Empty), DigestedEntry("/dd/a.txt", Empty)},
         "/d",
         E + "  /other/a.txt\n" + E + "  /dd/a.txt\n",
         0},
        {"saved at the root", {DigestedEntry("/a.txt", Empty)}, "/", E + "  a.txt\n", 0},
        {"escaped names",
         {DigestedEntry("/d/back\\slash", Empty), DigestedEntry("/d/new\nline", Empty),
          DigestedEntry("/d/cr\rname", Empty)},
         "/d",
         BackslashLine + "\\" + E + "  new\\nline\n\\" + E + "  cr\\rname\n",
         0},
        {"entries without a digest are left out",
         {FailedEntry("/d/gone", TOutcome::Missing), DigestedEntry("/d/a.txt", Empty),
          FailedEntry("/d/locked", TOutcome::OpenFailed),
          FailedEntry("/d/later", TOutcome::Pending)},
         "/d",
         E + "  a.txt\n",
         3},
        {"one algorithm other than MD5: its tool's lines",
         {DigestedEntry("/d/a.txt", Sha256), DigestedEntry("/d/b.txt", Sha256)},
         "/d",
         std::string(Sha256) + "  a.txt\n" + Sha256 + "  b.txt\n",
         0},
        {"several algorithms: every line tagged, as the tools write them with --tag",
         {DigestedEntry("/d/a.txt", Empty), DigestedEntry("/d/b.txt", Sha512),
          DigestedEntry("/d/new\nline", Sha1)},
         "/d",
         "MD5 (a.txt) = " + E + "\nSHA512 (b.txt) = " + Sha512 + "\n\\SHA1 (new\\nline) = " + Sha1 +
             "\n",
         0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.label);
        std::size_t leftOut = 99;
        EXPECT_EQ(CheckFileBytes(test.entries, test.folder, leftOut), test.expected);
        EXPECT_EQ(leftOut, test.leftOut);
    }
}

// ---------------------------------------------------------------------------------------------
// Round trips through coreutils' md5sum

// Names that need care: md5sum escapes the backslash, the newline and the carriage return.
const std::vector<std::string> AwkwardNames = {
    "plain.txt", "with space.txt", "back\\slash", "new\nline", "cr\rname",
    "中文.txt",  "sub/inner.txt",  "-dash",       "*star",     " lead",
};

// Each algorithm's check file is checked by its tool; one of several algorithms by cksum -c.
TEST(CheckFileTest, TheToolsCheckWhatWeWrite) {
    if (!HaveMd5sum()) GTEST_SKIP() << "coreutils is not installed";
    const struct {
        const char* tool;
        std::vector<TAlgorithm> algorithms;  // one per file in turn
    } cases[] = {
        {"md5sum", {TAlgorithm::Md5}},
        {"sha1sum", {TAlgorithm::Sha1}},
        {"sha256sum", {TAlgorithm::Sha256}},
        {"sha512sum", {TAlgorithm::Sha512}},
        {"cksum", {TAlgorithm::Md5, TAlgorithm::Sha256, TAlgorithm::Sha1, TAlgorithm::Sha512}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.tool);
        TScratchDir dir("checkfile_test");
        TScratchDir elsewhere("checkfile_test");
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < AwkwardNames.size(); ++i) {
            paths.push_back(
                dir.file(AwkwardNames[i], std::string(i * 1000, static_cast<char>('a' + i))));
        }
        paths.push_back(elsewhere.file("outside.txt", "outside"));
        paths.push_back(dir.path("missing.txt"));

        std::vector<TEntry> entries;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const TAlgorithm algorithm = test.algorithms[i % test.algorithms.size()];
            entries.push_back(Digested({paths[i]}, algorithm).front());
        }
        std::size_t leftOut = 0;
        const std::string bytes = CheckFileBytes(entries, dir.path(), leftOut);
        EXPECT_EQ(leftOut, 1u);
        dir.file("list", bytes);
        const std::string command =
            "cd " + Quoted(dir.path()) + " && " + test.tool + " -c --strict --status list";
        EXPECT_EQ(std::system(command.c_str()), 0) << bytes;

        // And a changed file fails that check.
        dir.file("plain.txt", "changed");
        EXPECT_NE(std::system(command.c_str()), 0);
    }
}

// What each tool writes, in both its forms, under the names download pages give such lists.
TEST(CheckFileTest, ReadsWhatTheToolsWrite) {
    if (!HaveMd5sum()) GTEST_SKIP() << "coreutils is not installed";
    const struct {
        const char* tool;
        const char* listName;
        TAlgorithm algorithm;
    } tools[] = {
        {"md5sum", "list.md5", TAlgorithm::Md5},
        {"sha1sum", "SHA1SUMS", TAlgorithm::Sha1},
        {"sha256sum", "sha256sum.txt", TAlgorithm::Sha256},
        {"sha512sum", "list.sha512", TAlgorithm::Sha512},
        {"sha256sum", "list.txt", TAlgorithm::Sha256},
    };
    for (const auto& tool : tools) {
        for (const char* form : {"", "--tag"}) {
            SCOPED_TRACE(std::string(tool.tool) + " " + form + " > " + tool.listName);
            TScratchDir dir("checkfile_test");
            for (std::size_t i = 0; i < AwkwardNames.size(); ++i) {
                dir.file(AwkwardNames[i], std::string(i * 777, static_cast<char>('a' + i)));
            }
            // Written beside the folder, so that the list does not list itself; find hands the
            // tool every name, newlines and all, as "./name".
            const std::string list = dir.path() + ".list";
            const std::string command = "cd " + Quoted(dir.path()) + " && find . -type f -exec " +
                                        tool.tool + " " + form + " -- {} + > " + Quoted(list) +
                                        " && mv " + Quoted(list) + " " + tool.listName;
            ASSERT_EQ(std::system(command.c_str()), 0);

            const TCheckFile read = ReadCheckFile(dir.path(tool.listName));
            ASSERT_TRUE(read.usable()) << int(read.failure);
            EXPECT_TRUE(read.problems.empty());
            std::vector<std::string> expectedPaths;
            for (const std::string& name : AwkwardNames) expectedPaths.push_back(dir.path(name));
            std::vector<std::string> readPaths;
            for (const TCheckItem& item : read.items) {
                readPaths.push_back(fs::path(item.path).lexically_normal().string());
            }
            std::sort(expectedPaths.begin(), expectedPaths.end());
            std::sort(readPaths.begin(), readPaths.end());
            ASSERT_EQ(readPaths, expectedPaths);

            std::vector<std::string> paths;
            for (const TCheckItem& item : read.items) paths.push_back(item.path);
            const std::vector<TEntry> entries = Digested(paths, tool.algorithm);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                SCOPED_TRACE(entries[i].path);
                ASSERT_EQ(entries[i].result.outcome, TOutcome::Digested);
                EXPECT_EQ(read.items[i].expected.algorithm, tool.algorithm);
                EXPECT_EQ(Hex(entries[i].result.digest), Hex(read.items[i].expected));
            }
        }
    }
}

}  // namespace
