#include "Catalogue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <span>

namespace {

using enum TTextId;

// In the order of TTextId: the table is indexed by id, which entries() below checks once.
constexpr TCatalogueEntry Entries[] = {
    {None, "", ""},

    {WindowTitle, "云杼 MD5校验工具", "Orlix MD5 Checker"},
    {FilesLabel, "需校验的文件", "Files"},
    {ResultsLabel, "文件校验结果", "Results"},
    {CurrentProgressLabel, "当前进度：", "Current:"},
    {AllProgressLabel, "整体进度：", "Overall:"},
    {AddButton, "添加文件", "Add Files"},
    {DeleteButton, "删除文件", "Delete"},
    {ClearButton, "清空列表", "Clear"},
    {CalculateButton, "计算", "Calculate"},
    {StopButton, "停止", "Stop"},
    {SaveButton, "保存结果", "Save"},
    {QuitButton, "退出", "Quit"},
    {AddToolTip, "添加文件或文件夹", "Add files or folders"},
    {DeleteToolTip, "删除选中的文件", "Delete the selected files"},
    {ClearToolTip, "清空两个列表", "Clear both lists"},
    {CalculateToolTip, "计算", "Calculate"},
    {SaveToolTip, "保存结果", "Save the results"},
    {QuitToolTip, "退出", "Quit"},
    {KeyOrKey, "%1 或 %2", "%1 or %2"},
    {WithKey, "%1 (%2)", "%1 (%2)"},
    {MakerPanel, "云杼软件 出品", "Made by Orlix Software"},
    {LogoToolTip, "MD5校验工具", "MD5 checker"},

    {FilesListName, "需校验的文件", "Files to check"},
    {ResultsListName, "文件校验结果", "Check results"},
    {CurrentBarName, "当前进度", "Current file's progress"},
    {AllBarName, "整体进度", "Overall progress"},
    {StatusPanelName, "状态", "Status"},
    {MakerPanelName, "出品", "Maker"},
    {FiguresPanelName, "信息", "Details"},
    {LogoName, "MD5校验工具", "MD5 checker"},
    {LogoDescription, "打开使用说明", "Opens the how-to page"},

    {AddFolderAction, "添加文件夹…", "Add Folder…"},
    {ImportCheckFileAction, "导入校验文件…", "Import Check File…"},
    {CompareAction, "与剪贴板中的校验值比较", "Compare with Clipboard"},
    {CopyPathAction, "复制路径", "Copy Path"},
    {OpenFolderAction, "打开所在文件夹", "Open Containing Folder"},
    {SelectAllAction, "全选", "Select All"},
    {CopyDigestAction, "复制校验值", "Copy Checksum"},
    {CopyChecksumLineAction, "复制为校验文件行", "Copy as Checksum Line"},
    {CalculateMd5Action, "用 MD5 计算", "Calculate with MD5"},
    {CalculateSha1Action, "用 SHA-1 计算", "Calculate with SHA-1"},
    {CalculateSha256Action, "用 SHA-256 计算", "Calculate with SHA-256"},
    {CalculateSha512Action, "用 SHA-512 计算", "Calculate with SHA-512"},

    {Ready, "准备就绪", "Ready"},
    {FilesToCalculate, "待计算的文件总数:%1", "Files to calculate: %1"},
    {Duplicates, "（%1 个重复）", " (%1 duplicates)", " (1 duplicate)"},
    {Calculating, "正在计算，请稍候。", "Calculating, please wait."},
    {Finished, "计算完毕", "Finished"},
    {Stopped, "已停止", "Stopped"},
    {AddingFiles, "正在添加文件…", "Adding files…"},
    {AddingFound, "正在添加… 已找到 %1 个", "Adding… %1 found"},

    {Welcome, "欢迎使用云杼 MD5校验工具！", "Welcome to Orlix MD5 Checker!"},
    {AddStopped, "添加已停止，新添加 %1 个文件", "Adding stopped; %1 files added",
     "Adding stopped; 1 file added"},
    {BytesOfTotal, "%1/%2", "%1/%2"},
    {BytesOfTotalFull, "已读 %1，共 %2", "%1 of %2 read"},
    {TimeLeft, "剩 %1", "%1 left"},
    {TimeLeftFull, "剩余 %1", "%1 left"},
    {StopHint, "按 Esc 或“停止”可停止", "Esc or Stop stops it"},
    {SummaryTotal, "共 %1", "%1 in all"},
    {SummaryTime, "用时 %1", "took %1"},
    {SummaryAverage, "平均 %1", "average %1"},
    {VerdictCounts, "一致 %1 · 不一致 %2 · 缺失或无法读取 %3", "OK %1 · failed %2 · missing %3"},
    {VerdictCountsFull, "校验结果：%1 个一致，%2 个不一致，%3 个缺失或无法读取",
     "Checked: %1 OK, %2 failed, %3 missing or unreadable"},
    {PasteSet, "已设定“%1”的预期 %2，计算后即可比较",
     "Expected %2 of \"%1\" set; it is compared when calculated"},
    {PasteReplaced, "已用剪贴板中的值替换“%1”原有的预期 %2",
     "The expected %2 of \"%1\" was replaced by the clipboard's"},
    {ClipboardMatchesFile, "✓ 与剪贴板中的值一致", "✓ Matches the clipboard"},
    {ClipboardDiffersFromFile, "✗ 与剪贴板中的值不一致", "✗ Differs from the clipboard"},
    {ClipboardMatchesListed, "剪贴板中的值与校验文件中的相同", "Clipboard and check file agree"},
    {ClipboardDiffersFromListed, "剪贴板中的值与校验文件中的不同",
     "Clipboard and check file differ"},
    {ClipboardOtherAlgorithm, "剪贴板中是 %1 值，预期是 %2", "Clipboard %1, expected %2"},
    {ClipboardComparedTip, "“%1”：%2\n剪贴板：%3\n校验文件中的预期值没有改动",
     "\"%1\": %2\nClipboard: %3\nThe expected value from the check file is kept"},
    {SavedAsUtf8, "已保存为 UTF-8：有的文件名无法用 %1 表示",
     "Saved as UTF-8: some file names cannot be written in %1"},
    {CodePage, "代码页 %1", "code page %1"},
    {Hours, "%1 小时 %2 分", "%1 h %2 min"},
    {Minutes, "%1 分 %2 秒", "%1 min %2 s"},
    {Seconds, "%1 秒", "%1 s"},

    {NotCalculated, "未计算", "Not calculated"},
    {ExpectedTip, "预期 %1：%2", "Expected %1: %2"},
    {ExpectedAndActualTip, "预期 %1\n实际 %2", "Expected %1\nActual %2"},
    {ResultMissing, "文件不存在", "File not found"},
    {ResultNotRegular, "不是普通文件", "Not a regular file"},
    {ResultOpenFailed, "无法打开：%1", "Cannot open: %1"},
    {ResultReadFailed, "读取出错：%1", "Read error: %1"},
    {ResultChanged, "读取时文件被修改", "File changed while being read"},

    {CloseQuestion, "正在计算，要停止并退出吗？", "Calculating. Stop and quit?"},
    {DropRefused, "只能添加本机上的文件，这些没有添加：",
     "Only files on this computer can be added. These were not:"},
    {LinesNotUsed, "%2 中有 %1 行没有用上：",
     "%1 lines of %2 were not used:", "1 line of %2 was not used:"},
    {LineProblem, "第 %1 行：%2", "Line %1: %2"},
    {FoldersUnreadable, "以下文件夹无法读取，其中的文件没有添加：",
     "These folders could not be read, so their files were not added:"},
    {FolderReason, "“%1”：%2", "\"%1\": %2"},
    {FolderCount, "共 %1 个文件夹", "%1 folders in all", "1 folder in all"},
    {AllMatched, "全部 %1 个文件与校验值一致。", "All %1 files match their checksums.",
     "The file matches its checksum."},
    {SomeMismatched, "%1 个文件中，%2 个一致，%3 个不一致，%4 个缺失或无法读取。",
     "Checked %1 files: %2 OK, %3 failed, %4 missing or unreadable.",
     "Checked 1 file: %2 OK, %3 failed, %4 missing or unreadable."},
    {FilesUnreadable, "共 %1 个文件无法读取", "%1 files could not be read",
     "1 file could not be read"},
    {CannotOpenFile, "Cannot open file \"%1\". %2", "Cannot open file \"%1\". %2"},
    {CannotReadFile, "无法读取文件“%1”：%2", "Cannot read file \"%1\": %2"},
    {NoResultsYet, "还有 %1 个文件没有校验结果，请先点击“计算”，再保存结果。",
     "%1 files have no result yet. Click Calculate first, then save the results.",
     "1 file has no result yet. Click Calculate first, then save the results."},
    {SavedMismatched,
     "%1 个文件与预期的校验值不一致：校验文件中写入的是预期的值，不是这些文件现在的值。",
     "%1 files do not match their expected checksums: the check file holds the expected values, "
     "not what these files hold now.",
     "1 file does not match its expected checksum: the check file holds the expected value, not "
     "what the file holds now."},
    {SavedLeftOut, "%1 个文件没有校验值，没有写入校验文件。",
     "%1 files have no checksum and were left out of the check file.",
     "1 file has no checksum and was left out of the check file."},
    {SavedFailedChecks,
     "%1 个文件没有通过校验：结果文件中为它们写入的是预期的校验值，不是这些文件现在的值。",
     "%1 files failed the check: the results file holds their expected checksums, not what "
     "these files hold now.",
     "1 file failed the check: the results file holds its expected checksum, not what the file "
     "holds now."},
    {SaveFailed, "无法保存文件“%1”：%2", "Cannot save file \"%1\": %2"},

    {OpenTitle, "请选择需要计算的文件", "Choose the files to calculate"},
    {FolderTitle, "请选择需要计算的文件夹", "Choose a folder to calculate"},
    {ImportTitle, "导入校验文件", "Import a check file"},
    {SaveTitle, "结果另存为", "Save results as"},
    {AllFilesFilter, "所有文件", "All files"},
    {CheckFilesFilter, "校验文件", "Check files"},
    {TextFilesFilter, "文本文件", "Text files"},
    {AlgorithmFilesFilter, "%1 校验文件", "%1 check files"},
    {MixedFilesFilter, "多种算法的校验文件", "Check files of several algorithms"},

    {CheckFileMissing, "无法读取校验文件“%1”：文件不存在",
     "Cannot read the check file \"%1\": file not found"},
    {CheckFileNotRegular, "无法读取校验文件“%1”：不是普通文件（是文件夹、设备或管道）",
     "Cannot read the check file \"%1\": not a regular file (a folder, a device or a pipe)"},
    {CheckFileUnreadable, "无法读取校验文件“%1”：%2", "Cannot read the check file \"%1\": %2"},
    {CheckFileUnusable, "校验文件“%1”中没有可用的校验行",
     "The check file \"%1\" has no usable checksum line"},
    {CheckFileUnsupported, "“%1”：本程序还不支持 %2 校验文件",
     "\"%1\": %2 check files are not supported"},
    {UnknownLine, "无法识别的行", "not a checksum line"},
    {NoName, "缺少文件名", "no file name"},
    {BadEscape, "文件名中有无法识别的转义（只认 \\\\、\\n 和 \\r）",
     "an escape in the file name other than \\\\, \\n and \\r"},
    {NulInName, "文件名中有空字符", "a NUL character in the file name"},
    {BadDigest, "校验值应是 32、40、64 或 128 位十六进制数",
     "a checksum is 32, 40, 64 or 128 hexadecimal digits"},
    {BadDigestNamed, "%1 值应是 %2 位十六进制数", "%1 takes %2 hexadecimal digits"},
    {ResultsLineWithoutDigest, "结果文件中这一行没有校验值",
     "a results-file line without a checksum"},
    {OtherDigest, "不是 %1 值", "not %1"},
    {OtherDigestNamed, "不是 %1 值（看起来是 %2）", "not %1 (it looks like %2)"},
    {OtherDigestUnsupported, "看起来是 %1 值，本程序不校验这种算法",
     "it looks like %1, which this program does not check"},
    {UnsupportedLine, "%1 值，本程序还不校验这种算法",
     "a %1 checksum, which this program does not check"},
    {PasteNoText, "剪贴板中没有文字", "The clipboard holds no text"},
    {PasteOtherDigestNamed, "剪贴板中是 %1 值，本程序只校验 MD5、SHA-1、SHA-256 和 SHA-512",
     "The clipboard holds a %1 value; this program checks MD5, SHA-1, SHA-256 and SHA-512"},
    {PasteOtherHex, "剪贴板中是 %1 位十六进制数，校验值是 32、40、64 或 128 位",
     "The clipboard holds %1 hexadecimal digits; a checksum has 32, 40, 64 or 128"},
    {PasteNoDigest, "剪贴板中没有校验值：%1", "The clipboard holds no checksum: %1"},

    {ReasonNotFound, "找不到文件", "file not found"},
    {ReasonPathNotFound, "找不到路径", "path not found"},
    {ReasonNetworkPathNotFound, "找不到网络路径", "network path not found"},
    {ReasonNetworkGone, "网络连接已断开", "the network connection was lost"},
    {ReasonNotAFolder, "路径中有一项不是文件夹", "a part of the path is not a folder"},
    {ReasonAccessDenied, "拒绝访问", "access denied"},
    {ReasonInUse, "另一个程序正在使用此文件", "another program is using the file"},
    {ReasonLocked, "文件的一部分已被另一个程序锁定",
     "another program has locked a part of the file"},
    {ReasonIo, "输入/输出错误", "input/output error"},
    {ReasonNotReady, "设备未就绪", "the device is not ready"},
    {ReasonDiskFull, "磁盘空间不足", "the disk is full"},
    {ReasonTooLarge, "文件太大", "the file is too large"},
    {ReasonNameTooLong, "文件名太长", "the file name is too long"},
    {ReasonBadName, "文件名无效", "the file name is not valid"},
    {ReasonWriteProtected, "磁盘被写保护", "the disk is write-protected"},
    {ReasonTooManyLinks, "链接数过多", "too many links"},
    {ReasonSymlinkLoop, "符号链接层数过多", "too many levels of symbolic links"},
    {ReasonReadOnlyFileSystem, "只读文件系统", "read-only file system"},
    {ReasonIsFolder, "这是一个文件夹", "this is a folder"},
    {ReasonTooManyOpenFiles, "打开的文件过多", "too many open files"},
    {ReasonOutOfMemory, "内存不足", "out of memory"},
};
static_assert(std::size(Entries) == std::size_t(TTextId::Count),
              "every text id has its entry, and every entry an id");

constexpr bool InIdOrder() {
    for (std::size_t i = 0; i < std::size(Entries); ++i) {
        if (std::size_t(Entries[i].id) != i) return false;
    }
    return true;
}
static_assert(InIdOrder(), "the catalogue's entries are in the order of their ids");

std::atomic<TLanguage> Language{TLanguage::Chinese};

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Fills %1 to %9; a % followed by anything else stands as it is.
std::string Filled(std::string_view text, std::span<const std::string_view> arguments) {
    std::string filled;
    filled.reserve(text.size() + 32);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9') {
            const std::size_t index = std::size_t(text[at + 1] - '1');
            if (index < arguments.size()) {
                filled += arguments[index];
                ++at;
                continue;
            }
        }
        filled += text[at];
    }
    return filled;
}

const char* TextOf(const TCatalogueEntry& entry, TLanguage language) {
    return language == TLanguage::English ? entry.english : entry.chinese;
}

}  // namespace

TLanguage LanguageFor(const std::vector<std::string>& interfaceLanguages, std::string_view forced) {
    if (StartsWithIgnoringCase(forced, "zh")) return TLanguage::Chinese;
    if (StartsWithIgnoringCase(forced, "en")) return TLanguage::English;
    for (const std::string& language : interfaceLanguages) {
        // A desktop that names no language at all: the program's own, Chinese.
        if (language.empty() || language == "C" || language == "POSIX" ||
            StartsWithIgnoringCase(language, "C.") || StartsWithIgnoringCase(language, "C-")) {
            return TLanguage::Chinese;
        }
        return StartsWithIgnoringCase(language, "zh") ? TLanguage::Chinese : TLanguage::English;
    }
    return TLanguage::Chinese;
}

std::string ForcedLanguageFromEnvironment() {
    const char* forced = std::getenv("CHECKMD5_LANGUAGE");
    return forced ? forced : "";
}

const char* LanguageFileSuffix(TLanguage language) {
    return language == TLanguage::English ? "en" : "zh_CN";
}

void SetLanguage(TLanguage language) { Language.store(language, std::memory_order_relaxed); }

TLanguage CurrentLanguage() { return Language.load(std::memory_order_relaxed); }

const TCatalogueEntry& CatalogueEntry(TTextId id) { return Entries[std::size_t(id)]; }

std::string TextIn(TLanguage language, TTextId id,
                   std::initializer_list<std::string_view> arguments) {
    return Filled(TextOf(CatalogueEntry(id), language), {arguments.begin(), arguments.size()});
}

std::string Text(TTextId id, std::initializer_list<std::string_view> arguments) {
    return TextIn(CurrentLanguage(), id, arguments);
}

std::string CountText(TTextId id, std::size_t count,
                      std::initializer_list<std::string_view> moreArguments) {
    const TCatalogueEntry& entry = CatalogueEntry(id);
    const TLanguage language = CurrentLanguage();
    const char* text = language == TLanguage::English && count == 1 && entry.englishForOne
                           ? entry.englishForOne
                           : TextOf(entry, language);
    const std::string number = std::to_string(count);
    std::vector<std::string_view> arguments{number};
    arguments.insert(arguments.end(), moreArguments.begin(), moreArguments.end());
    return Filled(text, arguments);
}

int PlaceholderCount(std::string_view text) {
    int highest = 0;
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == '%' && text[at + 1] >= '1' && text[at + 1] <= '9') {
            highest = std::max(highest, text[at + 1] - '0');
        }
    }
    return highest;
}
