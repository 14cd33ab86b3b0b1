// Every word the window and the files it writes show a person, in each language the program
// speaks, keyed by id. Texts carry numbered placeholders (%1 to %9) that Text() fills, so that a
// translation may put them in whatever order its grammar wants.
//
// The language is chosen once, when the program starts, from the desktop's interface languages:
// Chinese for Chinese and where no language is set (the C and POSIX locales), English for every
// other. The command line keeps md5sum's English words and takes nothing from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

enum class TLanguage : std::uint8_t { Chinese, English };
inline constexpr std::size_t LanguageCount = 2;

enum class TTextId : std::uint16_t {
    None,  // no text at all (a control without a caption)

    // The window and its controls
    WindowTitle,
    FilesLabel,
    ResultsLabel,
    CurrentProgressLabel,
    AllProgressLabel,
    AddButton,
    DeleteButton,
    ClearButton,
    CalculateButton,
    StopButton,
    SaveButton,
    QuitButton,
    AddToolTip,
    DeleteToolTip,
    ClearToolTip,
    CalculateToolTip,
    SaveToolTip,
    QuitToolTip,
    KeyOrKey,  // two keys for one command: "F5 或 Esc"
    WithKey,   // a tooltip naming its key: "添加文件 (Ctrl+O)"
    MakerPanel,
    LogoToolTip,

    // What a screen reader says for controls that show no caption of their own
    FilesListName,
    ResultsListName,
    CurrentBarName,
    AllBarName,
    StatusPanelName,
    MakerPanelName,
    FiguresPanelName,
    LogoName,
    LogoDescription,

    // The lists' menus
    AddFolderAction,
    ImportCheckFileAction,
    CompareAction,
    CopyPathAction,
    OpenFolderAction,
    SelectAllAction,
    CopyDigestAction,
    CopyChecksumLineAction,
    CalculateMd5Action,  // the algorithm of files without an expected digest
    CalculateSha1Action,
    CalculateSha256Action,
    CalculateSha512Action,

    // The first status panel
    Ready,
    FilesToCalculate,
    Duplicates,
    Calculating,
    Finished,
    Stopped,
    AddingFiles,
    AddingFound,

    // The third status panel
    Welcome,
    AddStopped,
    BytesOfTotal,      // during a run, short: "1.2 GB/4.0 GB"
    BytesOfTotalFull,  // its tooltip
    TimeLeft,          // short
    TimeLeftFull,
    StopHint,
    SummaryTotal,
    SummaryTime,
    SummaryAverage,
    VerdictCounts,      // short
    VerdictCountsFull,  // its tooltip
    PasteSet,
    PasteReplaced,
    ClipboardMatchesFile,
    ClipboardDiffersFromFile,
    ClipboardMatchesListed,
    ClipboardDiffersFromListed,
    ClipboardOtherAlgorithm,
    ClipboardComparedTip,
    SavedAsUtf8,
    CodePage,
    Hours,
    Minutes,
    Seconds,

    // Rows
    NotCalculated,
    ExpectedTip,
    ExpectedAndActualTip,
    ResultMissing,
    ResultNotRegular,
    ResultOpenFailed,
    ResultReadFailed,
    ResultChanged,

    // Boxes
    CloseQuestion,
    DropRefused,
    LinesNotUsed,
    LineProblem,
    FoldersUnreadable,
    FolderReason,
    FolderCount,
    AllMatched,
    SomeMismatched,
    FilesUnreadable,
    CannotOpenFile,  // kept word for word in every language
    CannotReadFile,
    NoResultsYet,
    SavedMismatched,
    SavedLeftOut,
    SavedFailedChecks,
    SaveFailed,

    // Dialogs
    OpenTitle,
    FolderTitle,
    ImportTitle,
    SaveTitle,
    AllFilesFilter,
    CheckFilesFilter,
    TextFilesFilter,
    AlgorithmFilesFilter,  // a check file of one algorithm: "SHA-256 校验文件"
    MixedFilesFilter,      // a check file of several, each line tagged

    // Check files and pasted digests
    CheckFileMissing,
    CheckFileNotRegular,
    CheckFileUnreadable,
    CheckFileUnusable,
    CheckFileUnsupported,
    UnknownLine,
    NoName,
    BadEscape,
    NulInName,
    BadDigest,
    BadDigestNamed,
    ResultsLineWithoutDigest,
    OtherDigest,
    OtherDigestNamed,
    OtherDigestUnsupported,
    UnsupportedLine,
    PasteNoText,
    PasteOtherDigestNamed,
    PasteOtherHex,
    PasteNoDigest,

    // Why the system refused: the common causes; the system's own words for the rest
    ReasonNotFound,
    ReasonPathNotFound,
    ReasonNetworkPathNotFound,
    ReasonNetworkGone,
    ReasonNotAFolder,
    ReasonAccessDenied,
    ReasonInUse,
    ReasonLocked,
    ReasonIo,
    ReasonNotReady,
    ReasonDiskFull,
    ReasonTooLarge,
    ReasonNameTooLong,
    ReasonBadName,
    ReasonWriteProtected,
    ReasonTooManyLinks,
    ReasonSymlinkLoop,
    ReasonReadOnlyFileSystem,
    ReasonIsFolder,
    ReasonTooManyOpenFiles,
    ReasonOutOfMemory,

    Count
};

// The language the window speaks for a desktop whose interface languages are these, most
// preferred first, as BCP 47 tags or POSIX locale names ("zh-CN", "en_US.UTF-8", "C"). forced,
// where not empty, decides instead: "zh..." for Chinese, "en..." for English (CHECKMD5_LANGUAGE
// in the environment, for a user who wants the other language than the desktop's).
TLanguage LanguageFor(const std::vector<std::string>& interfaceLanguages,
                      std::string_view forced = {});
// The CHECKMD5_LANGUAGE environment variable's value, or "" where it is not set.
std::string ForcedLanguageFromEnvironment();
// "zh_CN" or "en": the suffix of files made for the language (the how-to page, Qt's translations).
const char* LanguageFileSuffix(TLanguage language);

// The language Text() speaks from now on, for the whole program. Chinese until set.
void SetLanguage(TLanguage language);
TLanguage CurrentLanguage();

// The text with %1, %2 ... replaced by the arguments, in the current language (or the one given).
std::string Text(TTextId id, std::initializer_list<std::string_view> arguments = {});
std::string TextIn(TLanguage language, TTextId id,
                   std::initializer_list<std::string_view> arguments = {});
// For a text about a count: English has a form for exactly one ("1 file") where Chinese does
// not need it. The count is %1.
std::string CountText(TTextId id, std::size_t count,
                      std::initializer_list<std::string_view> moreArguments = {});

// The raw entry, placeholders and all; for tests that hold every entry to its rules.
struct TCatalogueEntry {
    TTextId id;
    const char* chinese;
    const char* english;
    const char* englishForOne = nullptr;  // with a count of one, where it reads otherwise
};
const TCatalogueEntry& CatalogueEntry(TTextId id);
// How many placeholders the text uses (the highest %N).
int PlaceholderCount(std::string_view text);
