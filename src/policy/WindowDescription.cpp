/*
 * Holds the window's layout, keys and menus as constant tables and answers questions about them.
 * Controls are looked up by their enum value, keys and buttons by a search through their table;
 * words are fetched by text id only when asked for, so the tables hold no language. The geometry
 * functions work out how much larger the client area is than its first size and share that room
 * among the controls and the background's pieces. The file list's menu alone is put together at
 * run time, from a fixed start and the table of algorithms.
 */
#include "WindowDescription.h"

#include <algorithm>
#include <vector>

namespace {

using enum TControl;
using T = TTextId;

// The room a wider window gains goes about a third to the files and two thirds to the results,
// where a SHA-512 digest needs 128 digits; a taller window's goes to both lists. What is below them
// moves down, the bars take the width, the buttons keep the bottom right corner.
constexpr std::uint8_t ListSplit = 35;
// The four shares are in the order left, right, top, bottom, unlike a TRect's left, top, width,
// height.
constexpr TAnchors Fixed{};
constexpr TAnchors Stretched{0, 100, 0, 100};
// The files' right edge and the results' left edge have the same share, so the gap between the
// lists (345 to 362, 17 wide) stays as it is at each width.
constexpr TAnchors FilesSide{0, ListSplit, 0, 100};
constexpr TAnchors ResultsSide{ListSplit, 100, 0, 100};
// Equal left and right shares move the label without widening it, in step with the left edge of
// the list below it.
constexpr TAnchors OverResults{ListSplit, ListSplit, 0, 0};
constexpr TAnchors BottomLeft{0, 0, 100, 100};
constexpr TAnchors BottomWide{0, 100, 100, 100};
constexpr TAnchors BottomRight{100, 100, 100, 100};

// Tab order: the two lists, then the buttons in reading order.
constexpr TControlDescription ControlTable[] = {
    {MD5Bg, "MD5Bg", TRole::Picture, {0, 0, 688, 521}, Stretched},
    {MD5Logo,
     "MD5Logo",
     TRole::Link,
     {18, 3, 131, 90},
     Fixed,
     T::None,
     T::LogoToolTip,
     T::LogoName,
     T::LogoDescription,
     TCommand::OpenHowTo},
    {FilesLabel, "FilesLabel", TRole::Label, {18, 104, 72, 13}, Fixed, T::FilesLabel},
    {ResultsLabel, "ResultsLabel", TRole::Label, {360, 104, 72, 13}, OverResults, T::ResultsLabel},
    {NeedCheckFileList,
     "NeedCheckFileList",
     TRole::List,
     {18, 128, 327, 315},
     FilesSide,
     T::None,
     T::None,
     T::FilesListName,
     T::None,
     TCommand::Count,
     1},
    {FileResultList,
     "FileResultList",
     TRole::List,
     {362, 128, 310, 315},
     ResultsSide,
     T::None,
     T::None,
     T::ResultsListName,
     T::None,
     TCommand::Count,
     2},
    {CurrentProgress,
     "CurrentProgress",
     TRole::Label,
     {23, 458, 60, 13},
     BottomLeft,
     T::CurrentProgressLabel},
    {CurrentProgressBar,
     "CurrentProgressBar",
     TRole::ProgressBar,
     {87, 455, 178, 21},
     BottomWide,
     T::None,
     T::None,
     T::CurrentBarName},
    {AllProgress, "AllProgress", TRole::Label, {23, 489, 60, 13}, BottomLeft, T::AllProgressLabel},
    {AllProgressBar,
     "AllProgressBar",
     TRole::ProgressBar,
     {87, 487, 178, 21},
     BottomWide,
     T::None,
     T::None,
     T::AllBarName},
    {AddBtn,
     "AddBtn",
     TRole::Button,
     {310, 455, 65, 25},
     BottomRight,
     T::AddButton,
     T::AddToolTip,
     T::None,
     T::None,
     TCommand::Add,
     5},
    {DeleteBtn,
     "DeleteBtn",
     TRole::Button,
     {389, 455, 65, 25},
     BottomRight,
     T::DeleteButton,
     T::DeleteToolTip,
     T::None,
     T::None,
     TCommand::Delete,
     6},
    {ClearBtn,
     "ClearBtn",
     TRole::Button,
     {468, 455, 65, 25},
     BottomRight,
     T::ClearButton,
     T::ClearToolTip,
     T::None,
     T::None,
     TCommand::Clear,
     7},
    {CalculateBtn,
     "CalculateBtn",
     TRole::Button,
     {310, 487, 65, 25},
     BottomRight,
     T::CalculateButton,
     T::CalculateToolTip,
     T::None,
     T::None,
     TCommand::Calculate,
     8},
    {SaveBtn,
     "SaveBtn",
     TRole::Button,
     {389, 487, 65, 25},
     BottomRight,
     T::SaveButton,
     T::SaveToolTip,
     T::None,
     T::None,
     TCommand::Save,
     9},
    {QuitBtn,
     "QuitBtn",
     TRole::Button,
     {468, 487, 65, 25},
     BottomRight,
     T::QuitButton,
     T::QuitToolTip,
     T::None,
     T::None,
     TCommand::Quit,
     10},
    {MD5StatusBar, "MD5StatusBar", TRole::StatusBar, {0, 521, 688, 19}, BottomWide},
};
// With a row too few or too many the build stops here; ControlsInOrder then checks that the rows
// are the right ones.
static_assert(std::size(ControlTable) == ControlCount);

// ControlDescription uses a control's enum value as the row's index, so a row out of place would
// hand out another control's description.
constexpr bool ControlsInOrder() {
    for (std::size_t i = 0; i < std::size(ControlTable); ++i) {
        if (std::size_t(ControlTable[i].control) != i) return false;
    }
    return true;
}
static_assert(ControlsInOrder(), "the controls' table is in the order of TControl");

// The first two panels take 460 of the bar's 688 at the first size, and the last one gets what is
// left. The middle one alone has a text of its own here; the others show the view's.
constexpr TPanelDescription PanelTable[PanelCount] = {
    {200, T::StatusPanelName},
    {260, T::MakerPanelName, T::MakerPanel},
    {0, T::FiguresPanelName},
};

// A key may stand here twice if its scopes differ, as Ctrl+C does: the focus decides which row
// counts. KeyOf returns the first row that fits, so for a command with several keys the order
// would decide which one is shown.
constexpr TKeyBinding KeyTable[] = {
    {"Ctrl+O", TCommand::Add, TKeyScope::Window},
    {"F5", TCommand::Calculate, TKeyScope::Window},
    {"Ctrl+S", TCommand::Save, TKeyScope::Window},
    {"Ctrl+Q", TCommand::Close, TKeyScope::Window},
    {"Delete", TCommand::Delete, TKeyScope::Window},
    {"Esc", TCommand::Stop, TKeyScope::Window},
    {"Ctrl+V", TCommand::CompareWithClipboard, TKeyScope::Window},
    {"Ctrl+C", TCommand::CopyPath, TKeyScope::FileList},
    {"Ctrl+C", TCommand::CopyDigest, TKeyScope::ResultList},
    {"Ctrl+A", TCommand::SelectAll, TKeyScope::Lists},
    {"Ctrl+N", TCommand::ListNewFiles, TKeyScope::Window},
};

// Rows with nothing but Count are separators; the last one parts these rows from the algorithms
// appended after them. ListNewFiles has to stay between rows without a mark: beside another
// checkable row, InChoice would take the two for one choice.
constexpr TMenuRow FileListMenuStart[] = {
    {TCommand::AddFolder, T::AddFolderAction},
    {TCommand::ImportCheckFile, T::ImportCheckFileAction},
    {TCommand::ListNewFiles, T::ListNewFilesAction, true},
    {TCommand::CompareWithClipboard, T::CompareAction},
    {TCommand::Count},
    {TCommand::CopyPath, T::CopyPathAction},
    {TCommand::OpenFolder, T::OpenFolderAction},
    {TCommand::Count},
    {TCommand::SelectAll, T::SelectAllAction},
    {TCommand::Count},
};

// The "calculate with" rows of the algorithms the table places there.
std::vector<TMenuRow> AlgorithmRows(TMenuPlace place) {
    std::vector<TMenuRow> rows;
    for (const TAlgorithmFacts& facts : Algorithms()) {
        if (facts.menu == place)
            rows.push_back({CommandFor(facts.algorithm), T::CalculateWithAction, true});
    }
    return rows;
}

// The submenu's row holds a span into `more`, not a copy of its rows. So `more` must be filled
// before that row is made and must not change afterwards, and a copy of this object would still
// point into the first one. MenuOf keeps a single one for this reason.
struct TFileListMenu {
    std::vector<TMenuRow> more = AlgorithmRows(TMenuPlace::More);
    std::vector<TMenuRow> rows;

    TFileListMenu() {
        rows.assign(std::begin(FileListMenuStart), std::end(FileListMenuStart));
        for (const TMenuRow& row : AlgorithmRows(TMenuPlace::Common)) rows.push_back(row);
        // Count together with a text and a submenu is the row that opens the submenu. It is
        // checkable so that it belongs to the same choice as the common algorithms right above it.
        rows.push_back({TCommand::Count, T::MoreAlgorithmsMenu, true, more});
    }
};

constexpr TMenuRow ResultListMenu[] = {
    {TCommand::CopyDigest, T::CopyDigestAction},
    {TCommand::CopyChecksumLine, T::CopyChecksumLineAction},
    {TCommand::Count},
    {TCommand::SelectAll, T::SelectAllAction},
};

// A Window key applies wherever the focus is, a Lists key in either list, and a key of one list in
// that list alone.
bool InScope(TKeyScope scope, TKeyScope focus) {
    if (scope == TKeyScope::Window || scope == focus) return true;
    return scope == TKeyScope::Lists &&
           (focus == TKeyScope::FileList || focus == TKeyScope::ResultList);
}

}  // namespace

std::span<const TControlDescription> Controls() { return ControlTable; }

TRect PlaceIn(const TControlDescription& control, int clientWidth, int clientHeight) {
    const TWindowDescription& window = WindowDescription();
    // A client area smaller than the first size counts as having no room to share, so the controls
    // keep their first places instead of moving over each other.
    const int wider = std::max(clientWidth - window.clientWidth, 0);
    const int taller = std::max(clientHeight - window.clientHeight, 0);
    // Each edge moves by its share, rounded down alike, so that two edges with the same share
    // stay together.
    const auto moved = [](int edge, int room, int share) { return edge + room * share / 100; };
    const TRect& at = control.place;
    const TAnchors& anchors = control.anchors;
    const int left = moved(at.left, wider, anchors.left);
    const int top = moved(at.top, taller, anchors.top);
    // The size is the distance between the moved edges, not a share of its own, so rounding cannot
    // open a gap. In a client area 788 wide (100 gained) the files' list runs from 18 to 345 + 35
    // = 380, and the results' from 362 + 35 = 397 to 672 + 100 = 772.
    return {left, top, moved(at.left + at.width, wider, anchors.right) - left,
            moved(at.top + at.height, taller, anchors.bottom) - top};
}

// The index is not checked: TControl::Count is no control and must not be passed.
const TControlDescription& ControlDescription(TControl control) {
    return ControlTable[std::size_t(control)];
}

// The role is compared too, so the logo's command gives nullptr although a control has it.
const TControlDescription* ButtonFor(TCommand command) {
    for (const TControlDescription& control : ControlTable) {
        if (control.role == TRole::Button && control.command == command) return &control;
    }
    return nullptr;
}

std::string CaptionOf(const TControlDescription& control) { return Text(control.text); }

const char* ButtonKeyOf(const TControlDescription& control) {
    if (control.role != TRole::Button) return nullptr;
    // The Quit button does what the window's own close does, whose key is Ctrl+Q.
    return KeyOf(control.command == TCommand::Quit ? TCommand::Close : control.command);
}

// The key is added only where ButtonKeyOf finds one: Calculate's tip names F5, while Clear, which
// has no key, and the logo, which is no button, show the plain tip.
std::string ToolTipOf(const TControlDescription& control) {
    if (control.toolTip == T::None) return {};
    const std::string tip = Text(control.toolTip);
    const char* key = ButtonKeyOf(control);
    return key ? Text(T::WithKey, {tip, key}) : tip;
}

std::string AccessibleNameOf(const TControlDescription& control) {
    return control.accessibleName != T::None ? Text(control.accessibleName) : Text(control.text);
}

// Without a description of its own a control is described by its tooltip, key included; with
// neither, the result is empty.
std::string AccessibleDescriptionOf(const TControlDescription& control) {
    if (control.accessibleDescription != T::None) return Text(control.accessibleDescription);
    return ToolTipOf(control);
}

std::span<const TPanelDescription> StatusPanels() { return PanelTable; }

std::span<const TKeyBinding> Keys() { return KeyTable; }

// A Lists binding counts only when a list is asked about: SelectAll gives Ctrl+A for either list
// but nullptr for the default scope. A Window binding fits each scope.
const char* KeyOf(TCommand command, TKeyScope scope) {
    for (const TKeyBinding& key : KeyTable) {
        if (key.command == command &&
            (key.scope == scope || key.scope == TKeyScope::Window ||
             (key.scope == TKeyScope::Lists && scope != TKeyScope::Window))) {
            return key.key;
        }
    }
    return nullptr;
}

TCommand CommandForKey(const std::string& key, TKeyScope focus) {
    // A key bound to the focused list wins over the same key bound to the whole window.
    const TKeyBinding* found = nullptr;
    for (const TKeyBinding& binding : KeyTable) {
        if (key != binding.key || !InScope(binding.scope, focus)) continue;
        // A Window binding gives way to a later match, a list's binding does not, so the list's
        // wins whichever of the two comes first in the table. The spelling must match the table's
        // exactly.
        if (!found || found->scope == TKeyScope::Window) found = &binding;
    }
    return found ? found->command : TCommand::Count;
}

std::span<const TMenuRow> MenuOf(TControl list) {
    // Built at the first call and kept until the program ends, so the spans handed out stay valid.
    static const TFileListMenu fileListMenu;
    if (list == NeedCheckFileList) return fileListMenu.rows;
    if (list == FileResultList) return ResultListMenu;
    return {};
}

// Looks at the direct neighbours only. ListNewFiles, at place 2 between two rows without a mark,
// is a yes-or-no of its own; an algorithm's row in the main menu always borders another one or the
// submenu's row. Places outside the menu count as not checkable, so the last row needs no special
// case.
bool InChoice(std::span<const TMenuRow> menu, std::size_t row) {
    const auto checkable = [&](std::size_t at) { return at < menu.size() && menu[at].checkable; };
    return checkable(row) && ((row > 0 && checkable(row - 1)) || checkable(row + 1));
}

std::string MenuTextOf(const TMenuRow& row) {
    if (const std::optional<TAlgorithm> algorithm = AlgorithmOfCommand(row.command))
        return Text(row.text, {FactsOf(*algorithm).name});
    return Text(row.text);
}

// The scope matters for Ctrl+C: CopyPath has it in the file list and CopyDigest in the result
// list, and each gives nullptr in the other. A control other than the file list is treated as the
// result list.
const char* MenuKeyOf(TControl list, TCommand command) {
    return KeyOf(command, list == NeedCheckFileList ? TKeyScope::FileList : TKeyScope::ResultList);
}

// Plain leaves the switch and gets the same black as a value outside the enum. That black is only
// a filler, so a caller has to test for Plain itself to keep the list's own colour.
TColour ToneColour(TRowTone tone) {
    switch (tone) {
        case TRowTone::Plain: break;
        case TRowTone::Matched: return {0x1A, 0x7F, 0x37};
        case TRowTone::Mismatched: return {0xC6, 0x28, 0x28};
        case TRowTone::Unreadable: return {0xC2, 0x5E, 0x00};
        case TRowTone::NotDone: return {0x80, 0x80, 0x80};
        case TRowTone::Awaiting: return {0x1F, 0x5F, 0xBF};
        case TRowTone::New: return {0x8E, 0x24, 0xAA};
        case TRowTone::Moved: return {0x00, 0x79, 0x6B};
    }
    return {0, 0, 0};
}

const TWindowDescription& WindowDescription() {
    static const TWindowDescription window;
    return window;
}

std::vector<TPicturePiece> BackgroundPieces(int clientWidth, int clientHeight) {
    const TWindowDescription& window = WindowDescription();
    // Along one direction: what comes before the stretch line, the line over the room gained,
    // and what comes after it, moved by that room; as {from, length, to, length drawn}.
    const auto spans = [](int length, int stretch, int room) {
        // The three source parts cover the length without gap or overlap, provided the stretch
        // line lies inside it. For the width 694, column 650 and 100 gained: 0 to 650 stays, the
        // one column at 650 is drawn 101 wide, and the 43 columns from 651 on move to 751. With no
        // room gained each part is drawn in its own place and size.
        return std::array<std::array<int, 4>, 3>{
            {{0, stretch, 0, stretch},
             {stretch, 1, stretch, 1 + room},
             {stretch + 1, length - stretch - 1, stretch + 1 + room, length - stretch - 1}}};
    };
    const auto across = spans(window.backgroundWidth, window.backgroundStretchColumn,
                              std::max(clientWidth - window.clientWidth, 0));
    const auto down = spans(window.backgroundHeight, window.backgroundStretchRow,
                            std::max(clientHeight - window.clientHeight, 0));
    std::vector<TPicturePiece> pieces;
    // Three parts down by three across make nine pieces, row by row. The corners keep their size,
    // the pieces on one stretch line grow in one direction, and the middle one, a single pixel,
    // grows in both.
    for (const auto& row : down) {
        for (const auto& column : across) {
            pieces.push_back(
                {{column[0], row[0], column[1], row[1]}, {column[2], row[2], column[3], row[3]}});
        }
    }
    return pieces;
}
