// Everything the program's window shows and decides, in standard C++: which buttons are enabled,
// the three status panels, the two bars, each row of the two lists, the boxes, what every command
// does and refuses, the run's frames and the closing rules. It owns the session.
//
// A face (Qt on Linux, Win32 on Windows) draws what this says and forwards what the user does.
// The face implements IWindowFace; every call between the two happens on the face's
// user-interface thread, except IWindowFace::wake(), which the run's last worker calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Session.h"

enum class TButton : std::uint8_t { Add, Delete, Clear, Calculate, Save, Quit };
inline constexpr std::size_t ButtonCount = 6;

// How a row is coloured: its verdict against an expected digest, where there is one; NotDone for
// a file that a stopped run did not come to.
enum class TRowTone : std::uint8_t { Plain, Matched, Mismatched, Unreadable, NotDone };

struct TRow {
    std::string text;
    std::string toolTip;  // empty: none
    TRowTone tone = TRowTone::Plain;
};

enum class TList : std::uint8_t { Files, Results };

// What changed in one list since the face last heard: the face's own view of the list (a model,
// an owner-data list box) follows these, and asks for rows when it draws them.
struct TRowsChange {
    enum TKind : std::uint8_t {
        Appended,  // rows were added at the end; count is the new row count
        Removed,   // row first was removed
        Changed,   // rows first..last show something else
        Reset,     // anything else; count is the new row count
    } kind = Reset;
    std::size_t first = 0, last = 0, count = 0;
};

// Everything the window shows apart from the rows.
struct TWindowView {
    std::array<bool, ButtonCount> enabled{true, false, false, false, false, true};
    std::string calculateText;  // the Calculate button's caption: "停止" while it stops
    std::string calculateToolTip;
    std::string statusText;   // the first status panel
    std::string figuresText;  // the third status panel
    std::string figuresToolTip;
    int currentBar = 0;
    int currentBarMaximum = 100;
    int allBar = 0;
    int allBarMaximum = 100;
    bool busyCursor = false;
    // The row selected in each list, -1 for none; the face selects it without taking it for the
    // user's click, and scrolls it into sight.
    long selectedFile = -1;
    long selectedResult = -1;

    bool operator==(const TWindowView&) const = default;
};

enum class TBoxKind : std::uint8_t { Information, Warning, Error };

struct TBox {
    TBoxKind kind = TBoxKind::Information;
    std::string caption;
    std::string text;
};

struct TFileFilter {
    std::string description;            // "文本文件 (*.txt)"
    std::vector<std::string> patterns;  // "*.txt"
};

// A file dialog to show: its answer comes back through the call the asking command names.
struct TFileQuestion {
    std::string title;
    std::vector<TFileFilter> filters;
    std::size_t selectedFilter = 0;
    // The file name (or whole path) offered in the name box, or the folder to start in; empty:
    // the user's home folder (Documents on Windows).
    std::string proposedPath;
    bool several = false;  // more than one file may be chosen
    bool save = false;     // a save dialog: the file need not exist, no overwrite question
    bool folder = false;   // a folder is chosen, not a file
};

// The texts that never change: captions of the window, its labels, buttons and panels, the logo's
// tooltip. The faces take them from here, so that there is one place for every word.
struct TFixedTexts {
    const char* windowTitle;
    const char* filesLabel;
    const char* resultsLabel;
    const char* currentProgressLabel;
    const char* allProgressLabel;
    std::array<const char*, ButtonCount> buttons;
    std::array<const char*, ButtonCount> buttonToolTips;  // naming each button's key
    const char* makerPanel;
    const char* logoToolTip;
    // The file list's menu.
    const char* addFolderAction;
    const char* importCheckFileAction;
    const char* compareWithClipboardAction;
    const char* copyPathAction;
    const char* openFolderAction;
    // The result list's menu.
    const char* copyDigestAction;
    const char* copyMd5sumLineAction;
    const char* homePage;
};

// The keys that press the buttons, each only while its button is enabled (Esc also stops).
struct TButtonKey {
    TButton button;
    const char* key;  // as the faces spell it: "Ctrl+O", "F5", "Delete"
};
inline constexpr TButtonKey ButtonKeys[] = {
    {TButton::Add, "Ctrl+O"},  {TButton::Calculate, "F5"},  {TButton::Save, "Ctrl+S"},
    {TButton::Quit, "Ctrl+Q"}, {TButton::Delete, "Delete"},
};

// What the list menus copy.
enum class TCopy : std::uint8_t {
    Digest,      // the bare digest of the selected result ("复制 MD5", Ctrl+C)
    Md5sumLine,  // "digest  path" as md5sum writes it ("复制为 md5sum 行")
    Path,        // the selected file's path ("复制路径")
};

const TFixedTexts& FixedTexts();

class IWindowFace {
public:
    virtual ~IWindowFace() = default;

    virtual void showView(const TWindowView& view) = 0;
    virtual void rowsChanged(TList list, const TRowsChange& change) = 0;
    // Shown without waiting: the call returns at once, before the user has read the box.
    virtual void showBox(const TBox& box) = 0;
    virtual void askForFiles(const TFileQuestion& question) = 0;       // -> filesChosen
    virtual void askForCheckFile(const TFileQuestion& question) = 0;   // -> checkFileChosen
    virtual void askForSaveTarget(const TFileQuestion& question) = 0;  // -> saveTargetChosen
    // While on, the face calls frame() about every 33 ms.
    virtual void setFrameTimer(bool on) = 0;
    // From any thread: the face calls frame() on its own thread soon.
    virtual void wake() = 0;
    virtual void openWebPage(const std::string& address) = 0;
};

class TWindowPolicy {
public:
    explicit TWindowPolicy(IWindowFace& face);
    ~TWindowPolicy();
    TWindowPolicy(const TWindowPolicy&) = delete;
    TWindowPolicy& operator=(const TWindowPolicy&) = delete;

    const TWindowView& view() const { return view_; }
    std::size_t rowCount(TList list) const;
    TRow row(TList list, std::size_t index) const;
    const TSession& session() const { return session_; }
    bool Calculating() const { return session_.running(); }
    // Paths are being brought in (a folder walked, check files read).
    bool Adding() const { return adding_ != nullptr; }

    // What the user did. Each may be refused (a disabled button's command, anything that would
    // change the list during a run); a refused command changes nothing.
    void AddBtnClick();
    void DeleteBtnClick();
    void ClearBtnClick();
    void CalculateBtnClick();
    void SaveBtnClick();
    void EscapeKeyPress();
    void AddFolderClick();
    void ImportCheckFileClick();
    void MD5LogoClick();
    // The clipboard's text compared with the selected file: it becomes that file's expected digest.
    void CompareWithClipboard(const std::string& clipboardText);
    void NeedCheckFileListClick(long row);
    void FileResultListClick(long row);
    // Asked whenever the window is to close (the Quit button, the title bar, the keyboard). True:
    // the face fades the window out and the program ends; false: the window stays as it is.
    // At the end of the session a run does not hold the close up: it is stopped, and the face
    // closes once Calculating() is false.
    bool FormClose(bool sessionEnding = false);
    // The text for the clipboard (empty: nothing to copy), from the selected row.
    std::string copyText(TCopy what) const;
    // The folder holding the selected file, for the face to show; empty without a selection.
    std::string selectedFileFolder() const;

    // The one way paths come in: the open dialog, a drop, the command line, a second start.
    // A file is appended; a folder stands for every regular file below it; a check file (by its
    // name, or every path with asCheckFiles) for the files it lists. A path already listed is
    // not listed again. Off the face's thread, with frames to show the count; Esc stops it.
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

    // The face's timer tick, and its answer to wake().
    void frame();

    struct TAdding;

private:
    void show();
    void takeAdded();
    void finishAdding();
    void addWaitingPaths();
    void setResultRows(std::size_t rows);
    void finishRun(const TSession::TUpdate& last);
    void reportRun(const TSession::TUpdate& last);
    void showFigures(const std::string& text, bool withToolTip);
    void showVerdictCounts();
    void showBox(TBoxKind kind, const std::string& text);
    void showErrorBox(const std::string& message);

    IWindowFace& face_;
    TSession session_;
    TWindowView view_;
    // The result list's rows: the results in list order, and after a stopped run also a row for
    // each file it did not come to, so that the lists stay side by side.
    std::size_t resultRows_ = 0;
    std::shared_ptr<TAdding> adding_;
    // While paths come in: the listed paths by hash (to list each once), how many came in
    // before, how many were already listed, and the window as it was.
    std::unordered_multimap<std::size_t, std::size_t> knownPaths_;
    std::size_t addedBefore_ = 0;
    std::size_t skipped_ = 0;
    TWindowView viewBeforeAdding_;
    std::vector<std::pair<std::vector<std::string>, bool>> waitingPaths_;
    std::string proposedOpenPath_;
    std::string proposedSavePath_;
    double figuresShownAt_ = -1;  // the run's clock when its figures were last written
};
