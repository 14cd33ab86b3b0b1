// What a screen reader hears. Every control of the window answers WM_GETOBJECT with an accessible
// object of the window's own: an owner-data list box has no row text to give the system's, and
// the system's objects know nothing of the catalogue's names. The lists' parts are their rows
// (name: the row's text), the status bar's its three panels (name: the panel's, value: its
// text); a bar has its name and its value, a button its caption, its key and what it does.
#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "FormMessages.h"
#include "Win32Text.h"

namespace {

long RoleOf(TRole role) {
    switch (role) {
        case TRole::Picture: return ROLE_SYSTEM_GRAPHIC;
        case TRole::Link: return ROLE_SYSTEM_LINK;
        case TRole::Label: return ROLE_SYSTEM_STATICTEXT;
        case TRole::List: return ROLE_SYSTEM_LIST;
        case TRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
        case TRole::Button: return ROLE_SYSTEM_PUSHBUTTON;
        case TRole::StatusBar: return ROLE_SYSTEM_STATUSBAR;
    }
    return ROLE_SYSTEM_CLIENT;
}

HRESULT Answer(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = text.empty() ? nullptr : ::SysAllocStringLen(text.data(), UINT(text.size()));
    return *out ? S_OK : S_FALSE;
}

// The parts a list has selected, one after another, as a screen reader asks for them.
class TPartsEnumeration final : public IEnumVARIANT {
public:
    explicit TPartsEnumeration(std::vector<long> parts, std::size_t next = 0)
        : parts_(std::move(parts)), next_(next) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (id != __uuidof(IUnknown) && id != __uuidof(IEnumVARIANT)) return E_NOINTERFACE;
        *object = static_cast<IEnumVARIANT*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
        ULONG given = 0;
        for (; given < count && next_ < parts_.size(); ++given, ++next_) {
            out[given].vt = VT_I4;
            out[given].lVal = parts_[next_];
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        next_ = std::min(parts_.size(), next_ + count);
        return next_ < parts_.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
        if (!copy) return E_POINTER;
        *copy = new TPartsEnumeration(parts_, next_);
        return S_OK;
    }

private:
    std::atomic<ULONG> references_{1};
    std::vector<long> parts_;
    std::size_t next_;
};

// One control's accessible object. It holds the control's handle only and finds the form through
// it at every call, so that a screen reader that keeps it past the window's end gets an error,
// never a dangling form.
class TControlAccessible final : public IAccessible, public IOleWindow {
public:
    TControlAccessible(HWND window, TControl control, IAccessible* system)
        : window_(window), control_(control), system_(system) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
        } else if (id == __uuidof(IOleWindow)) {
            *object = static_cast<IOleWindow*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: screen readers call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IOleWindow: the window a screen reader finds the object by.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (!window) return E_POINTER;
        *window = window_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!form()) return RPC_E_DISCONNECTED;
        return system_ ? system_->get_accParent(parent) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        const TMD5FormWin32* owner = form();
        if (!owner) return RPC_E_DISCONNECTED;
        *count = owner->accessibleParts(control_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        long part = 0;
        if (const HRESULT result = partOf(child, part); FAILED(result)) return result;
        // Rows and panels are simple parts, with no object of their own.
        return part == 0 ? E_INVALIDARG : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return fact(child, name, &TMD5FormWin32::TAccessibleFacts::name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return fact(child, value, &TMD5FormWin32::TAccessibleFacts::value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return fact(child, description, &TMD5FormWin32::TAccessibleFacts::description);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return fact(child, keys, &TMD5FormWin32::TAccessibleFacts::keyboardShortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return fact(child, role, &TMD5FormWin32::TAccessibleFacts::role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return fact(child, state, &TMD5FormWin32::TAccessibleFacts::state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        if (!help) return E_POINTER;
        *help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        ::VariantInit(focus);
        const TMD5FormWin32* owner = form();
        if (!owner) return RPC_E_DISCONNECTED;
        const long part = owner->accessibleFocusedPart(control_);
        if (part < 0) return S_FALSE;
        focus->vt = VT_I4;
        focus->lVal = part;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        ::VariantInit(selection);
        TMD5FormWin32* owner = form();
        if (!owner) return RPC_E_DISCONNECTED;
        const TWindowView& view = owner->policy().view();
        std::vector<long> parts;
        if (control_ == TControl::NeedCheckFileList || control_ == TControl::FileResultList) {
            const TSelection& selected =
                control_ == TControl::NeedCheckFileList ? view.selectedFiles : view.selectedResults;
            for (const std::size_t row : selected.rows()) parts.push_back(long(row + 1));
        }
        if (parts.empty()) return S_FALSE;
        if (parts.size() == 1) {
            selection->vt = VT_I4;
            selection->lVal = parts.front();
            return S_OK;
        }
        selection->vt = VT_UNKNOWN;
        selection->punkVal = new TPartsEnumeration(std::move(parts));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        long part = 0;
        if (const HRESULT result = partOf(child, part); FAILED(result)) return result;
        return part == 0 && system_ ? system_->get_accDefaultAction(child, action) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        long part = 0;
        if (const HRESULT result = partOf(child, part); FAILED(result)) return result;
        return part == 0 && system_ ? system_->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        long part = 0;
        if (const HRESULT result = partOf(child, part); FAILED(result)) return result;
        RECT place{};
        if (part == 0) {
            ::GetWindowRect(window_, &place);
        } else if (!form()->accessiblePlace(control_, part, place)) {
            return S_FALSE;
        }
        *left = place.left;
        *top = place.top;
        *width = place.right - place.left;
        *height = place.bottom - place.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        ::VariantInit(end);
        long part = 0;
        if (const HRESULT result = partOf(start, part); FAILED(result)) return result;
        const long parts = form()->accessibleParts(control_);
        long to = 0;
        if (part == 0) {
            if (direction == NAVDIR_FIRSTCHILD) {
                to = parts > 0 ? 1 : 0;
            } else if (direction == NAVDIR_LASTCHILD) {
                to = parts;
            } else {
                // Among the window's controls: the system's object knows its siblings.
                return system_ ? system_->accNavigate(direction, start, end) : S_FALSE;
            }
        } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) {
            to = part < parts ? part + 1 : 0;
        } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) {
            to = part - 1;
        }
        if (to <= 0) return S_FALSE;
        end->vt = VT_I4;
        end->lVal = to;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        if (!hit) return E_POINTER;
        ::VariantInit(hit);
        const TMD5FormWin32* owner = form();
        if (!owner) return RPC_E_DISCONNECTED;
        RECT place;
        ::GetWindowRect(window_, &place);
        if (!::PtInRect(&place, POINT{x, y})) return S_FALSE;
        hit->vt = VT_I4;
        hit->lVal = owner->accessiblePartAt(control_, POINT{x, y});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        long part = 0;
        if (const HRESULT result = partOf(child, part); FAILED(result)) return result;
        const TRole role = ControlDescription(control_).role;
        if (part != 0 || (role != TRole::Button && role != TRole::Link)) {
            return DISP_E_MEMBERNOTFOUND;
        }
        form()->accessibleAction(control_, part);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~TControlAccessible() {
        if (system_) system_->Release();
    }

    TMD5FormWin32* form() const {
        if (!::IsWindow(window_) || ::GetDlgCtrlID(window_) != ControlId(control_)) {
            return nullptr;
        }
        return reinterpret_cast<TMD5FormWin32*>(
            ::GetWindowLongPtrW(::GetParent(window_), GWLP_USERDATA));
    }

    // The part a VARIANT names: 0 for the control itself.
    HRESULT partOf(const VARIANT& child, long& part) const {
        const TMD5FormWin32* owner = form();
        if (!owner) return RPC_E_DISCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        part = child.lVal;
        return part >= 0 && part <= owner->accessibleParts(control_) ? S_OK : E_INVALIDARG;
    }

    HRESULT fact(const VARIANT& child, BSTR* out,
                 std::wstring TMD5FormWin32::TAccessibleFacts::*which) {
        if (!out) return E_POINTER;
        *out = nullptr;
        long part = 0;
        if (const HRESULT result = partOf(child, part); FAILED(result)) return result;
        return Answer(form()->accessibleFacts(control_, part).*which, out);
    }
    HRESULT fact(const VARIANT& child, VARIANT* out, long TMD5FormWin32::TAccessibleFacts::*which) {
        if (!out) return E_POINTER;
        ::VariantInit(out);
        long part = 0;
        if (const HRESULT result = partOf(child, part); FAILED(result)) return result;
        out->vt = VT_I4;
        out->lVal = form()->accessibleFacts(control_, part).*which;
        return S_OK;
    }

    std::atomic<ULONG> references_{1};
    HWND window_;
    TControl control_;
    IAccessible* system_;  // the system's object for the control, for what it knows better
};

std::wstring PanelText(HWND status, int panel) {
    const LRESULT length = ::SendMessageW(status, SB_GETTEXTLENGTHW, WPARAM(panel), 0);
    std::wstring text(LOWORD(length) + 1, L'\0');
    ::SendMessageW(status, SB_GETTEXTW, WPARAM(panel), LPARAM(text.data()));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

}  // namespace

LRESULT AnswerAccessibleObject(TMD5FormWin32& form, TControl control, WPARAM w, LPARAM l) {
    if (LONG(DWORD(l)) != LONG(OBJID_CLIENT) || control == TControl::Count) return 0;
    const HWND window = form.control(control);
    IAccessible* system = nullptr;
    if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&system)))) {
        system = nullptr;
    }
    auto* object = new TControlAccessible(window, control, system);
    const LRESULT answer =
        ::LresultFromObject(__uuidof(IAccessible), w, static_cast<IAccessible*>(object));
    object->Release();
    return answer > 0 ? answer : 0;
}

// ---- the facts, from WindowDescription and what the window shows

long TMD5FormWin32::accessibleParts(TControl which) const {
    switch (ControlDescription(which).role) {
        case TRole::List: return long(policy_.rowCount(ListOfControl(which)));
        case TRole::StatusBar: return long(StatusPanels().size());
        default: return 0;
    }
}

TMD5FormWin32::TAccessibleFacts TMD5FormWin32::accessibleFacts(TControl which, long part) const {
    const TControlDescription& described = ControlDescription(which);
    const HWND made = control(which);
    TAccessibleFacts facts;
    if (part > 0 && described.role == TRole::List) {
        const std::size_t row = std::size_t(part - 1);
        const TDrawnRow drawn = drawnRow(ListOfControl(which), row);
        facts.name = drawn.text;
        if (drawn.toolTip != drawn.text) facts.description = drawn.toolTip;
        facts.role = ROLE_SYSTEM_LISTITEM;
        facts.state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (::SendMessageW(made, LB_GETSEL, WPARAM(row), 0) > 0) {
            facts.state |= STATE_SYSTEM_SELECTED;
        }
        if (::GetFocus() == made && ::SendMessageW(made, LB_GETCARETINDEX, 0, 0) == LRESULT(row)) {
            facts.state |= STATE_SYSTEM_FOCUSED;
        }
        RECT place, client;
        ::GetClientRect(made, &client);
        if (::SendMessageW(made, LB_GETITEMRECT, WPARAM(row), LPARAM(&place)) == LB_ERR ||
            place.top >= client.bottom || place.bottom <= client.top) {
            facts.state |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
        }
        return facts;
    }
    if (part > 0 && described.role == TRole::StatusBar) {
        facts.name = Wide(Text(StatusPanels()[std::size_t(part - 1)].accessibleName));
        facts.value = PanelText(made, int(part - 1));
        facts.role = ROLE_SYSTEM_STATICTEXT;
        facts.state = STATE_SYSTEM_READONLY;
        return facts;
    }
    facts.role = RoleOf(described.role);
    facts.name = Wide(AccessibleNameOf(described));
    facts.description = Wide(AccessibleDescriptionOf(described));
    switch (described.role) {
        case TRole::Button: {
            // What the button says now (the Calculate button reads Stop during a run) and does.
            wchar_t caption[128] = L"";
            ::GetWindowTextW(made, caption, int(std::size(caption)));
            facts.name = caption;
            if (described.control == TControl::CalculateBtn) {
                facts.description = Wide(shown_.calculateToolTip);
            }
            if (const char* key = ButtonKeyOf(described)) facts.keyboardShortcut = Wide(key);
            break;
        }
        case TRole::ProgressBar: {
            const bool current = described.control == TControl::CurrentProgressBar;
            const int position = current ? shown_.currentBar : shown_.allBar;
            const int maximum = current ? shown_.currentBarMaximum : shown_.allBarMaximum;
            const int percent = maximum > 0 ? int(std::int64_t(position) * 100 / maximum) : 0;
            facts.value = std::to_wstring(percent) + L"%";
            facts.state = STATE_SYSTEM_READONLY;
            break;
        }
        case TRole::List:
            facts.state = STATE_SYSTEM_MULTISELECTABLE | STATE_SYSTEM_EXTSELECTABLE;
            break;
        case TRole::Link: facts.state = STATE_SYSTEM_LINKED; break;
        case TRole::Label:
        case TRole::StatusBar:
        case TRole::Picture: facts.state = STATE_SYSTEM_READONLY; break;
    }
    if (made) {
        if (!::IsWindowEnabled(made)) facts.state |= STATE_SYSTEM_UNAVAILABLE;
        if (!::IsWindowVisible(made)) facts.state |= STATE_SYSTEM_INVISIBLE;
        if (::GetWindowLongPtrW(made, GWL_STYLE) & WS_TABSTOP) {
            facts.state |= STATE_SYSTEM_FOCUSABLE;
        }
        if (::GetFocus() == made) facts.state |= STATE_SYSTEM_FOCUSED;
    }
    return facts;
}

bool TMD5FormWin32::accessiblePlace(TControl which, long part, RECT& screen) const {
    const HWND made = control(which);
    const TRole role = ControlDescription(which).role;
    bool found = false;
    if (role == TRole::List) {
        found = ::SendMessageW(made, LB_GETITEMRECT, WPARAM(part - 1), LPARAM(&screen)) != LB_ERR;
    } else if (role == TRole::StatusBar) {
        found = ::SendMessageW(made, SB_GETRECT, WPARAM(part - 1), LPARAM(&screen)) != FALSE;
    }
    if (found) ::MapWindowPoints(made, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    return found;
}

long TMD5FormWin32::accessiblePartAt(TControl which, POINT screen) const {
    const HWND made = control(which);
    POINT inside = screen;
    ::ScreenToClient(made, &inside);
    const TRole role = ControlDescription(which).role;
    if (role == TRole::List) return rowAt(which, inside) + 1;
    if (role == TRole::StatusBar) {
        for (long panel = 0; panel < long(StatusPanels().size()); ++panel) {
            RECT place;
            if (::SendMessageW(made, SB_GETRECT, WPARAM(panel), LPARAM(&place)) &&
                ::PtInRect(&place, inside)) {
                return panel + 1;
            }
        }
    }
    return 0;
}

long TMD5FormWin32::accessibleFocusedPart(TControl which) const {
    const HWND made = control(which);
    if (::GetFocus() != made) return -1;
    if (ControlDescription(which).role != TRole::List) return 0;
    const LRESULT caret = ::SendMessageW(made, LB_GETCARETINDEX, 0, 0);
    return caret >= 0 && caret < ::SendMessageW(made, LB_GETCOUNT, 0, 0) ? long(caret + 1) : 0;
}

void TMD5FormWin32::accessibleAction(TControl which, long part) {
    if (part == 0) forward(ControlDescription(which).command);
}
