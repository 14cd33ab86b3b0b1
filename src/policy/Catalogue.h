// Every word the window and the files it writes show a person, in each language the program
// speaks, keyed by id. Texts carry numbered placeholders (%1 to %9) that Text() fills, so that a
// translation may put them in whatever order its grammar wants.
//
// The words live in po/, one gettext file per language (po/LINGUAS lists them), compiled into
// the program when it is built (cmake/Catalogue.cmake): each entry's msgctxt is the name of its
// id below. An id added here without its entry in every file stops the build with its name.
//
// The language is chosen once, when the program starts, from the desktop's interface languages:
// the first that a .po file is for (its X-Desktop-Languages header: zh_TW.po serves zh_TW, zh_HK,
// zh_MO and zh_Hant), the program's own (Simplified Chinese) where no language is set (the C and
// POSIX locales), English for every other. The command line keeps md5sum's English words and
// takes nothing from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueLanguages.h"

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
    ListNewFilesAction,
    CompareAction,
    CopyPathAction,
    OpenFolderAction,
    SelectAllAction,
    CopyDigestAction,
    CopyChecksumLineAction,
    CalculateWithAction,  // %1: the algorithm of files without an expected digest
    MoreAlgorithmsMenu,   // the submenu of the algorithms fewer people use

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
    AuditCounts,        // short
    AuditCountsFull,    // its tooltip
    CheckedAgainst,     // the check files' names, separated by NameSeparator
    NameSeparator,      // between two names in a list
    PasteSet,
    PasteReplaced,
    ClipboardMatchesFile,
    ClipboardDiffersFromFile,
    ClipboardMatchesListed,
    ClipboardDiffersFromListed,
    ClipboardOtherAlgorithm,
    ClipboardComparedTip,
    SavedTo,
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
    NewFileTip,
    MovedTo,
    MovedFrom,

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
    AuditReport,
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
    BadDigest,  // the digest lengths, all but the last separated by NumberSeparator
    BadDigestNamed,
    ResultsLineWithoutDigest,
    OtherDigest,
    OtherDigestNamed,
    OtherDigestUnsupported,
    UnsupportedLine,
    PasteNoText,
    PasteOtherHex,  // the digest lengths as in BadDigest
    PasteNoDigest,
    NumberSeparator,  // between two numbers in a list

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
// preferred first, as BCP 47 tags or POSIX locale names ("zh-Hant-TW", "en_US.UTF-8", "C").
// forced, where it names a language the program speaks ("zh_TW", "zh-Hant", "en"), decides
// instead (CHECKMD5_LANGUAGE in the environment, for a user who wants another than the desktop's).
TLanguage LanguageFor(const std::vector<std::string>& interfaceLanguages,
                      std::string_view forced = {});
// The CHECKMD5_LANGUAGE environment variable's value, or "" where it is not set.
std::string ForcedLanguageFromEnvironment();
// "zh_CN", "en", "zh_TW": the name of the language's .po file, and the suffix of the files made
// for it (the how-to page, Qt's translations).
const char* LanguageFileSuffix(TLanguage language);

// The language Text() speaks from now on, for the whole program. The program's own until set.
void SetLanguage(TLanguage language);
TLanguage CurrentLanguage();

// The text with %1, %2 ... replaced by the arguments, in the current language (or the one given).
// A text about a count takes its form for many here; CountText() picks the right one.
std::string Text(TTextId id, std::initializer_list<std::string_view> arguments = {});
std::string TextIn(TLanguage language, TTextId id,
                   std::initializer_list<std::string_view> arguments = {});
// For a text about a count, in the form the language's plural rule gives the count ("1 file",
// "2 files"). The count is %1.
std::string CountText(TTextId id, std::size_t count,
                      std::initializer_list<std::string_view> moreArguments = {});

// The raw words, placeholders and all, for tests that hold every entry to its rules: one text,
// or for a text about a count one per plural form of the language, in its .po file's order.
std::span<const char* const> TextForms(TLanguage language, TTextId id);
bool TakesACount(TTextId id);
// Which of those forms the language's plural rule gives a count.
std::size_t PluralFormFor(TLanguage language, std::size_t count);
// How many placeholders the text uses (the highest %N).
int PlaceholderCount(std::string_view text);
