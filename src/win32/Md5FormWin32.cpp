/*
 * Runs the program's window: it builds the controls, paints them, turns the user's input into
 * calls on the policy and shows the view the policy gives back. Input goes from RunWindow()
 * through translate(), or through WindowProcedure() and handle(), to command(), which calls
 * policy_. The policy's results come back through showView() and rowsChanged(), which compare with
 * or read shown_, the view last displayed. Boxes and file dialogs are stored and started by a
 * posted message, so the policy's call returns before a modal window opens. A second start of the
 * program hands its paths to a window already open by WM_COPYDATA.
 */
#include "Md5FormWin32.h"

#include <commctrl.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wincodec.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "HandOver.h"
#include "ResourceIds.h"
#include "WindowsPath.h"

namespace {

constexpr UINT WakeMessage = WM_APP + 1;    // the run's last worker is done: take a frame
constexpr UINT BoxMessage = WM_APP + 2;     // boxes are waiting to be shown
constexpr UINT DialogMessage = WM_APP + 3;  // a file dialog is waiting to be shown
constexpr UINT_PTR FrameTimer = 1, FadeTimer = 2;
constexpr UINT FrameMilliseconds = 33;  // the run's progress at 30 frames a second
constexpr DWORD FadeMilliseconds = 500;
// The size the background is composed at, in 96 DPI pixels. The height is also the top of the
// status bar in StatusPlace, so the picture ends where the bar begins; the two change together.
constexpr int BackgroundWidth = 688, BackgroundHeight = 521;
constexpr int PanelEdges[] = {200, 460};  // the first two panels' right edges; the third fills
constexpr std::size_t OpenAnswerChars = 1 << 19;  // room for a few thousand chosen names
constexpr UINT_PTR FiguresTool = 1;
constexpr ULONG_PTR HandOverTag = 0x4D443543;  // "MD5C": WM_COPYDATA's dwData for a hand-over

// Plain rows have no colour here: drawnRow() asks the system for its text colour instead, so they
// follow the user's theme.
constexpr COLORREF MatchedColour = RGB(0x1A, 0x7F, 0x37);
constexpr COLORREF MismatchedColour = RGB(0xC6, 0x28, 0x28);
constexpr COLORREF UnreadableColour = RGB(0xC2, 0x5E, 0x00);
constexpr COLORREF NotDoneColour = RGB(0x80, 0x80, 0x80);

std::wstring Wide(const std::string& utf8) {
    std::wstring wide;
    WideFromUtf8(utf8, wide);
    return wide;
}

// The button ids run without a gap from IdAddButton to IdQuitButton, in the order of TButton. This
// subtraction, the loops over the buttons and the indexing of their texts all rest on that order.
constexpr TButton ButtonOf(int id) { return TButton(id - IdAddButton); }

// An id that is not the files list counts as the results list, so the caller must pass one of the
// two list ids.
TList ListOf(int id) { return id == IdFilesList ? TList::Files : TList::Results; }
int ListId(TList list) { return list == TList::Files ? IdFilesList : IdResultsList; }

// A dialog's filter string: pairs of description and patterns, each ended by a NUL, and a
// second NUL after the last.
std::wstring FilterString(const std::vector<TFileFilter>& filters) {
    // The dialog reads this as one block with NULs inside. A filter with the patterns *.md5 and
    // *.txt becomes its description, a NUL, "*.md5;*.txt" and a NUL.
    std::wstring text;
    for (const TFileFilter& filter : filters) {
        text += Wide(filter.description) + L'\0';
        std::string patterns;
        for (const std::string& pattern : filter.patterns) {
            if (!patterns.empty()) patterns += ';';
            patterns += pattern;
        }
        text += Wide(patterns) + L'\0';
    }
    // The length is given because the literal holds NULs: built from the pointer alone, the string
    // would stop at the first one and lose its pattern.
    if (text.empty()) text = std::wstring(L"所有文件 (*.*)\0*.*\0", 16);
    return text + L'\0';
}

// A key as ButtonKeys spells it ("Ctrl+O", "F5", "Delete"), for the accelerator table.
ACCEL AcceleratorOf(const TButtonKey& key) {
    // Turns the spelling into a table entry. "Ctrl+O" gives FCONTROL and 'O', as capital letters
    // and digits are their own virtual key codes; "F5" gives VK_F1 + 5 - 1, which is VK_F5.
    std::string_view name = key.key;
    BYTE flags = FVIRTKEY;
    if (name.starts_with("Ctrl+")) {
        flags |= FCONTROL;
        name.remove_prefix(5);
    }
    WORD code = 0;
    if (name == "Delete") {
        code = VK_DELETE;
    } else if (name.size() == 1) {
        // Tested before the function keys, so that a lone "F" is the letter.
        code = WORD(name[0]);
    } else if (name.size() <= 3 && name[0] == 'F') {
        code = WORD(VK_F1 + std::stoi(std::string(name.substr(1))) - 1);
    }
    // The command is offset by IdKeyCommand rather than being the button's own id: command() can
    // then tell a key from a click and send it through pressKey(), which asks whether the button
    // is enabled.
    return {flags, code, WORD(IdKeyCommand + int(key.button))};
}

// The folder dialog of Windows Vista and later; the older folder browser where it is missing.
bool ChooseFolder(HWND owner, const std::wstring& title, const std::wstring& startFolder,
                  std::wstring& chosen) {
    // Success includes the case where this thread had COM already; that too must be balanced by
    // CoUninitialize() below. A failure, such as a thread already in another mode, must not be,
    // hence the test on com at the end.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool done = false;
    IFileOpenDialog* dialog = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_PPV_ARGS(&dialog)))) {
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        // The options are added to the dialog's own. FOS_FORCEFILESYSTEM keeps the choice to items
        // with a path on disk, which SIGDN_FILESYSPATH below has to deliver.
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
        dialog->SetTitle(title.c_str());
        IShellItem* start = nullptr;
        // A start folder that is empty or can no longer be found is left out, and the dialog opens
        // where it would by itself.
        if (!startFolder.empty() && SUCCEEDED(::SHCreateItemFromParsingName(
                                        startFolder.c_str(), nullptr, IID_PPV_ARGS(&start)))) {
            dialog->SetFolder(start);
            start->Release();
        }
        IShellItem* item = nullptr;
        // Show() fails when the user cancels, so done stays false and chosen keeps what the caller
        // had in it.
        if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                // The shell allocated the path: it is copied first, then given back with
                // CoTaskMemFree().
                chosen = path;
                ::CoTaskMemFree(path);
                done = true;
            }
            item->Release();
        }
        dialog->Release();
    } else {
        // This browser gets no start folder: startFolder counts only for the newer dialog.
        BROWSEINFOW browse{};
        browse.hwndOwner = owner;
        browse.lpszTitle = title.c_str();
        browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
        if (PIDLIST_ABSOLUTE list = ::SHBrowseForFolderW(&browse)) {
            // The buffer is made for long paths and its size is passed along; the string is then
            // cut at the NUL, since everything after it is filler.
            std::wstring path(32768, L'\0');
            if (::SHGetPathFromIDListEx(list, path.data(), DWORD(path.size()), GPFIDL_DEFAULT)) {
                path.resize(std::wcslen(path.c_str()));
                chosen = path;
                done = true;
            }
            ::CoTaskMemFree(list);
        }
    }
    // Comes after the dialog's Release(): the interfaces must be gone before COM is closed for
    // this thread.
    if (SUCCEEDED(com)) ::CoUninitialize();
    return done;
}

// Whether the font (with the fonts the system links to it) has a glyph for the character: drawn
// beside a code point no font has (U+0378), an absent one looks the same, the box.
bool HasGlyph(HFONT font, wchar_t character) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = 48;
    // A negative height puts the top row first. At 32 bits a pixel the rows have no padding, so
    // the whole picture is 48 * 48 * 4 = 9216 bytes, the size compared below.
    format.bmiHeader.biHeight = -48;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    const HBITMAP bitmap =
        ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // Without a bitmap nothing can be compared; the glyph counts as present and the mark is drawn
    // as it stands.
    if (!bitmap) return true;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = ::SelectObject(dc, font);
    const std::size_t bytes = 48 * 48 * 4;
    // Each drawing starts from white, so only the glyph can differ. GDI may hold calls back in a
    // batch: GdiFlush() is needed before the pixels are touched directly, after the memset and
    // again before they are copied.
    const auto draw = [&](wchar_t drawn) {
        std::memset(pixels, 0xFF, bytes);
        ::GdiFlush();
        ::TextOutW(dc, 4, 4, &drawn, 1);
        ::GdiFlush();
        return std::vector<BYTE>(static_cast<BYTE*>(pixels), static_cast<BYTE*>(pixels) + bytes);
    };
    // The two pictures are compared byte by byte. The old objects are selected back afterwards, as
    // a bitmap still selected into a device context cannot be deleted; the font stays the
    // caller's.
    const bool has = draw(character) != draw(L'\x0378');
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBitmap);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    return has;
}

// The part before the last slash of either kind: "C:\Data\sums.md5" gives "C:\Data". A bare name
// gives an empty string, which sends runPendingDialog() to the Documents folder.
std::wstring FolderOfPath(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// A GIF from the program's resources, decoded by the system's imaging component into 32-bit
// BGRA with its transparency in the alpha channel.
bool DecodePicture(int resource, std::vector<BYTE>& bits, SIZE& size) {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(resource), RT_RCDATA);
    if (!found) return false;
    // Resource memory belongs to the module and stays as long as it is loaded, so nothing is freed
    // here and the stream below can read it in place.
    auto* data = static_cast<BYTE*>(::LockResource(::LoadResource(module, found)));
    const DWORD length = ::SizeofResource(module, found);
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool done = false;
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT width = 0, height = 0;
    // Each step needs the object of the one before, and the && chain stops at the first failure.
    // The pointers not reached stay null, which the release loop allows for.
    if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(data, length)) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                   &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA,
                                        WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&width, &height))) {
        // Four bytes a pixel with no padding between rows, so the row length passed to
        // CopyPixels() is width * 4. layOut() finds its pixels by the same rule.
        bits.resize(std::size_t(width) * height * 4);
        done = SUCCEEDED(converter->CopyPixels(nullptr, width * 4, UINT(bits.size()), bits.data()));
        size = {LONG(width), LONG(height)};
    }
    // Released from the last made to the first, and before COM is closed.
    for (IUnknown* object :
         std::initializer_list<IUnknown*>{converter, frame, decoder, stream, factory}) {
        if (object) object->Release();
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return done;
}

}  // namespace

// Left, top, width and height in 96 DPI pixels; layOut() scales them at each change of DPI. The
// logo's 18, 3 appears again as the layer's origin in layOut() and as the source of the copy in
// drawItem(): to move the logo, change all three.
const TControlPlace ControlPlaces[15] = {
    {IdLogo, 18, 3, 131, 90},
    {IdFilesLabel, 18, 104, 72, 13},
    {IdResultsLabel, 360, 104, 72, 13},
    {IdFilesList, 18, 128, 327, 315},
    {IdResultsList, 362, 128, 310, 315},
    {IdCurrentLabel, 23, 458, 60, 13},
    {IdAllLabel, 23, 489, 60, 13},
    {IdCurrentBar, 87, 455, 178, 21},
    {IdAllBar, 87, 487, 178, 21},
    {IdAddButton, 310, 455, 65, 25},
    {IdDeleteButton, 389, 455, 65, 25},
    {IdClearButton, 468, 455, 65, 25},
    {IdCalculateButton, 310, 487, 65, 25},
    {IdSaveButton, 389, 487, 65, 25},
    {IdQuitButton, 468, 487, 65, 25},
};
// The status bar's place is fixed by the window's bottom edge.
constexpr TControlPlace StatusPlace{IdStatusBar, 0, 521, 688, 19};

// The calls that open something outside the window, kept as replaceable functions. The form uses
// them through seams_, so another set can answer in place of real dialogs.
TFormSeams TMD5Form::DefaultSeams() {
    TFormSeams seams;
    seams.showBox = [](HWND owner, const TBox& box) {
        const UINT icon = box.kind == TBoxKind::Error     ? MB_ICONERROR
                          : box.kind == TBoxKind::Warning ? MB_ICONWARNING
                                                          : MB_ICONINFORMATION;
        ::MessageBoxW(owner, Wide(box.text).c_str(), Wide(box.caption).c_str(), MB_OK | icon);
    };
    // These block until the user answers, with the dialog running its own message loop; handle()
    // can therefore be entered again meanwhile.
    seams.openDialog = [](OPENFILENAMEW& dialog) { return ::GetOpenFileNameW(&dialog) != FALSE; };
    seams.saveDialog = [](OPENFILENAMEW& dialog) { return ::GetSaveFileNameW(&dialog) != FALSE; };
    seams.folderDialog = ChooseFolder;
    seams.openWebPage = [](const std::string& address) {
        ::ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };
    seams.openFolder = [](const std::string& folder) {
        ::ShellExecuteW(nullptr, L"open", Wide(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };
    // Called from WM_DESTROY. The quit message ends the loop in RunWindow(), and its 0 becomes the
    // return value there.
    seams.closed = [] { ::PostQuitMessage(0); };
    return seams;
}

TMD5Form::TMD5Form(TFormSeams seams) : seams_(std::move(seams)), policy_(*this) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                                       ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    const wchar_t* const className = seams_.windowClass.c_str();
    // A class can be registered once per process under one name; a further form with the same name
    // uses the class already there.
    if (!::GetClassInfoExW(instance, className, &windowClass)) {
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = className;
        windowClass.hIcon = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(IDI_CHECKMD5), IMAGE_ICON,
                         ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
        windowClass.hIconSm = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(IDI_CHECKMD5), IMAGE_ICON,
                         ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
        ::RegisterClassExW(&windowClass);
    }
    // A fixed frame: the layout is drawn for one size.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    ::CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, className,
                      Wide(FixedTexts().windowTitle).c_str(), style, 0, 0, 0, 0, nullptr, nullptr,
                      instance, this);
    // Known only once the window exists, and needed by everything below that calls scaled(). The
    // window is therefore created with no size and given one further down. A failing query returns
    // 0, which becomes 96.
    dpi_ = std::max<UINT>(::GetDpiForWindow(window_), 96);

    // The order matters: makeFont() sends the font to controls that must exist, and layOut()
    // places those controls and composes the pictures loaded here.
    loadPictures();
    createControls();
    makeFont();
    layOut();

    // Starts from the client area and grows it by caption and border, since the layout's measures
    // are all inside the frame.
    RECT frame{0, 0, scaled(ClientWidth), scaled(ClientHeight)};
    ::AdjustWindowRectExForDpi(&frame, style, FALSE, WS_EX_CONTROLPARENT, dpi_);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centres the window in the work area, the screen without the taskbar: with 1920 pixels of
    // width and a window of 700, it starts (1920 - 700) / 2 = 610 pixels in.
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    ::SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                   work.top + (work.bottom - work.top - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);

    // Ctrl+V and Ctrl+C belong to one list each: translate() takes them.
    std::vector<ACCEL> keys{{FVIRTKEY, VK_ESCAPE, IdStopCommand}};
    // Escape stands first with its own command; the rest come from ButtonKeys and act through
    // their buttons.
    for (const TButtonKey& key : ButtonKeys) keys.push_back(AcceleratorOf(key));
    keys_ = ::CreateAcceleratorTableW(keys.data(), int(keys.size()));
    showView(policy_.view());
}

TMD5Form::~TMD5Form() {
    // The pointer is cleared before the window is destroyed: WindowProcedure() then leaves the
    // last messages to the system, and neither handle() nor seams_.closed runs on an object being
    // destroyed. After a normal close window_ is null already and this is skipped.
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    if (keys_) ::DestroyAcceleratorTable(keys_);
    // After the window, since its controls use the font until they are gone.
    if (font_) ::DeleteObject(font_);
    if (pictureBrush_) ::DeleteObject(pictureBrush_);
    if (picture_) ::DeleteObject(picture_);
}

void TMD5Form::createControls() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const TFixedTexts& texts = FixedTexts();
    // Makes a child with no size or place, which layOut() gives it. The id travels in the menu
    // parameter, as Windows wants it for a child window.
    const auto make = [&](int id, const wchar_t* kind, const std::string& text, DWORD style,
                          DWORD extended = 0) {
        return ::CreateWindowExW(extended, kind, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                 0, 0, 0, 0, window_, reinterpret_cast<HMENU>(INT_PTR(id)),
                                 instance, nullptr);
    };
    // Made in tab order: the two lists first, then the buttons.
    make(IdLogo, WC_STATICW, "", SS_OWNERDRAW | SS_NOTIFY);
    make(IdFilesLabel, WC_STATICW, texts.filesLabel, SS_LEFT | SS_NOPREFIX);
    make(IdResultsLabel, WC_STATICW, texts.resultsLabel, SS_LEFT | SS_NOPREFIX);
    // With LBS_NODATA the list box holds a count and no rows: rowsChanged() sets the count, and
    // drawItem() fetches a row from the policy when it has to be painted. The style requires
    // LBS_OWNERDRAWFIXED.
    const DWORD listStyle = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NODATA | LBS_OWNERDRAWFIXED |
                            LBS_NOINTEGRALHEIGHT;
    for (const int id : {IdFilesList, IdResultsList}) {
        // The subclass gets this form as its data, so that ListProcedure() can see a list's
        // scrolling and mouse moves, which the parent is not told of.
        const HWND list = make(id, WC_LISTBOXW, "", listStyle, WS_EX_CLIENTEDGE);
        ::SetWindowSubclass(list, ListProcedure, UINT_PTR(id), DWORD_PTR(this));
    }
    make(IdCurrentLabel, WC_STATICW, texts.currentProgressLabel, SS_LEFT | SS_NOPREFIX);
    make(IdAllLabel, WC_STATICW, texts.allProgressLabel, SS_LEFT | SS_NOPREFIX);
    make(IdCurrentBar, PROGRESS_CLASSW, "", PBS_SMOOTH);
    make(IdAllBar, PROGRESS_CLASSW, "", PBS_SMOOTH);
    for (int id = IdAddButton; id <= IdQuitButton; ++id) {
        make(id, WC_BUTTONW, texts.buttons[std::size_t(id - IdAddButton)],
             WS_TABSTOP | BS_PUSHBUTTON);
    }
    // Both styles keep the status bar from docking itself to the parent and choosing its own size:
    // layOut() places it like the other controls.
    const HWND status = make(IdStatusBar, STATUSCLASSNAMEW, "", CCS_NOPARENTALIGN | CCS_NORESIZE);

    toolTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 window_, nullptr, instance, nullptr);
    ::SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, 800);
    const auto addTool = [&](HWND owner, UINT_PTR id, UINT flags, const wchar_t* text) {
        // A tool is known by its window and id together, and a later change must name the same
        // pair. For a control it is the form's window and the control's handle; for the figures it
        // is the status bar and FiguresTool.
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = flags | TTF_SUBCLASS;
        tool.hwnd = flags & TTF_IDISHWND ? window_ : owner;
        tool.uId = id;
        tool.lpszText = const_cast<wchar_t*>(text);
        ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
    };
    static const std::wstring logoTip = Wide(FixedTexts().logoToolTip);
    addTool(nullptr, UINT_PTR(control(IdLogo)), TTF_IDISHWND, logoTip.c_str());
    for (const int id : {IdFilesList, IdResultsList}) {
        // A list's tip differs from row to row, so no text is given: the tooltip asks for it with
        // TTN_GETDISPINFOW, which handle() answers.
        addTool(nullptr, UINT_PTR(control(id)), TTF_IDISHWND, LPSTR_TEXTCALLBACKW);
    }
    for (int id = IdAddButton; id <= IdQuitButton; ++id) {
        addTool(nullptr, UINT_PTR(control(id)), TTF_IDISHWND,
                Wide(texts.buttonToolTips[std::size_t(id - IdAddButton)]).c_str());
    }
    // The figures are a panel, not a window, so this tool is an area of the status bar. It is
    // empty until layOut() gives it the panel's rectangle.
    addTool(status, FiguresTool, 0, L"");
}

void TMD5Form::makeFont() {
    // The system's message font at the window's DPI: Microsoft YaHei UI on Chinese Windows.
    NONCLIENTMETRICSW metrics{};
    // The system checks this size and fills in nothing when it does not recognise it.
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_);
    const HFONT font = ::CreateFontIndirectW(&metrics.lfMessageFont);
    for (HWND child = ::GetWindow(window_, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageW(child, WM_SETFONT, WPARAM(font), TRUE);
    }
    ::SendMessageW(toolTip_, WM_SETFONT, WPARAM(font), TRUE);
    // Controls use a font without owning it, so the old one is deleted only after the new one has
    // been sent to all of them.
    if (font_) ::DeleteObject(font_);
    font_ = font;
    // The verdict marks, where the fonts lack them (Wine's Chinese fonts have no ✗), are drawn
    // as the nearest marks they have rather than as boxes.
    markStandIns_.clear();
    for (const auto& [mark, standIn] : {std::pair{L'✓', L'√'}, std::pair{L'✗', L'×'}}) {
        if (!HasGlyph(font_, mark)) markStandIns_.emplace_back(mark, standIn);
    }
}

void TMD5Form::layOut() {
    const auto place = [&](const TControlPlace& at) {
        ::SetWindowPos(control(at.id), nullptr, scaled(at.left), scaled(at.top), scaled(at.width),
                       scaled(at.height), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (const TControlPlace& at : ControlPlaces) place(at);
    place(StatusPlace);
    // The lists ask for their row height with WM_MEASUREITEM just once, when they are made; after
    // a change of DPI it has to be set by hand.
    for (const int id : {IdFilesList, IdResultsList}) {
        ::SendMessageW(control(id), LB_SETITEMHEIGHT, 0, scaled(ListItemHeight));
    }
    const HWND status = control(IdStatusBar);
    // The right edges of the three panels; -1 carries the last one to the end of the bar.
    const int parts[] = {scaled(PanelEdges[0]), scaled(PanelEdges[1]), -1};
    ::SendMessageW(status, SB_SETPARTS, 3, LPARAM(parts));
    ::SendMessageW(status, SB_SETTEXTW, 1, LPARAM(Wide(FixedTexts().makerPanel).c_str()));
    // Window and id must match what createControls() registered. The rectangle is read after
    // SB_SETPARTS, which decides where the third panel lies.
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = status;
    tool.uId = FiguresTool;
    ::SendMessageW(status, SB_GETRECT, 2, LPARAM(&tool.rect));
    ::SendMessageW(toolTip_, TTM_NEWTOOLRECTW, 0, LPARAM(&tool));

    // The background with the logo on it, made once per DPI so that painting is a plain copy and
    // the labels can take their backgrounds from it as a brush.
    if (pictureBrush_) ::DeleteObject(pictureBrush_);
    if (picture_) ::DeleteObject(picture_);
    // Cleared before the early returns below, so that the painting code never meets a handle
    // already deleted.
    pictureBrush_ = nullptr;
    picture_ = nullptr;
    // Without the background no picture is made at all, not even for the logo: paintBackground()
    // and the labels then use the plain face colour.
    if (pictureBits_[0].empty()) return;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = BackgroundWidth;
    format.bmiHeader.biHeight = -BackgroundHeight;  // top row first, as the decoder gives them
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    const HBITMAP whole = ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!whole) return;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    auto* out = static_cast<BYTE*>(pixels);
    for (int y = 0; y < BackgroundHeight; ++y) {
        for (int x = 0; x < BackgroundWidth; ++x) {
            // The row's start plus the column, times four bytes. The pixel begins as the face
            // colour in blue, green, red order, to show wherever the pictures are transparent.
            BYTE* pixel = out + (std::size_t(y) * BackgroundWidth + x) * 4;
            pixel[0] = GetBValue(face), pixel[1] = GetGValue(face), pixel[2] = GetRValue(face);
            // The background goes first and the logo over it at its place in ControlPlaces. A
            // layer that has no pixel here, or was not loaded, is passed over.
            for (int layer = 0; layer < 2; ++layer) {
                const POINT origin = layer == 0 ? POINT{0, 0} : POINT{18, 3};
                const int px = x - origin.x, py = y - origin.y;
                if (px < 0 || py < 0 || px >= pictureSize_[layer].cx ||
                    py >= pictureSize_[layer].cy || pictureBits_[layer].empty()) {
                    continue;
                }
                const BYTE* in = pictureBits_[layer].data() +
                                 (std::size_t(py) * pictureSize_[layer].cx + px) * 4;
                for (int channel = 0; channel < 3; ++channel) {
                    // Mixes the layer with what lies below it by alpha. A channel of 100 over 240
                    // with alpha 51 gives (100 * 51 + 240 * 204) / 255 = 212; alpha 255 gives the
                    // layer alone, and 0 leaves what was there.
                    pixel[channel] =
                        BYTE((in[channel] * in[3] + pixel[channel] * (255 - in[3])) / 255);
                }
            }
        }
    }
    if (dpi_ == 96) {
        // picture_ takes over the bitmap itself here; in the other branch it gets a scaled copy,
        // and the original is deleted at the end.
        picture_ = whole;
    } else {
        const HDC screen = ::GetDC(nullptr);
        const HDC from = ::CreateCompatibleDC(screen), to = ::CreateCompatibleDC(screen);
        // Made compatible with the screen, not with the memory context: a fresh memory context
        // holds a monochrome bitmap, and one made to match it would lose the colours.
        picture_ =
            ::CreateCompatibleBitmap(screen, scaled(BackgroundWidth), scaled(BackgroundHeight));
        const HGDIOBJ oldFrom = ::SelectObject(from, whole), oldTo = ::SelectObject(to, picture_);
        ::SetStretchBltMode(to, HALFTONE);
        ::StretchBlt(to, 0, 0, scaled(BackgroundWidth), scaled(BackgroundHeight), from, 0, 0,
                     BackgroundWidth, BackgroundHeight, SRCCOPY);
        ::SelectObject(from, oldFrom);
        ::SelectObject(to, oldTo);
        ::DeleteDC(from);
        ::DeleteDC(to);
        ::ReleaseDC(nullptr, screen);
        ::DeleteObject(whole);
    }
    pictureBrush_ = ::CreatePatternBrush(picture_);
    ::InvalidateRect(window_, nullptr, TRUE);
}

void TMD5Form::loadPictures() {
    // The results are not looked at: a picture that failed before its pixels were sized leaves its
    // vector empty, which is what layOut() tests.
    DecodePicture(IDR_BACKGROUND, pictureBits_[0], pictureSize_[0]);
    DecodePicture(IDR_LOGO, pictureBits_[1], pictureSize_[1]);
}

void TMD5Form::paintBackground(HDC dc) const {
    RECT client;
    ::GetClientRect(window_, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    // The fill above has already covered the whole client area, including the part under the
    // picture's lower edge.
    if (!picture_) return;
    const HDC memory = ::CreateCompatibleDC(dc);
    const HGDIOBJ old = ::SelectObject(memory, picture_);
    ::BitBlt(dc, 0, 0, scaled(BackgroundWidth), scaled(BackgroundHeight), memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

// ---- messages

LRESULT CALLBACK TMD5Form::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // CreateWindowExW() sends messages before it returns. The form learns its handle from this
    // one, so that those following can already use window_.
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TMD5Form*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        form->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(form));
    }
    auto* form = reinterpret_cast<TMD5Form*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // No form is attached before WM_NCCREATE, nor once the destructor has cleared it; the system
    // handles the messages of those times.
    if (!form) return ::DefWindowProcW(window, message, w, l);
    return form->handle(message, w, l);
}

LRESULT TMD5Form::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND: command(LOWORD(w), HIWORD(w)); return 0;
        case WM_CLOSE: close(); return 0;
        case WM_DESTROY:
            ::KillTimer(window_, FrameTimer);
            ::KillTimer(window_, FadeTimer);
            // From here on the window counts as gone: translate() and followScroll() do nothing,
            // and the destructor does not destroy it again. Cleared before closed() is called.
            window_ = nullptr;
            if (seams_.closed) seams_.closed();
            return 0;
        case WM_TIMER:
            // A timer tick and WakeMessage lead to the same frame(): the wake only brings the last
            // one forward, without waiting for the next tick.
            if (w == FrameTimer) policy_.frame();
            if (w == FadeTimer) fadeStep();
            return 0;
        case WakeMessage: policy_.frame(); return 0;
        case WM_DROPFILES: dropped(HDROP(w)); return 0;
        // The result goes back to the sending process, where HandOverToOpenWindow() reads it as
        // taken or not.
        case WM_COPYDATA: return handedOver(*reinterpret_cast<const COPYDATASTRUCT*>(l));
        case BoxMessage: showPendingBoxes(); return 0;
        case DialogMessage: runPendingDialog(); return 0;
        // Returning 1 says the background is done, so the system does not erase it again.
        case WM_ERASEBKGND: paintBackground(HDC(w)); return 1;
        // Themed controls use this to ask their parent for what lies behind them, and get the same
        // picture.
        case WM_PRINTCLIENT: paintBackground(HDC(w)); return 0;
        case WM_CTLCOLORSTATIC: {
            // Labels show the background through; the brush is the background itself, moved
            // so that its pixels line up with the window's.
            const HDC dc = HDC(w);
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
            if (!pictureBrush_) return LRESULT(::GetSysColorBrush(COLOR_BTNFACE));
            // At 96 DPI the files label sits at 18, 104 in the window. The brush origin becomes
            // -18, -104, so the label's first pixel takes the picture's pixel at 18, 104.
            POINT origin{0, 0};
            ::MapWindowPoints(HWND(l), window_, &origin, 1);
            ::SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
            return LRESULT(pictureBrush_);
        }
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = UINT(scaled(ListItemHeight));
            return TRUE;
        case WM_DRAWITEM: drawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(l)); return TRUE;
        case WM_SETCURSOR:
            // Child windows pass this message to their parent first, so returning TRUE here puts
            // the wait cursor over the controls too.
            if (shown_.busyCursor) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            if (HWND(w) == control(IdLogo)) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_CONTEXTMENU:
            if (HWND(w) == control(IdFilesList) || HWND(w) == control(IdResultsList)) {
                contextMenu(HWND(w), l);
                return 0;
            }
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(l);
            if (header->hwndFrom == toolTip_ && header->code == TTN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
                // The tool was added with TTF_IDISHWND, so the id in the header is the list's
                // window handle.
                const HWND list = HWND(header->idFrom);
                const int id = ::GetDlgCtrlID(list);
                const long row = tipRow_[id == IdFilesList ? 0 : 1];
                // Kept in a member because the tooltip reads the text after this handler has
                // returned. With no row under the mouse the text is empty and no tip appears.
                listTip_ = row >= 0 ? drawnRow(id, row).toolTip : std::wstring();
                info->lpszText = listTip_.data();
                return 0;
            }
            break;
        }
        case WM_DPICHANGED: {
            // Set first: makeFont() and layOut() both measure by it. The layout comes last, once
            // the window has the size Windows suggests for the new DPI.
            dpi_ = HIWORD(w);
            makeFont();
            const RECT* suggested = reinterpret_cast<RECT*>(l);
            ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            layOut();
            return 0;
        }
    }
    return ::DefWindowProcW(window_, message, w, l);
}

bool TMD5Form::translate(MSG& message) {
    // Messages for other windows, such as a dialog's, are left to the normal dispatch.
    if (!window_ || (message.hwnd != window_ && !::IsChild(window_, message.hwnd))) return false;
    if (message.message == WM_KEYDOWN) {
        // AltGr arrives as Ctrl and Alt together; with Alt excluded, a character typed with it is
        // not taken for a shortcut.
        const bool control = ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0;
        const int focused = ::GetDlgCtrlID(message.hwnd);
        // Taken before the accelerators and only with the focus in this list; elsewhere the keys
        // go on their usual way.
        if (control && message.wParam == 'V' && focused == IdFilesList) {
            command(IdCompareCommand, 0);
            return true;
        }
        if (control && message.wParam == 'C' && focused == IdResultsList) {
            command(IdCopyDigestCommand, 0);
            return true;
        }
        // Enter presses the focused button, as Space does; not left to the dialog manager,
        // which would rather look for a default button.
        if (message.wParam == VK_RETURN && focused >= IdAddButton && focused <= IdQuitButton) {
            // Also taken when the button is disabled: Enter then does nothing rather than reach
            // the dialog manager.
            if (::IsWindowEnabled(message.hwnd)) command(focused, BN_CLICKED);
            return true;
        }
    }
    // Comes before IsDialogMessageW(), which handles Tab and the arrow keys and would otherwise
    // get Escape first.
    if (::TranslateAcceleratorW(window_, keys_, &message)) return true;
    return ::IsDialogMessageW(window_, &message) != FALSE;
}

void TMD5Form::pressKey(TButton button) {
    // A key does what its button does, and only while the button may be pressed.
    const int id = IdAddButton + int(button);
    // Windows' own state of the button is asked, which showView() sets from the policy's view, so
    // key and button cannot disagree.
    if (::IsWindowEnabled(control(id))) command(id, BN_CLICKED);
}

void TMD5Form::dropped(HDROP drop) {
    std::vector<std::string> paths;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Asked without a buffer, the call gives the length without the closing NUL, so one
        // character is added. The second call's length then leaves the NUL out of the path.
        std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        const UINT length = ::DragQueryFileW(drop, i, path.data(), UINT(path.size()));
        if (length > 0) paths.push_back(Utf8FromWide(path.data(), length));
    }
    ::DragFinish(drop);
    if (!paths.empty()) policy_.addPaths(std::move(paths));
}

LRESULT TMD5Form::handedOver(const COPYDATASTRUCT& data) {
    // A closing window takes nothing: the second start then opens a window of its own.
    if (fading_ || data.dwData != HandOverTag || !data.lpData) return FALSE;
    bool malformed = false;
    // The sender's memory is valid only during this message, so the paths are turned into strings
    // of their own here.
    std::optional<std::vector<std::string>> paths = PathsFromHandOver(
        std::string_view(static_cast<const char*>(data.lpData), data.cbData), malformed);
    if (!paths) return FALSE;
    // An empty list is still accepted: a second start without paths just brings this window to the
    // front.
    if (!paths->empty()) policy_.addPaths(std::move(*paths));
    if (::IsWindowVisible(window_)) {
        if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
        ::SetForegroundWindow(window_);
    }
    return TRUE;
}

bool HandOverToOpenWindow(const std::vector<std::string>& paths, const wchar_t* windowClass) {
    std::string message = HandOverMessage(paths);
    // data only points at message, which has to live until every send below has returned.
    COPYDATASTRUCT data{HandOverTag, DWORD(message.size()), message.data()};
    // Each search goes on after the window found last, so a window that refuses does not stop the
    // next from being asked.
    for (HWND found = nullptr; (found = ::FindWindowExW(nullptr, found, windowClass, nullptr));) {
        // This start came from the user: the window may come to the front in its place.
        DWORD owner = 0;
        ::GetWindowThreadProcessId(found, &owner);
        ::AllowSetForegroundWindow(owner);
        // Set back for each window: one that does not know the message must not inherit an earlier
        // answer.
        DWORD_PTR taken = FALSE;
        // Sent, not posted, since the data is lent only for the length of the call. A hung window
        // is given up at once, a slow one after ten seconds.
        if (::SendMessageTimeoutW(found, WM_COPYDATA, 0, LPARAM(&data), SMTO_ABORTIFHUNG, 10000,
                                  &taken) &&
            taken) {
            return true;
        }
    }
    return false;
}

std::string TMD5Form::clipboardText() const {
    std::string text;
    // Another program may hold the clipboard; the result is then empty, as when it holds no text.
    if (!::OpenClipboard(window_)) return text;
    // The handle stays the clipboard's: it is locked and unlocked here but not freed.
    if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = Utf8FromWide(wide, std::wcslen(wide));
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

void TMD5Form::copyToClipboard(TCopy what) {
    const std::wstring text = Wide(policy_.copyText(what));
    // An empty text is turned away before the clipboard is emptied, so what the user had there is
    // kept.
    if (text.empty() || !::OpenClipboard(window_)) return;
    ::EmptyClipboard();
    // Readers of CF_UNICODETEXT look for the closing NUL, so it is counted: 32 characters take 33
    // * 2 = 66 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
        ::GlobalUnlock(memory);
        // The clipboard owns the memory once it took it.
        if (!::SetClipboardData(CF_UNICODETEXT, memory)) ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

// The common end of clicks, keys, menu choices and notifications from the lists. The buttons are
// made without BS_NOTIFY, so clicks are what they report and the code need not be looked at; the
// logo and the lists report more, and theirs is.
void TMD5Form::command(int id, int notification) {
    switch (id) {
        case IdAddButton: policy_.AddBtnClick(); return;
        case IdDeleteButton: policy_.DeleteBtnClick(); return;
        case IdClearButton: policy_.ClearBtnClick(); return;
        case IdCalculateButton: policy_.CalculateBtnClick(); return;
        case IdSaveButton: policy_.SaveBtnClick(); return;
        case IdQuitButton: close(); return;
        case IdStopCommand:
        // IDCANCEL is what the dialog manager sends for Escape; it means the same as the
        // accelerator's command.
        case IDCANCEL: policy_.EscapeKeyPress(); return;
        case IdImportCommand: policy_.ImportCheckFileClick(); return;
        case IdAddFolderCommand: policy_.AddFolderClick(); return;
        case IdCompareCommand: policy_.CompareWithClipboard(clipboardText()); return;
        case IdCopyPathCommand: copyToClipboard(TCopy::Path); return;
        case IdCopyDigestCommand: copyToClipboard(TCopy::Digest); return;
        case IdCopyLineCommand: copyToClipboard(TCopy::Md5sumLine); return;
        case IdOpenFolderCommand: {
            const std::string folder = policy_.selectedFileFolder();
            if (!folder.empty() && seams_.openFolder) seams_.openFolder(folder);
            return;
        }
        case IdLogo:
            if (notification == STN_CLICKED) policy_.MD5LogoClick();
            return;
        default:
            // A key from the accelerator table: taking IdKeyCommand off gives back the button that
            // AcceleratorOf() put in.
            if (id >= IdKeyCommand && id < IdKeyCommand + int(ButtonCount)) {
                pressKey(TButton(id - IdKeyCommand));
            }
            return;
        case IdFilesList:
        case IdResultsList:
            // Only the user's own selections: LB_SETCURSEL sends no notification.
            if (notification == LBN_SELCHANGE) {
                // -1 when no row is selected, passed on as it is.
                const long row = long(::SendMessageW(control(id), LB_GETCURSEL, 0, 0));
                if (id == IdFilesList) {
                    policy_.NeedCheckFileListClick(row);
                } else {
                    policy_.FileResultListClick(row);
                }
            }
            return;
    }
}

void TMD5Form::close() {
    // The fade is tested first, so a second close request does not ask the policy again. The
    // policy may refuse, and the window then stays as it was.
    if (fading_ || !policy_.FormClose()) return;
    if (!::IsWindowVisible(window_)) {
        ::DestroyWindow(window_);
        // Nobody would see a hidden window fade.
        return;
    }
    // Faded out on a timer, so that the window keeps answering the system meanwhile; input is
    // refused until it is gone.
    fading_ = true;
    ::EnableWindow(window_, FALSE);
    ::SetWindowLongPtrW(window_, GWL_EXSTYLE,
                        ::GetWindowLongPtrW(window_, GWL_EXSTYLE) | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(window_, 0, 255, LWA_ALPHA);
    fadeStart_ = ::GetTickCount();
    ::SetTimer(window_, FadeTimer, 15, nullptr);
}

void TMD5Form::fadeStep() {
    // Unsigned subtraction stays right when the tick counter wraps to zero. Halfway, at 250 ms,
    // the opacity is 255 - 255 * 250 / 500 = 128.
    const DWORD elapsed = ::GetTickCount() - fadeStart_;
    if (elapsed >= FadeMilliseconds) {
        ::KillTimer(window_, FadeTimer);
        ::ShowWindow(window_, SW_HIDE);
        ::DestroyWindow(window_);
        // DestroyWindow() has run WM_DESTROY by now and window_ is null, so nothing may follow
        // that uses it.
        return;
    }
    ::SetLayeredWindowAttributes(window_, 0, BYTE(255 - 255 * elapsed / FadeMilliseconds),
                                 LWA_ALPHA);
}

// ---- the lists

TDrawnRow TMD5Form::drawnRow(int list, long index) const {
    // The index must be below the policy's row count, which drawItem() checks before it calls.
    const TRow row = policy_.row(ListOf(list), std::size_t(index));
    COLORREF colour = ::GetSysColor(COLOR_WINDOWTEXT);
    switch (row.tone) {
        case TRowTone::Plain: break;
        case TRowTone::Matched: colour = MatchedColour; break;
        case TRowTone::Mismatched: colour = MismatchedColour; break;
        case TRowTone::Unreadable: colour = UnreadableColour; break;
        case TRowTone::NotDone: colour = NotDoneColour; break;
    }
    return {Wide(row.text), colour, Wide(row.toolTip)};
}

void TMD5Form::drawItem(const DRAWITEMSTRUCT& item) {
    if (item.CtlID == IdLogo) {
        // The logo is copied out of the composed picture, so its soft edges are already mixed with
        // the background behind it.
        if (!picture_) return;
        const HDC memory = ::CreateCompatibleDC(item.hDC);
        const HGDIOBJ old = ::SelectObject(memory, picture_);
        ::BitBlt(item.hDC, 0, 0, item.rcItem.right, item.rcItem.bottom, memory, scaled(18),
                 scaled(3), SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        return;
    }
    const bool selected = item.itemState & ODS_SELECTED;
    ::FillRect(item.hDC, &item.rcItem,
               ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An empty list with the focus asks for row -1, just for the focus frame. The policy's count
    // is checked as well, because the list box learns of a change only in rowsChanged().
    if (int(item.itemID) >= 0 &&
        std::size_t(item.itemID) < policy_.rowCount(ListOf(int(item.CtlID)))) {
        TDrawnRow row = drawnRow(int(item.CtlID), long(item.itemID));
        // Changes this copy alone: the tooltip and the copied text keep the real marks.
        for (const auto& [mark, standIn] : markStandIns_) {
            std::replace(row.text.begin(), row.text.end(), mark, standIn);
        }
        ::SetBkMode(item.hDC, TRANSPARENT);
        ::SetTextColor(item.hDC, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : row.colour);
        // The margin applies to the text; the fill and the focus frame use the full row.
        RECT text = item.rcItem;
        text.left += scaled(2);
        // A path keeps its file name and loses the middle; a result line loses its end.
        const UINT ellipsis = item.CtlID == IdFilesList ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
        ::DrawTextW(item.hDC, row.text.c_str(), int(row.text.size()), &text,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ellipsis);
    }
    // Outside the test on the row, so that an empty list shows the focus too. It is drawn last, as
    // the fill would cover it.
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(item.hDC, &item.rcItem);
}

LRESULT CALLBACK TMD5Form::ListProcedure(HWND list, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                         DWORD_PTR data) {
    auto* form = reinterpret_cast<TMD5Form*>(data);
    // A subclass has to be taken off before its window is gone, and this is the last message the
    // list gets.
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(list, ListProcedure, UINT_PTR(::GetDlgCtrlID(list)));
    if (message == WM_MOUSEMOVE) form->updateListTip(list, {GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    // The list box acts first: only then does its top row tell followScroll() where the list has
    // moved to.
    const LRESULT result = ::DefSubclassProc(list, message, w, l);
    switch (message) {
        // The messages that can change the top row. The less plain ones are WM_TIMER and
        // WM_MOUSEMOVE, by which a list scrolls while the mouse is dragged past its edge, and
        // LB_SETCURSEL, which brings its row into sight.
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_TIMER:
        case WM_SIZE:
        case LB_SETCURSEL:
        case LB_SETTOPINDEX:
        case LB_SETCOUNT: form->followScroll(list); break;
    }
    return result;
}

void TMD5Form::followScroll(HWND scrolled) {
    // The two lists show the same rows side by side: whichever moves, the other follows.
    if (following_ || !window_) return;
    const HWND other =
        control(::GetDlgCtrlID(scrolled) == IdFilesList ? IdResultsList : IdFilesList);
    const LRESULT top = ::SendMessageW(scrolled, LB_GETTOPINDEX, 0, 0);
    // Equal tops end the matter without a message, which matters because this runs at every mouse
    // move.
    if (top < 0 || ::SendMessageW(other, LB_GETTOPINDEX, 0, 0) == top) return;
    // Setting the other list's top goes through ListProcedure() and back into followScroll(); the
    // flag stops that inner call from answering.
    following_ = true;
    ::SendMessageW(other, LB_SETTOPINDEX, WPARAM(top), 0);
    following_ = false;
}

void TMD5Form::updateListTip(HWND list, POINT at) {
    const int id = ::GetDlgCtrlID(list);
    const LRESULT hit = ::SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
    // A high word that is not zero means the point lies outside the list's client area: no row
    // then.
    const long row = HIWORD(hit) ? -1 : long(LOWORD(hit));
    long& shown = tipRow_[id == IdFilesList ? 0 : 1];
    // Moving within one row changes nothing, so a tip being read is not taken away.
    if (row == shown) return;
    shown = row;
    // A new row under the mouse: the tip says what that row says, from the next hover on.
    ::SendMessageW(toolTip_, TTM_POP, 0, 0);
}

// Built afresh for each opening, so the grey rows match the policy at that moment. The caller
// destroys it.
HMENU TMD5Form::listMenu(int list) const {
    const HMENU menu = ::CreatePopupMenu();
    const TFixedTexts& texts = FixedTexts();
    // A tab in the text sets the key's name at the right edge. It is display only: translate() is
    // what reacts to the key.
    const auto item = [&](int id, const char* text, const wchar_t* key, bool enabled) {
        ::AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), UINT_PTR(id),
                      (Wide(text) + key).c_str());
    };
    const bool busy = policy_.Calculating() || policy_.Adding();
    if (list == IdFilesList) {
        // Both rows add files, so they follow the Add button's state.
        const bool adding = policy_.view().enabled[std::size_t(TButton::Add)];
        item(IdAddFolderCommand, texts.addFolderAction, L"", adding);
        item(IdImportCommand, texts.importCheckFileAction, L"", adding);
        item(IdCompareCommand, texts.compareWithClipboardAction, L"\tCtrl+V",
             !busy && policy_.view().selectedFile >= 0);
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        // The copy rows are enabled by asking for the text itself: whatever would copy as nothing
        // is grey.
        item(IdCopyPathCommand, texts.copyPathAction, L"", !policy_.copyText(TCopy::Path).empty());
        item(IdOpenFolderCommand, texts.openFolderAction, L"",
             !policy_.selectedFileFolder().empty());
    } else {
        item(IdCopyDigestCommand, texts.copyDigestAction, L"\tCtrl+C",
             !policy_.copyText(TCopy::Digest).empty());
        item(IdCopyLineCommand, texts.copyMd5sumLineAction, L"",
             !policy_.copyText(TCopy::Md5sumLine).empty());
    }
    return menu;
}

void TMD5Form::contextMenu(HWND list, LPARAM at) {
    // Read as signed numbers, since a screen left of the main one has negative coordinates: -100
    // read unsigned would be 65436.
    POINT where{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (where.x == -1 && where.y == -1) {  // from the keyboard: under the list's corner
        where = {0, 0};
        ::ClientToScreen(list, &where);
    } else if (!policy_.Calculating()) {
        // The menu is about the row under the mouse: it is selected first, as a click would.
        POINT inList = where;
        ::ScreenToClient(list, &inList);
        const LRESULT hit =
            ::SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(inList.x, inList.y));
        const long row = HIWORD(hit) ? -1 : long(LOWORD(hit));
        // LB_SETCURSEL sends no notification, so the policy is told by hand here. A row already
        // selected needs neither.
        if (row >= 0 && ::SendMessageW(list, LB_GETCURSEL, 0, 0) != row) {
            ::SendMessageW(list, LB_SETCURSEL, WPARAM(row), 0);
            if (list == control(IdFilesList)) {
                policy_.NeedCheckFileListClick(row);
            } else {
                policy_.FileResultListClick(row);
            }
        }
    }
    // Made after the selection has moved, so its rows are enabled for the row clicked. The choice
    // reaches command() as WM_COMMAND.
    const HMENU menu = listMenu(::GetDlgCtrlID(list));
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, where.x, where.y, 0,
                     window_, nullptr);
    ::DestroyMenu(menu);
}

void TMD5Form::applySelection(int list, long row) {
    const HWND box = control(list);
    // "No selection" is -1 on both sides, so this covers it too. Setting the row again at every
    // frame would keep pulling it into sight while the user scrolls elsewhere.
    if (::SendMessageW(box, LB_GETCURSEL, 0, 0) == row) return;
    ::SendMessageW(box, LB_SETCURSEL, WPARAM(row), 0);
}

void TMD5Form::rowsChanged(TList list, const TRowsChange& change) {
    const HWND box = control(ListId(list));
    if (change.kind == TRowsChange::Changed) {
        ::InvalidateRect(box, nullptr, TRUE);
        // The number of rows is the same; a repaint makes drawItem() fetch their new texts.
        return;
    }
    // The list's count follows the policy's; where it was scrolled to stays.
    const LRESULT top = ::SendMessageW(box, LB_GETTOPINDEX, 0, 0);
    ::SendMessageW(box, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(box, LB_SETCOUNT, policy_.rowCount(list), 0);
    // Setting the count loses the scroll position read above, so it is put back. A reset list is a
    // new one and begins at its top.
    if (change.kind != TRowsChange::Reset && top > 0) {
        ::SendMessageW(box, LB_SETTOPINDEX, WPARAM(top), 0);
    }
    // shown_ may be older than the change being reported, so its row is checked against the count
    // before it is selected again.
    const long selected = list == TList::Files ? shown_.selectedFile : shown_.selectedResult;
    if (selected >= 0 && std::size_t(selected) < policy_.rowCount(list)) {
        ::SendMessageW(box, LB_SETCURSEL, WPARAM(selected), 0);
    }
    ::SendMessageW(box, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(box, nullptr, TRUE);
}

// ---- the view

void TMD5Form::showView(const TWindowView& view) {
    // Called at every frame of a run: only what changed is touched, since each message here
    // repaints a control, and the window's thread has the run's input to answer too.
    const bool all = !shownOnce_;
    // The first call sets everything, since shown_ does not yet describe what the controls show.
    shownOnce_ = true;
    const auto updateTip = [&](HWND owner, UINT_PTR id, const std::string& text) {
        // A named string, because the tool structure holds only a pointer to it while the message
        // is sent.
        const std::wstring wide = Wide(text);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = owner;
        tool.uId = id;
        tool.lpszText = const_cast<wchar_t*>(wide.c_str());
        ::SendMessageW(toolTip_, TTM_UPDATETIPTEXTW, 0, LPARAM(&tool));
    };
    if (all || view.enabled != shown_.enabled) {
        for (int id = IdAddButton; id <= IdQuitButton; ++id) {
            const HWND button = control(id);
            const bool enabled = view.enabled[std::size_t(ButtonOf(id))];
            // The focus has to move before the button is disabled, while the button still holds
            // it.
            if (!enabled && ::GetFocus() == button) {
                // Focus on a disabled button would leave the keyboard nowhere: the list takes it.
                ::SetFocus(control(IdFilesList));
            }
            ::EnableWindow(button, enabled);
        }
    }
    if (all || view.calculateText != shown_.calculateText) {
        ::SetWindowTextW(control(IdCalculateButton), Wide(view.calculateText).c_str());
    }
    if (all || view.calculateToolTip != shown_.calculateToolTip) {
        updateTip(window_, UINT_PTR(control(IdCalculateButton)), view.calculateToolTip);
    }
    const HWND status = control(IdStatusBar);
    if (all || view.statusText != shown_.statusText) {
        ::SendMessageW(status, SB_SETTEXTW, 0, LPARAM(Wide(view.statusText).c_str()));
    }
    if (all || view.figuresText != shown_.figuresText) {
        ::SendMessageW(status, SB_SETTEXTW, 2, LPARAM(Wide(view.figuresText).c_str()));
    }
    if (all || view.figuresToolTip != shown_.figuresToolTip) {
        updateTip(status, FiguresTool, view.figuresToolTip);
    }
    const auto bar = [&](int id, int position, int maximum, int shownPosition, int shownMaximum) {
        const HWND progress = control(id);
        // The range goes first, as a bar cuts a position to the range it has: going from 100 to
        // 300 with position 250, the other order would stop it at 100. For the same reason a new
        // maximum sends the position again.
        if (all || maximum != shownMaximum) ::SendMessageW(progress, PBM_SETRANGE32, 0, maximum);
        if (all || position != shownPosition || maximum != shownMaximum) {
            ::SendMessageW(progress, PBM_SETPOS, WPARAM(position), 0);
        }
    };
    bar(IdCurrentBar, view.currentBar, view.currentBarMaximum, shown_.currentBar,
        shown_.currentBarMaximum);
    bar(IdAllBar, view.allBar, view.allBarMaximum, shown_.allBar, shown_.allBarMaximum);
    if (view.busyCursor != shown_.busyCursor) {
        POINT at;
        ::GetCursorPos(&at);
        // Windows asks for the cursor only when the mouse moves, so a resting one is changed here,
        // and only over this window.
        const HWND under = ::WindowFromPoint(at);
        if (under == window_ || ::IsChild(window_, under)) {
            ::SetCursor(::LoadCursorW(nullptr, view.busyCursor ? IDC_WAIT : IDC_ARROW));
        }
    }
    // Replaced only now, since all the comparisons above need the old view.
    shown_ = view;
    // Not compared with shown_: applySelection() asks the list itself, which the user may have
    // changed in the meantime.
    applySelection(IdFilesList, view.selectedFile);
    applySelection(IdResultsList, view.selectedResult);
}

void TMD5Form::showBox(const TBox& box) {
    // The policy goes on at once; the box comes up once its command has returned.
    boxes_.push_back(box);
    ::PostMessageW(window_, BoxMessage, 0, 0);
}

void TMD5Form::showPendingBoxes() {
    // One box at a time: a box that comes up while another is open waits for it.
    if (showingBox_) return;
    showingBox_ = true;
    while (!boxes_.empty()) {
        // Taken out of the queue before it is shown, because the open box runs a message loop in
        // which showBox() can add more.
        const TBox box = boxes_.front();
        boxes_.pop_front();
        // Should a second box be queued while this one is open, its message comes back here, meets
        // showingBox_ and returns; the loop shows that box once this one closes.
        seams_.showBox(window_, box);
    }
    showingBox_ = false;
}

// ---- dialogs

void TMD5Form::askForFiles(const TFileQuestion& question) {
    // Kept for the posted message, which carries no data. There is room for one question: a later
    // one replaces it if the dialog has not started.
    question_ = question;
    pendingDialog_ = TDialog::Files;
    ::PostMessageW(window_, DialogMessage, 0, 0);
}

void TMD5Form::askForCheckFile(const TFileQuestion& question) {
    question_ = question;
    pendingDialog_ = TDialog::CheckFile;
    ::PostMessageW(window_, DialogMessage, 0, 0);
}

void TMD5Form::askForSaveTarget(const TFileQuestion& question) {
    question_ = question;
    pendingDialog_ = TDialog::SaveTarget;
    ::PostMessageW(window_, DialogMessage, 0, 0);
}

void TMD5Form::runPendingDialog() {
    // Cleared before the dialog opens, so a second message finds nothing to do and the policy may
    // ask a new question from within the answer.
    const TDialog dialog = std::exchange(pendingDialog_, TDialog::None);
    if (dialog == TDialog::None) return;
    const std::wstring title = Wide(question_.title);
    const std::wstring filters = FilterString(question_.filters);
    const std::wstring proposed = Wide(question_.proposedPath);
    // A proposed file starts the dialog in its folder; nothing proposed, in Documents.
    std::wstring folder = question_.folder ? proposed : FolderOfPath(proposed);
    if (folder.empty()) folder = DocumentsFolder();
    // The common file dialogs cannot choose a folder, so this question goes to the folder dialog,
    // and its one path comes back as a list of one.
    if (dialog == TDialog::Files && question_.folder) {
        std::wstring chosen;
        const bool answered =
            seams_.folderDialog && seams_.folderDialog(window_, title, folder, chosen);
        // A cancelled dialog is answered as well, with an empty list: the policy learns that its
        // question is over.
        policy_.filesChosen(answered ? std::vector<std::string>{Utf8FromWide(chosen)}
                                     : std::vector<std::string>());
        return;
    }
    // Several names share one buffer, hence 524288 characters for them; a single path needs at
    // most 32768. The zeros give an empty proposal and the closing NULs.
    std::vector<wchar_t> answer(dialog == TDialog::Files ? OpenAnswerChars : 32768, L'\0');
    // Declared out here because the dialog gets a pointer to its text, which must outlive the
    // block that fills it.
    std::wstring defaultExtension;
    OPENFILENAMEW asked{};
    asked.lStructSize = sizeof asked;
    asked.hwndOwner = window_;
    asked.lpstrFilter = filters.c_str();
    // The dialog counts filters from 1, the question from 0.
    asked.nFilterIndex = DWORD(question_.selectedFilter + 1);
    asked.lpstrFile = answer.data();
    asked.nMaxFile = DWORD(answer.size());
    asked.lpstrTitle = title.c_str();
    asked.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    asked.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (dialog == TDialog::SaveTarget) {
        // At most one character less than the buffer, so a closing NUL is left. This makes the
        // proposed path the name already filled in.
        proposed.copy(answer.data(), std::min(proposed.size(), answer.size() - 1));
        // The extension of the filter chosen, for a name typed without one.
        if (!question_.filters.empty() && !question_.filters.front().patterns.empty()) {
            // The first pattern of the first filter decides: for "*.md5" the dot is at 1, so the
            // text from 2 on, "md5", is the extension, without the dot as the dialog wants it.
            const std::string& pattern = question_.filters.front().patterns.front();
            defaultExtension =
                Wide(pattern.substr(std::min(pattern.find('.') + 1, pattern.size())));
            asked.lpstrDefExt = defaultExtension.c_str();
        }
        const bool chosen = seams_.saveDialog(asked);
        policy_.saveTargetChosen(
            chosen ? Utf8FromWide(answer.data(), std::wcslen(answer.data())) : std::string(),
            chosen && asked.nFilterIndex > 0 ? asked.nFilterIndex - 1 : 0);
        return;
    }
    // Only for opening: a file to be saved need not exist yet.
    asked.Flags |= OFN_FILEMUSTEXIST;
    if (dialog == TDialog::Files) {
        asked.Flags |= OFN_ALLOWMULTISELECT;
        // A failed or cancelled dialog passes a null pointer, which becomes an empty list.
        openDialogAnswered(seams_.openDialog(asked) ? answer.data() : nullptr);
        return;
    }
    const bool chosen = seams_.openDialog(asked);
    policy_.checkFileChosen(chosen ? Utf8FromWide(answer.data(), std::wcslen(answer.data()))
                                   : std::string());
}

std::wstring TMD5Form::DocumentsFolder() {
    std::wstring folder;
    PWSTR path = nullptr;
    // When the folder cannot be found the result is empty, and the dialog gets no start folder.
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = path;
    ::CoTaskMemFree(path);
    return folder;
}

std::vector<std::string> TMD5Form::PathsOfOpenAnswer(const wchar_t* buffer) {
    std::vector<std::string> paths;
    // The buffer holds strings ended by a NUL, and an empty one after the last. Null and empty
    // both mean nothing was chosen.
    if (!buffer || !*buffer) return paths;
    const std::wstring first = buffer;
    const wchar_t* name = buffer + first.size() + 1;
    // An empty second string means a single file, and the first string is its full path.
    if (!*name) {
        paths.push_back(Utf8FromWide(first));
        return paths;
    }
    // Several names: the first string is their folder ("C:\" for a drive's root).
    const std::wstring folder = first.back() == L'\\' ? first : first + L'\\';
    // For "C:\Data", "a.txt", "b.txt" and the empty end, this gives "C:\Data\a.txt" and
    // "C:\Data\b.txt". A missing end would send the loop past the buffer.
    for (; *name; name += std::wcslen(name) + 1) paths.push_back(Utf8FromWide(folder + name));
    return paths;
}

void TMD5Form::openDialogAnswered(const wchar_t* buffer) {
    policy_.filesChosen(PathsOfOpenAnswer(buffer));
}

// ---- the rest of the face

void TMD5Form::setFrameTimer(bool on) {
    // Setting a timer that already runs restarts it under the same id, so turning it on twice
    // leaves one timer.
    if (on) {
        ::SetTimer(window_, FrameTimer, FrameMilliseconds, nullptr);
    } else {
        ::KillTimer(window_, FrameTimer);
    }
}

// Posted, so it may be called from a worker's thread and does not wait; the frame itself runs in
// the window's thread.
void TMD5Form::wake() { ::PostMessageW(window_, WakeMessage, 0, 0); }

void TMD5Form::openWebPage(const std::string& address) { seams_.openWebPage(address); }

int RunWindow(TMD5Form& form, const std::vector<std::string>& startPaths, int show) {
    ::ShowWindow(form.handle(), show);
    ::UpdateWindow(form.handle());
    // Paths handed over at start (Explorer's "Open with", a drop on the program's icon) come in
    // as a drop's do.
    if (!startPaths.empty()) form.policy().addPaths(startPaths);
    MSG message;
    // Ends at WM_QUIT, which gives 0, and also at an error, which gives -1 and would otherwise
    // loop forever.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A message translate() has taken must not be dispatched as well, or its key would act
        // twice.
        if (form.translate(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return int(message.wParam);
}
