// Everything the program's window shows and decides, in standard C++: which commands may be
// given, the three status panels, the two bars, each row of the two lists, the selections, the
// boxes and questions, what every command does and refuses, the run's frames and the closing
// rules. It owns the session.
//
// A face (Qt on Linux, Win32 on Windows) builds its controls, menus and keys from
// WindowDescription.h, draws what this says and passes on what the user does, through perform() or
// the handler named after the control and its event. The face implements IWindowFace; every call
// between the two happens on the face's user-interface thread, except IWindowFace::wake(), which
// the run's last worker and the thread that brings paths in call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ClosingRules.h"
#include "PathIntake.h"
#include "RunDisplay.h"
#include "Saving.h"
#include "Session.h"
#include "Settings.h"
#include "WindowDescription.h"

struct TRow {
    std::string text;
    std::string toolTip;  // empty: none
    TRowTone tone = TRowTone::Plain;
};

enum class TList : std::uint8_t { Files, Results };

// Rows first to last, both included.
struct TRowRange {
    std::size_t first = 0, last = 0;
    bool operator==(const TRowRange&) const = default;
};

// The rows selected in a list, as sorted ranges that neither touch nor overlap, and the row that
// has the focus (-1: none), which the face scrolls into sight.
struct TSelection {
    std::vector<TRowRange> ranges;
    long current = -1;

    bool empty() const { return ranges.empty(); }
    std::size_t count() const;
    bool contains(std::size_t row) const;
    // The rows in order; for a selection the user made, which a person can count.
    std::vector<std::size_t> rows() const;
    static TSelection One(long row);
    // The ranges made sorted and disjoint, and rows at or past rowCount dropped.
    static TSelection Normalised(std::vector<TRowRange> ranges, long current, std::size_t rowCount);

    bool operator==(const TSelection&) const = default;
};

// What changed in one list since the face last heard: the face's own view of the list (a model,
// an owner-data list) follows these, and asks for rows when it draws them.
struct TRowsChange {
    enum TKind : std::uint8_t {
        Appended,  // rows were added at the end; count is the new row count
        Removed,   // rows first..last were removed (several in a row come highest first)
        Changed,   // rows first..last show something else
        Reset,     // anything else; count is the new row count
    } kind = Reset;
    std::size_t first = 0, last = 0, count = 0;
};

// Everything the window shows apart from the rows and the fixed words of WindowDescription.
struct TWindowView {
    std::array<bool, CommandCount> enabled{};  // each command, the buttons' first
    std::array<bool, CommandCount> checked{};  // the menu rows that show a mark
    std::string calculateText;  // the Calculate button's caption: "停止" while it stops
    std::string calculateToolTip;
    std::string statusText;   // the first status panel
    std::string figuresText;  // the third status panel
    std::string figuresToolTip;
    int currentBar = 0;
    int currentBarMaximum = 100;
    int allBar = 0;
    int allBarMaximum = 100;
    bool busyCursor = false;  // while a run goes on
    // What each list has selected; the face selects it without taking it for the user's own.
    TSelection selectedFiles;
    TSelection selectedResults;

    bool operator==(const TWindowView&) const = default;
};

enum class TBoxKind : std::uint8_t { Information, Warning, Error, Question };

struct TBox {
    TBoxKind kind = TBoxKind::Information;
    std::string caption;
    std::string text;
};

struct TFileFilter {
    std::string description;            // "文本文件 (*.txt)"
    std::vector<std::string> patterns;  // "*.txt"
    std::string extension;              // "txt": a save dialog's name takes it with the filter
};

// A file dialog to show: its answer comes back through the call the asking command names.
struct TFileQuestion {
    std::string title;
    std::vector<TFileFilter> filters;
    std::size_t selectedFilter = 0;
    // The file (or folder) the dialog starts with: a whole path, whose folder the dialog opens
    // and whose name it offers; a folder with folder; empty: the user's home folder (Documents
    // on Windows).
    std::string proposedPath;
    bool several = false;  // more than one file may be chosen
    bool save = false;     // a save dialog: the file need not exist, no overwrite question
    bool folder = false;   // a folder is chosen, not a file
};

// What the list menus copy.
enum class TCopy : std::uint8_t {
    Digest,        // the bare digests of the selected results ("复制校验值", Ctrl+C)
    ChecksumLine,  // "digest  path" as each digest's tool writes it ("复制为校验文件行")
    Path,          // the selected files' paths ("复制路径", Ctrl+C in the file list)
};

class IWindowFace {
public:
    virtual ~IWindowFace() = default;

    virtual void showView(const TWindowView& view) = 0;
    virtual void rowsChanged(TList list, const TRowsChange& change) = 0;
    // Shown without waiting: the call returns at once, before the user has read the box. A
    // Question box has Yes and No, and its answer comes back through questionAnswered().
    virtual void showBox(const TBox& box) = 0;
    virtual void askForFiles(const TFileQuestion& question) = 0;       // -> filesChosen
    virtual void askForCheckFile(const TFileQuestion& question) = 0;   // -> checkFileChosen
    virtual void askForSaveTarget(const TFileQuestion& question) = 0;  // -> saveTargetChosen
    // While on, the face calls frame() every WindowDescription().frameMilliseconds.
    virtual void setFrameTimer(bool on) = 0;
    // From any thread: the face calls frame() on its own thread soon.
    virtual void wake() = 0;
    virtual void openWebPage(const std::string& address) = 0;
    // Shows the folder in the system's file manager.
    virtual void showFolder(const std::string& folder) = 0;
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    // The window fades out (WindowDescription().fadeMilliseconds) and the program ends. The face
    // asks nothing more of the policy on the way out.
    virtual void endProgram() = 0;
};

class TWindowPolicy {
public:
    struct TSettings {
        // The folder the program's executable is in, where its how-to page is looked for.
        std::string programFolder;
        // A home page the logo opens instead of the how-to page; empty: the one set when the
        // program was built, else the how-to page.
        std::string homePage;
        // Where the window keeps what it remembers between starts (the algorithm, the dialogs'
        // folders, its place); none: it starts afresh each time and keeps nothing.
        std::shared_ptr<ISettingsStore> store;
    };

    explicit TWindowPolicy(IWindowFace& face, TSettings settings = {});
    ~TWindowPolicy();
    TWindowPolicy(const TWindowPolicy&) = delete;
    TWindowPolicy& operator=(const TWindowPolicy&) = delete;

    const TWindowView& view() const { return view_; }
    std::size_t rowCount(TList list) const;
    TRow row(TList list, std::size_t index) const;
    const TSession& session() const { return session_; }
    bool Calculating() const { return session_.running(); }
    // Paths are being brought in (a folder walked, check files read).
    bool Adding() const { return intake_.adding != nullptr; }

    // Whether the command may be given now (buttons, menu rows and keys alike), and giving it.
    // A command given while it may not be is refused and changes nothing.
    bool enabled(TCommand command) const { return view_.enabled[std::size_t(command)]; }
    void perform(TCommand command);

    // The algorithm Calculate digests the files without an expected digest with: the one the
    // menu chose last, this start or an earlier one; MD5 until it chooses one.
    TAlgorithm algorithm() const { return algorithm_; }

    // The place the window had when the program last ended; none on a first start, or where
    // what was kept is damaged. The face opens the window there, kept on its screens
    // (KeptOnScreen), else at its first size in the middle of the primary screen.
    std::optional<TWindowPlace> rememberedPlace() const;
    // The face tells where the window is whenever it moves or is resized (its size as it is when
    // not maximised); the last place told is kept for the next start as the program ends.
    void windowPlaced(const TWindowPlace& place) { place_ = place; }

    // What the user did, by the control and the event, where the event carries more than the
    // command: the rest come through perform().
    // The user changed a list's selection; the other list follows.
    void NeedCheckFileListClick(const TSelection& selection);
    void FileResultListClick(const TSelection& selection);
    // The window is asked to close (the Quit button, the title bar, the keyboard). The program
    // ends (IWindowFace::endProgram) unless a run goes on: then the user is asked whether to stop
    // it, and the program ends once it is over; so it does when the run ends before the answer
    // comes, and the question's answer is not waited for.
    void FormClose();
    // The desktop session is ending: a run is stopped without asking, and the program ends.
    void SessionEnding();
    // The answer to a Question box.
    void questionAnswered(bool yes);
    // The text for the clipboard (empty: nothing to copy), from the selected rows.
    std::string copyText(TCopy what) const;

    // The one way paths come in: the open dialog, a drop, the command line, a second start.
    // A file is appended; a folder stands for every regular file below it; a check file (by its
    // name, or every path with asCheckFiles) for the files it lists. A folder whose top level
    // holds check files is checked against them: their files come with their expected digests,
    // the folder's other files as new ones (TEntry::unlisted); so does a check file's folder,
    // where the user chose to list its new files (TCommand::ListNewFiles). A path already listed
    // is not listed again. Off the face's thread, with frames to show the count; Esc stops it.
    // Paths that come while a run or another add goes on wait for its end: the list never
    // changes under a run, and nothing handed over is lost.
    void addPaths(std::vector<std::string> paths, bool asCheckFiles = false);
    // Files dropped on the window, as a text/uri-list's bytes; what names no local file (a web
    // address) is named in a box instead.
    void Dropped(const std::string& uriList);

    // The answers to the face's dialogs; paths are the file system's bytes (UTF-8 on Windows).
    // A cancelled open dialog answers with no paths.
    void filesChosen(const std::vector<std::string>& paths);
    void checkFileChosen(const std::string& path);
    void saveTargetChosen(const std::string& path, std::size_t filter);
    // The name in a save dialog once the user picks another type: the same name with that
    // type's extension in place of another filter's.
    std::string saveNameForFilter(const std::string& name, std::size_t filter) const;

    // The face's timer tick, and its answer to wake().
    void frame();

private:
    // The commands perform() gives, by the control and the event the user gives them with.
    void AddBtnClick();
    void DeleteBtnClick();
    void ClearBtnClick();
    void CalculateBtnClick();
    void SaveBtnClick();
    void QuitBtnClick();
    void EscapeKeyPress();
    void AddFolderClick();
    void ImportCheckFileClick();
    void MD5LogoClick();
    // The text (the clipboard's) compared with the selected file: it becomes that file's
    // expected digest, unless the file has one from a check file, which it is only compared with.
    void CompareWithClipboard(const std::string& text);

    void show();
    // What follows from the state: the commands that may be given, the Calculate button's
    // caption and the cursor.
    void refreshDerived();
    bool busy() const { return Calculating() || Adding(); }
    void addingFrame();
    void stopAdding();
    void takeAdded();
    void finishAdding();
    void addWaitingPaths();
    void addPathsAs(std::vector<std::string> paths, const TPathIntake::TWay& intake);
    void toggleListNewFiles();
    void setResultRows(std::size_t rows);
    // The face hears that the file rows in [first, end) that wait for a result to compare with
    // look different (their result came, or went with a new run).
    void awaitingRowsChanged(std::size_t first, std::size_t end);
    void selectFiles(const TSelection& selection);
    void compareWithPublished(const TEntry& entry, const TAnyDigest& pasted);
    void finishRun(const TSession::TUpdate& last);
    void reportRun(const TSession::TUpdate& last);
    void showFigures(const std::string& text, bool withToolTip);
    void showVerdictCounts();
    void showBox(TBoxKind kind, const std::string& text);
    void showErrorBox(const std::string& message);
    void endProgram();
    std::vector<TFileFilter> saveFilters() const;
    std::string howToPage() const;
    TRememberedValues remembered() const { return TRememberedValues(settings_.store.get()); }
    void openPathChosen(const std::string& path);

    IWindowFace& face_;
    TSettings settings_;
    TSession session_;
    TWindowView view_;
    // Whether the six buttons may be pressed while no run or add goes on, by the table of
    // moments they follow; enabled() adds the rest of the commands, which follow the selection.
    std::array<bool, ButtonCount> buttons_{true, false, false, false, false, true};
    // The parts of the window's state, each in its own header: paths coming in, the run as
    // shown, where results are saved, and when the program ends.
    TPathIntake intake_{
        [this](std::size_t index) -> const std::string& { return session_.entries()[index].path; }};
    TRunDisplay display_;
    TSaving saving_;
    TClosingRules closing_;
    std::optional<TWindowPlace> place_;
    TAlgorithm algorithm_ = TAlgorithm::Md5;
};
