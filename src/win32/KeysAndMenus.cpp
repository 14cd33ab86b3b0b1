// The window's keys and the lists' menus, both from WindowDescription: a key gives the command it
// has where the focus is, a menu row the command it names, each only while the policy takes it.
#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <windowsx.h>

#include <string_view>

#include "Win32Text.h"

namespace {

// A key as Keys() spells it ("Ctrl+O", "F5", "Delete", "Esc"): Ctrl, and the virtual key.
bool ParseKey(std::string_view name, bool& withControl, UINT& virtualKey) {
    withControl = name.starts_with("Ctrl+");
    if (withControl) name.remove_prefix(5);
    if (name == "Delete") {
        virtualKey = VK_DELETE;
    } else if (name == "Esc") {
        virtualKey = VK_ESCAPE;
    } else if (name.size() == 1 &&
               ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        virtualKey = UINT(name[0]);
    } else if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        virtualKey = UINT(VK_F1 + std::stoi(std::string(name.substr(1))) - 1);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void TMD5FormWin32::makeKeys() {
    keys_.clear();
    for (const TKeyBinding& key : Keys()) {
        TKey parsed{false, 0, key.key};
        if (ParseKey(key.key, parsed.withControl, parsed.virtualKey)) keys_.push_back(parsed);
    }
}

bool TMD5FormWin32::translate(MSG& message) {
    if (!window_ || (message.hwnd != window_ && !::IsChild(window_, message.hwnd))) return false;
    if (message.message == WM_KEYDOWN) {
        const bool withControl = ::GetKeyState(VK_CONTROL) < 0;
        const bool otherModifier = ::GetKeyState(VK_MENU) < 0 || ::GetKeyState(VK_SHIFT) < 0;
        const TControl focused = ControlOfId(::GetDlgCtrlID(message.hwnd));
        const TKeyScope scope = focused == TControl::NeedCheckFileList ? TKeyScope::FileList
                                : focused == TControl::FileResultList  ? TKeyScope::ResultList
                                                                       : TKeyScope::Window;
        for (const TKey& key : keys_) {
            if (otherModifier || key.virtualKey != message.wParam ||
                key.withControl != withControl) {
                continue;
            }
            const TCommand command = CommandForKey(key.name, scope);
            if (command == TCommand::Count) continue;
            // A key held down gives its command once.
            if (!(message.lParam & (1 << 30))) forward(command);
            return true;
        }
        // Enter presses the focused button, as Space does; not left to the dialog manager,
        // which would rather look for a default button.
        if (message.wParam == VK_RETURN && focused != TControl::Count &&
            ControlDescription(focused).role == TRole::Button) {
            if (::IsWindowEnabled(message.hwnd)) forward(ControlDescription(focused).command);
            return true;
        }
    }
    return ::IsDialogMessageW(window_, &message) != FALSE;
}

HMENU TMD5FormWin32::listMenu(TControl list) const { return menuOf(list, MenuOf(list)); }

HMENU TMD5FormWin32::menuOf(TControl list, std::span<const TMenuRow> rows) const {
    const HMENU menu = ::CreatePopupMenu();
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const TMenuRow& row = rows[at];
        if (!row.submenu.empty()) {
            // Destroyed with the menu that holds it.
            ::AppendMenuW(menu, MF_POPUP, UINT_PTR(menuOf(list, row.submenu)),
                          Wide(MenuTextOf(row)).c_str());
            continue;
        }
        if (row.command == TCommand::Count) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::string text = MenuTextOf(row);
        if (const char* key = MenuKeyOf(list, row.command)) text += std::string("\t") + key;
        const UINT id = UINT(CommandIdBase + int(row.command));
        ::AppendMenuW(menu, MF_STRING | (policy_.enabled(row.command) ? MF_ENABLED : MF_GRAYED),
                      UINT_PTR(id), Wide(text).c_str());
        if (row.checkable) {
            // One choice among its neighbours: a round mark, as Windows shows a choice; a
            // yes-or-no of its own keeps the tick.
            MENUITEMINFOW item{};
            item.cbSize = sizeof item;
            item.fMask = MIIM_FTYPE | MIIM_STATE;
            ::GetMenuItemInfoW(menu, id, FALSE, &item);
            if (InChoice(rows, at)) item.fType |= MFT_RADIOCHECK;
            if (policy_.view().checked[std::size_t(row.command)]) item.fState |= MFS_CHECKED;
            ::SetMenuItemInfoW(menu, id, FALSE, &item);
        }
    }
    return menu;
}

void TMD5FormWin32::contextMenu(HWND box, LPARAM at) {
    const TControl list = ControlOfId(::GetDlgCtrlID(box));
    POINT where{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (where.x == -1 && where.y == -1) {
        // From the keyboard: under the row with the focus, else the list's corner.
        RECT row{};
        const LRESULT caret = ::SendMessageW(box, LB_GETCARETINDEX, 0, 0);
        if (caret < 0 ||
            ::SendMessageW(box, LB_GETITEMRECT, WPARAM(caret), LPARAM(&row)) == LB_ERR) {
            row = {};
        }
        where = {row.left, row.bottom};
        ::ClientToScreen(box, &where);
    } else {
        // The menu is about the row under the mouse: where it is not selected already, it alone
        // is selected first, as a click would.
        POINT inList = where;
        ::ScreenToClient(box, &inList);
        const long row = rowAt(list, inList);
        if (row >= 0 && ::SendMessageW(box, LB_GETSEL, WPARAM(row), 0) <= 0) {
            ::SendMessageW(box, LB_SETSEL, FALSE, -1);
            ::SendMessageW(box, LB_SETSEL, TRUE, LPARAM(row));
            ::SendMessageW(box, LB_SETANCHORINDEX, WPARAM(row), 0);
            ::SendMessageW(box, LB_SETCARETINDEX, WPARAM(row), FALSE);
            listSelectionChanged(list);
        }
    }
    const HMENU menu = listMenu(list);
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, where.x, where.y, 0,
                     window_, nullptr);
    ::DestroyMenu(menu);
}
