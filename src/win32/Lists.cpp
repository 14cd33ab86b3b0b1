// The two lists side by side: their rows drawn from the policy, long paths fitted, the two
// scrolled together, their selections read from the user and set from the policy's view, and the
// tooltip of the row under the mouse.
#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <commctrl.h>

#include <algorithm>

#include "PathElision.h"
#include "Win32Text.h"

namespace {

COLORREF ColourOf(TRowTone tone) {
    if (tone == TRowTone::Plain) return ::GetSysColor(COLOR_WINDOWTEXT);
    const TColour colour = ToneColour(tone);
    return RGB(colour.red, colour.green, colour.blue);
}

}  // namespace

// ---- rows

TDrawnRow TMD5FormWin32::drawnRow(TList list, std::size_t index) const {
    const TRow row = policy_.row(list, index);
    return {Wide(row.text), ColourOf(row.tone), Wide(row.toolTip)};
}

std::wstring TMD5FormWin32::fittedRowText(TList list, std::size_t index) const {
    std::wstring text = drawnRow(list, index).text;
    if (list != TList::Files) return text;
    const HWND box = control(ListControl(list));
    RECT client;
    ::GetClientRect(box, &client);
    const HDC dc = ::GetDC(box);
    const HGDIOBJ old = ::SelectObject(dc, font_);
    text = ElideMiddle(dc, text, client.right - scaled(4));
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);
    return text;
}

void TMD5FormWin32::drawRow(const DRAWITEMSTRUCT& item) {
    const TControl which = ControlOfId(int(item.CtlID));
    const TList list = ListOfControl(which);
    const bool selected = item.itemState & ODS_SELECTED;
    ::FillRect(item.hDC, &item.rcItem,
               ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (int(item.itemID) >= 0 && std::size_t(item.itemID) < policy_.rowCount(list)) {
        TDrawnRow row = drawnRow(list, item.itemID);
        for (const auto& [mark, standIn] : markStandIns_) {
            std::replace(row.text.begin(), row.text.end(), mark, standIn);
        }
        const HGDIOBJ oldFont = ::SelectObject(item.hDC, font_);
        ::SetBkMode(item.hDC, TRANSPARENT);
        ::SetTextColor(item.hDC, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : row.colour);
        RECT text = item.rcItem;
        text.left += scaled(2);
        text.right -= scaled(2);
        // A path keeps its head and its file name and loses the middle; a result loses its end.
        if (list == TList::Files)
            row.text = ElideMiddle(item.hDC, row.text, text.right - text.left);
        ::DrawTextW(item.hDC, row.text.c_str(), int(row.text.size()), &text,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        ::SelectObject(item.hDC, oldFont);
    }
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(item.hDC, &item.rcItem);
}

void TMD5FormWin32::rowsChanged(TList list, const TRowsChange& change) {
    const HWND box = control(ListControl(list));
    if (change.kind == TRowsChange::Changed) {
        ::InvalidateRect(box, nullptr, TRUE);
        for (std::size_t row = change.first; row <= change.last && row < change.first + 100;
             ++row) {
            ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, box, OBJID_CLIENT, LONG(row + 1));
        }
        return;
    }
    // The list's count follows the change (the policy's own may already be further on, with
    // more changes to come); where it was scrolled to stays. The list box keeps its rows'
    // selection by their places, which no longer name the same files: it gets the view's again.
    const LRESULT top = ::SendMessageW(box, LB_GETTOPINDEX, 0, 0);
    std::size_t count = change.count;
    if (change.kind == TRowsChange::Removed) {
        const auto before = std::size_t(::SendMessageW(box, LB_GETCOUNT, 0, 0));
        const std::size_t removed = change.last - change.first + 1;
        count = before > removed ? before - removed : 0;
    }
    ::SendMessageW(box, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(box, LB_SETCOUNT, count, 0);
    if (change.kind != TRowsChange::Reset && top > 0) {
        ::SendMessageW(box, LB_SETTOPINDEX, WPARAM(top), 0);
    }
    applySelection(list, list == TList::Files ? shown_.selectedFiles : shown_.selectedResults,
                   true);
    ::SendMessageW(box, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(box, nullptr, TRUE);
    ::NotifyWinEvent(EVENT_OBJECT_REORDER, box, OBJID_CLIENT, CHILDID_SELF);
}

// ---- selections

TSelection TMD5FormWin32::selectionOf(TControl list) const {
    const HWND box = control(list);
    const LRESULT count = ::SendMessageW(box, LB_GETSELCOUNT, 0, 0);
    std::vector<int> rows(count > 0 ? std::size_t(count) : 0);
    if (!rows.empty()) {
        ::SendMessageW(box, LB_GETSELITEMS, WPARAM(rows.size()), LPARAM(rows.data()));
    }
    std::vector<TRowRange> ranges;
    for (const int row : rows) {
        if (!ranges.empty() && ranges.back().last + 1 == std::size_t(row)) {
            ranges.back().last = std::size_t(row);
        } else {
            ranges.push_back({std::size_t(row), std::size_t(row)});
        }
    }
    const LRESULT caret = ::SendMessageW(box, LB_GETCARETINDEX, 0, 0);
    return TSelection::Normalised(std::move(ranges), long(caret),
                                  std::size_t(::SendMessageW(box, LB_GETCOUNT, 0, 0)));
}

void TMD5FormWin32::listSelectionChanged(TControl list) {
    const TSelection selection = selectionOf(list);
    listSelection_[std::size_t(ListOfControl(list))] = selection;
    if (ending_) return;
    if (list == TControl::NeedCheckFileList) {
        policy_.NeedCheckFileListClick(selection);
    } else {
        policy_.FileResultListClick(selection);
    }
}

void TMD5FormWin32::applySelection(TList list, const TSelection& selection, bool force) {
    std::optional<TSelection>& known = listSelection_[std::size_t(list)];
    if (!force && known && *known == selection) return;
    known = selection;
    const HWND box = control(ListControl(list));
    const auto rows = std::size_t(::SendMessageW(box, LB_GETCOUNT, 0, 0));
    ::SendMessageW(box, LB_SETSEL, FALSE, -1);
    for (const TRowRange& range : selection.ranges) {
        if (range.first >= rows) break;
        const std::size_t last = std::min(range.last, rows - 1);
        if (range.first == last) {
            ::SendMessageW(box, LB_SETSEL, TRUE, LPARAM(range.first));
        } else {
            ::SendMessageW(box, LB_SELITEMRANGEEX, WPARAM(range.first), LPARAM(last));
        }
    }
    if (selection.current >= 0 && std::size_t(selection.current) < rows) {
        // The row with the focus comes into sight; a Shift+click extends from it.
        ::SendMessageW(box, LB_SETANCHORINDEX, WPARAM(selection.current), 0);
        ::SendMessageW(box, LB_SETCARETINDEX, WPARAM(selection.current), FALSE);
    }
    ::NotifyWinEvent(EVENT_OBJECT_SELECTIONWITHIN, box, OBJID_CLIENT, CHILDID_SELF);
}

// ---- scrolling together, and the row under the mouse

long TMD5FormWin32::rowAt(TControl list, POINT client) const {
    const HWND box = control(list);
    RECT inside;
    ::GetClientRect(box, &inside);
    if (!::PtInRect(&inside, client)) return -1;
    const LRESULT height = ::SendMessageW(box, LB_GETITEMHEIGHT, 0, 0);
    if (height <= 0) return -1;
    const LRESULT row = ::SendMessageW(box, LB_GETTOPINDEX, 0, 0) + client.y / height;
    return row < ::SendMessageW(box, LB_GETCOUNT, 0, 0) ? long(row) : -1;
}

void TMD5FormWin32::listMessage(HWND list, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_TIMER:
        case WM_SIZE:
        case LB_SETCARETINDEX:
        case LB_SETTOPINDEX:
        case LB_SETCOUNT:
        case LB_SETSEL:
        case LB_SELITEMRANGEEX: followScroll(list); break;
    }
}

void TMD5FormWin32::followScroll(HWND scrolled) {
    // The two lists show the same rows side by side: whichever moves, the other follows.
    if (following_ || !window_) return;
    const bool files = scrolled == control(TControl::NeedCheckFileList);
    const HWND other = control(files ? TControl::FileResultList : TControl::NeedCheckFileList);
    const LRESULT top = ::SendMessageW(scrolled, LB_GETTOPINDEX, 0, 0);
    if (top < 0 || ::SendMessageW(other, LB_GETTOPINDEX, 0, 0) == top) return;
    following_ = true;
    ::SendMessageW(other, LB_SETTOPINDEX, WPARAM(top), 0);
    following_ = false;
}

void TMD5FormWin32::updateListTip(HWND list, POINT at) {
    const TControl which = ControlOfId(::GetDlgCtrlID(list));
    const long row = rowAt(which, at);
    long& shown = tipRow_[std::size_t(ListOfControl(which))];
    if (row == shown) return;
    shown = row;
    // A new row under the mouse: the tip says what that row says, from the next hover on.
    ::SendMessageW(toolTip_, TTM_POP, 0, 0);
}
