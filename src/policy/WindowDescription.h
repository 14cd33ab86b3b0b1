// The window as data: every control with its role, its place at 96 DPI and its words; the
// commands a user can give, the menus and keys that give them; the colours and the timings. Both
// faces (Qt, Win32) build their windows from this and nothing else, so that they cannot drift
// apart; what a command does, and when it may be given, is TWindowPolicy's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Algorithms.h"
#include "Catalogue.h"

// Everything the user can ask of the window. The first six are the buttons', in their order.
enum class TCommand : std::uint8_t {
    Add,
    Delete,
    Clear,
    Calculate,  // while a run or an add goes on, stops it
    Save,
    Quit,
    Close,  // the window's own close: the title bar, the system menu, Ctrl+Q
    Stop,   // Esc
    AddFolder,
    ImportCheckFile,
    // A choice kept between starts: a check file opened brings in its folder's files that it does
    // not name; chosen after one was opened, it brings them in at once.
    ListNewFiles,
    CompareWithClipboard,
    CopyPath,
    OpenFolder,
    SelectAll,
    CopyDigest,
    CopyChecksumLine,
    OpenHowTo,  // the logo
    // The algorithm of the files without an expected digest, MD5 until chosen: one command per
    // algorithm from here on, in TAlgorithm's order (CommandFor).
    CalculateWith,
    Count = CalculateWith + AlgorithmCount
};
inline constexpr std::size_t CommandCount = std::size_t(TCommand::Count);

constexpr TCommand CommandFor(TAlgorithm algorithm) {
    return TCommand(std::size_t(TCommand::CalculateWith) + std::size_t(algorithm));
}
// The algorithm a "calculate with" command chooses; none for any other command.
constexpr std::optional<TAlgorithm> AlgorithmOfCommand(TCommand command) {
    if (command < TCommand::CalculateWith || command >= TCommand::Count) return std::nullopt;
    return TAlgorithm(std::size_t(command) - std::size_t(TCommand::CalculateWith));
}
inline constexpr std::size_t ButtonCount = 6;

// The controls, by their object names in the Qt face: the window's own names, and the two labels
// named for what they label.
enum class TControl : std::uint8_t {
    MD5Bg,
    MD5Logo,
    FilesLabel,
    ResultsLabel,
    NeedCheckFileList,
    FileResultList,
    CurrentProgress,
    CurrentProgressBar,
    AllProgress,
    AllProgressBar,
    AddBtn,
    DeleteBtn,
    ClearBtn,
    CalculateBtn,
    SaveBtn,
    QuitBtn,
    MD5StatusBar,
    Count
};
inline constexpr std::size_t ControlCount = std::size_t(TControl::Count);

enum class TRole : std::uint8_t { Picture, Link, Label, List, ProgressBar, Button, StatusBar };

struct TRect {
    int left, top, width, height;
    bool operator==(const TRect&) const = default;
};

// How a control follows the window when it is larger than its first size: each edge moves by
// its share (in percent) of the room gained in its direction. {0, 0, 0, 0} keeps the control
// where it is; {0, 100, 0, 100} stretches it with the window; {100, 100, 100, 100} keeps its size
// in the bottom right corner. Two controls side by side split the room where one's right edge
// and the other's left edge have the same share.
struct TAnchors {
    std::uint8_t left = 0, right = 0, top = 0, bottom = 0;
};

struct TControlDescription {
    TControl control;
    const char* name;
    TRole role;
    TRect place;  // in the client area of the window's first size, at 96 DPI
    TAnchors anchors;
    TTextId text = TTextId::None;     // the caption of a label or a button
    TTextId toolTip = TTextId::None;  // with a button's key added (ToolTipOf)
    // What a screen reader calls a control that has no caption of its own, and what it adds.
    TTextId accessibleName = TTextId::None;
    TTextId accessibleDescription = TTextId::None;
    TCommand command = TCommand::Count;  // what a button or a link does
    int tabOrder = 0;                    // 0: no tab stop
};

std::span<const TControlDescription> Controls();
const TControlDescription& ControlDescription(TControl control);
// The control's place in a client area of the size given (at 96 DPI, never smaller than the
// window's first size), its edges moved as its anchors say.
TRect PlaceIn(const TControlDescription& control, int clientWidth, int clientHeight);
// The control whose command it is (a button), or nullptr.
const TControlDescription* ButtonFor(TCommand command);

// The key that does what the button does (nullptr: none, or no button), which its tooltip names.
const char* ButtonKeyOf(const TControlDescription& control);
// A caption or a tooltip in the current language; a button's tooltip names its key.
std::string CaptionOf(const TControlDescription& control);
std::string ToolTipOf(const TControlDescription& control);
std::string AccessibleNameOf(const TControlDescription& control);
std::string AccessibleDescriptionOf(const TControlDescription& control);

struct TPanelDescription {
    int width;  // 0: the rest of the bar, which grows with the window
    TTextId accessibleName;
    TTextId text = TTextId::None;  // a text that never changes; None: the view's
};
inline constexpr std::size_t PanelCount = 3;
std::span<const TPanelDescription> StatusPanels();

// Where a key applies: anywhere in the window, or only while the focus is in that list.
enum class TKeyScope : std::uint8_t { Window, FileList, ResultList, Lists };

struct TKeyBinding {
    const char* key;  // as both faces spell it: "Ctrl+O", "F5", "Delete", "Esc"
    TCommand command;
    TKeyScope scope;
};
std::span<const TKeyBinding> Keys();
// The key that gives the command (in the scope given, else anywhere), for menus and tooltips;
// nullptr when none does.
const char* KeyOf(TCommand command, TKeyScope scope = TKeyScope::Window);
// The command a key gives where the focus is (Window: in no list); Count when none.
TCommand CommandForKey(const std::string& key, TKeyScope focus);

struct TMenuRow {
    TCommand command;  // Count: a separator, or the row that opens the submenu
    TTextId text = TTextId::None;
    // Shows a mark while TWindowView::checked says so; neighbouring rows that have one are one
    // choice, of which one is marked (a radio mark where the system has one), the rows of a
    // submenu among them together with the submenu's row.
    bool checkable = false;
    std::span<const TMenuRow> submenu = {};
};
// The menu each list pops up; its rows are greyed where TWindowPolicy::enabled says so. The
// "calculate with" rows come from the table of algorithms: the common ones in the menu, the
// others in a submenu.
std::span<const TMenuRow> MenuOf(TControl list);
// Whether the menu's row at that place is one of a choice (a round mark where the system has one),
// not a yes-or-no of its own (a tick).
bool InChoice(std::span<const TMenuRow> menu, std::size_t row);
// The row's words: "Calculate with SHA-256" for the algorithm of its command.
std::string MenuTextOf(const TMenuRow& row);
// A row's key, shown beside its text: the one that gives the command in that list.
const char* MenuKeyOf(TControl list, TCommand command);

// How a row is coloured: a result's verdict against its expected digest, where there is one;
// NotDone for a file a stopped run did not come to; Awaiting for a file with an expected digest
// and no result yet; New for a file of a checked folder that its check files do not name, Moved
// for a listed file found under another name and for that name.
enum class TRowTone : std::uint8_t {
    Plain,
    Matched,
    Mismatched,
    Unreadable,
    NotDone,
    Awaiting,
    New,
    Moved
};

struct TColour {
    std::uint8_t red, green, blue;
    bool operator==(const TColour&) const = default;
};
// The text colour of a row with that tone; Plain has none (the list's own).
TColour ToneColour(TRowTone tone);

struct TWindowDescription {
    TTextId title = TTextId::WindowTitle;
    // The client area's first size, which is also its smallest: the layout is drawn for it, and
    // a larger window gives the room it gains to the controls by their anchors.
    int clientWidth = 688, clientHeight = 540;
    int rowHeight = 13;  // of both lists, which show their rows side by side
    // The fonts, first choice first, and their size in pixels at 96 DPI.
    std::array<const char*, 3> fontFamilies{"Tahoma", "WenQuanYi Micro Hei", "Noto Sans CJK SC"};
    int fontPixels = 11;
    int frameMilliseconds = 33;  // a run's progress is drawn at 30 frames a second
    int fadeMilliseconds = 500;  // the window fades out for this long when it closes
    // The background picture is drawn unscaled from the top left and clipped; the logo sits on
    // it where its control is. In a larger window the picture's column and row given here (in a
    // plain stretch of the banner and of the white) are repeated to fill the room gained, so the
    // banner runs to the right edge and the parts right of and below them move with it.
    int backgroundWidth = 694, backgroundHeight = 531;
    int backgroundStretchColumn = 650, backgroundStretchRow = 300;
    // The save dialog's first name begins so; what the digests are of follows ("OrlixSHA256").
    const char* saveNameStem = "Orlix";
};
const TWindowDescription& WindowDescription();

// The background picture in a client area of the size given: each piece of the picture and the
// place it is drawn at (both at 96 DPI), its stretch column and row drawn over the room gained.
struct TPicturePiece {
    TRect from, to;
};
std::vector<TPicturePiece> BackgroundPieces(int clientWidth, int clientHeight);
