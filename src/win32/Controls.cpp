// The controls, made from WindowDescription: each in its place at the window's DPI, with its
// caption, its tooltip and the font; the status bar's panels; the verdict marks the font lacks.
#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "FormMessages.h"
#include "Win32Text.h"

namespace {

const wchar_t* ClassOf(TRole role) {
    switch (role) {
        case TRole::Link:
        case TRole::Label: return WC_STATICW;
        case TRole::List: return WC_LISTBOXW;
        case TRole::ProgressBar: return PROGRESS_CLASSW;
        case TRole::Button: return WC_BUTTONW;
        case TRole::StatusBar: return STATUSCLASSNAMEW;
        case TRole::Picture: break;  // the window draws it behind everything
    }
    return nullptr;
}

DWORD StyleOf(TRole role) {
    switch (role) {
        case TRole::Link: return SS_OWNERDRAW | SS_NOTIFY;
        case TRole::Label: return SS_LEFT | SS_NOPREFIX;
        case TRole::List:
            // No data of its own (the policy has the rows), several rows selected with Shift and
            // Ctrl, every row as high as the other list's.
            return WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NODATA | LBS_OWNERDRAWFIXED |
                   LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL;
        case TRole::ProgressBar: return PBS_SMOOTH;
        case TRole::Button: return WS_TABSTOP | BS_PUSHBUTTON;
        case TRole::StatusBar: return CCS_NOPARENTALIGN | CCS_NORESIZE;
        case TRole::Picture: break;
    }
    return 0;
}

int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool HasFontFamily(const std::wstring& family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    family.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    const HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, FoundFont, LPARAM(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

// Whether the font (with the fonts the system links to it) has a glyph for the character: drawn
// beside a code point no font has (U+0378), an absent one looks the same, the box.
bool HasGlyph(HFONT font, wchar_t character) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = 48;
    format.bmiHeader.biHeight = -48;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    const HBITMAP bitmap =
        ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap) return true;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = ::SelectObject(dc, font);
    const std::size_t bytes = 48 * 48 * 4;
    const auto draw = [&](wchar_t drawn) {
        std::memset(pixels, 0xFF, bytes);
        ::GdiFlush();
        ::TextOutW(dc, 4, 4, &drawn, 1);
        ::GdiFlush();
        return std::vector<BYTE>(static_cast<BYTE*>(pixels), static_cast<BYTE*>(pixels) + bytes);
    };
    const bool has = draw(character) != draw(L'\x0378');
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBitmap);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    return has;
}

}  // namespace

void TMD5FormWin32::createControls() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // Made in tab order, since the keyboard goes from control to control in the order they were
    // made; the controls without a tab stop after them.
    std::vector<const TControlDescription*> order;
    for (const TControlDescription& described : Controls()) order.push_back(&described);
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        const auto key = [](const TControlDescription* described) {
            return described->tabOrder > 0 ? described->tabOrder : 1 << 20;
        };
        return key(a) < key(b);
    });
    for (const TControlDescription* described : order) {
        const wchar_t* kind = ClassOf(described->role);
        if (!kind) continue;
        const HWND made = ::CreateWindowExW(
            described->role == TRole::List ? WS_EX_CLIENTEDGE : 0, kind,
            Wide(CaptionOf(*described)).c_str(), WS_CHILD | WS_VISIBLE | StyleOf(described->role),
            0, 0, 0, 0, window_, reinterpret_cast<HMENU>(INT_PTR(ControlId(described->control))),
            instance, nullptr);
        // Every control answers a screen reader through the window; the lists also scroll
        // together and show their rows' tooltips.
        ::SetWindowSubclass(made, ControlProcedure, UINT_PTR(ControlId(described->control)),
                            DWORD_PTR(this));
    }
    toolTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 window_, nullptr, instance, nullptr);
    ::SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, 800);
    addToolTips();
}

void TMD5FormWin32::addToolTips() {
    const auto addTool = [&](HWND owner, UINT_PTR id, UINT flags, const wchar_t* text) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = flags | TTF_SUBCLASS;
        tool.hwnd = owner;
        tool.uId = id;
        tool.lpszText = const_cast<wchar_t*>(text);
        ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
    };
    for (const TControlDescription& described : Controls()) {
        const HWND made = control(described.control);
        if (!made) continue;
        if (described.role == TRole::List) {
            // A row's tooltip is asked for when it shows (TTN_GETDISPINFO).
            addTool(window_, UINT_PTR(made), TTF_IDISHWND, LPSTR_TEXTCALLBACKW);
            continue;
        }
        const std::wstring tip = Wide(ToolTipOf(described));
        if (!tip.empty()) addTool(window_, UINT_PTR(made), TTF_IDISHWND, tip.c_str());
    }
    addTool(control(TControl::MD5StatusBar), FiguresTool, 0, L"");
}

void TMD5FormWin32::makeFont() {
    const TWindowDescription& window = WindowDescription();
    LOGFONTW wanted{};
    wanted.lfHeight = -scaled(window.fontPixels);
    wanted.lfWeight = FW_NORMAL;
    wanted.lfCharSet = DEFAULT_CHARSET;
    wanted.lfQuality = CLEARTYPE_QUALITY;
    // The first of the families the system has; the system's own message font where it has none.
    for (const char* family : window.fontFamilies) {
        const std::wstring name = Wide(family);
        if (!HasFontFamily(name)) continue;
        name.copy(wanted.lfFaceName, LF_FACESIZE - 1);
        break;
    }
    if (!wanted.lfFaceName[0]) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_);
        std::wmemcpy(wanted.lfFaceName, metrics.lfMessageFont.lfFaceName, LF_FACESIZE);
    }
    const HFONT font = ::CreateFontIndirectW(&wanted);
    for (HWND child = ::GetWindow(window_, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageW(child, WM_SETFONT, WPARAM(font), TRUE);
    }
    ::SendMessageW(toolTip_, WM_SETFONT, WPARAM(font), TRUE);
    if (font_) ::DeleteObject(font_);
    font_ = font;
    // The verdict marks, where the fonts lack them (Wine's Chinese fonts have no ✗), are drawn
    // as the nearest marks they have rather than as boxes.
    markStandIns_.clear();
    for (const auto& [mark, standIn] : {std::pair{L'✓', L'√'}, std::pair{L'✗', L'×'}}) {
        if (!HasGlyph(font_, mark)) markStandIns_.emplace_back(mark, standIn);
    }
}

void TMD5FormWin32::layOut() {
    for (const TControlDescription& described : Controls()) {
        const HWND made = control(described.control);
        if (!made) continue;
        const RECT at = placeOf(described);
        ::SetWindowPos(made, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        if (described.role == TRole::List) {
            ::SendMessageW(made, LB_SETITEMHEIGHT, 0, scaled(WindowDescription().rowHeight));
        }
    }
    const HWND status = control(TControl::MD5StatusBar);
    std::vector<int> edges;
    int edge = 0;
    for (const TPanelDescription& panel : StatusPanels()) {
        edge += scaled(panel.width);
        edges.push_back(panel.width > 0 ? edge : -1);
    }
    ::SendMessageW(status, SB_SETPARTS, WPARAM(edges.size()), LPARAM(edges.data()));
    ::SendMessageW(status, SB_SETTEXTW, 1, LPARAM(Wide(Text(TTextId::MakerPanel)).c_str()));
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = status;
    tool.uId = FiguresTool;
    ::SendMessageW(status, SB_GETRECT, 2, LPARAM(&tool.rect));
    ::SendMessageW(toolTip_, TTM_NEWTOOLRECTW, 0, LPARAM(&tool));
    makePicture();
}
