// The boxes and the file dialogs the policy asks for. Each comes up from a message posted to the
// window, once the command that asked for it has returned, and its answer goes back to the
// policy.
#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "FormMessages.h"
#include "Win32Text.h"

namespace {

constexpr std::size_t OpenAnswerChars = 1 << 19;  // room for a few thousand chosen names
constexpr std::size_t PathChars = 32768;          // the longest path Windows has

// A dialog's filter string: pairs of description and patterns, each ended by a NUL, and a
// second NUL after the last.
std::wstring FilterString(const std::vector<TFileFilter>& filters) {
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
    return text + L'\0';
}

std::wstring FolderOfPath(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring NameOfPath(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The folder dialog of Windows Vista and later; the older folder browser where it is missing.
bool ChooseFolder(HWND owner, const std::wstring& title, const std::wstring& startFolder,
                  std::wstring& chosen) {
    bool done = false;
    IFileOpenDialog* dialog = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_PPV_ARGS(&dialog)))) {
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
        dialog->SetTitle(title.c_str());
        IShellItem* start = nullptr;
        if (!startFolder.empty() && SUCCEEDED(::SHCreateItemFromParsingName(
                                        startFolder.c_str(), nullptr, IID_PPV_ARGS(&start)))) {
            dialog->SetFolder(start);
            start->Release();
        }
        IShellItem* item = nullptr;
        if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                chosen = path;
                ::CoTaskMemFree(path);
                done = true;
            }
            item->Release();
        }
        dialog->Release();
        return done;
    }
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    if (PIDLIST_ABSOLUTE list = ::SHBrowseForFolderW(&browse)) {
        std::wstring path(PathChars, L'\0');
        if (::SHGetPathFromIDListEx(list, path.data(), DWORD(path.size()), GPFIDL_DEFAULT)) {
            path.resize(std::wcslen(path.c_str()));
            chosen = path;
            done = true;
        }
        ::CoTaskMemFree(list);
    }
    return done;
}

UINT BoxStyle(TBoxKind kind) {
    switch (kind) {
        case TBoxKind::Information: return MB_OK | MB_ICONINFORMATION;
        case TBoxKind::Warning: return MB_OK | MB_ICONWARNING;
        case TBoxKind::Error: return MB_OK | MB_ICONERROR;
        case TBoxKind::Question: return MB_YESNO | MB_ICONQUESTION;
    }
    return MB_OK;
}

}  // namespace

TFormSeams TMD5FormWin32::DefaultSeams() {
    TFormSeams seams;
    seams.showBox = [](HWND owner, const TBox& box) {
        return ::MessageBoxW(owner, Wide(box.text).c_str(), Wide(box.caption).c_str(),
                             BoxStyle(box.kind)) == IDYES;
    };
    seams.openDialog = [](OPENFILENAMEW& dialog) { return ::GetOpenFileNameW(&dialog) != FALSE; };
    seams.saveDialog = [](OPENFILENAMEW& dialog) { return ::GetSaveFileNameW(&dialog) != FALSE; };
    seams.folderDialog = ChooseFolder;
    seams.openWebPage = [](const std::string& address) {
        ::ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };
    seams.openFolder = [](const std::string& folder) {
        ::ShellExecuteW(nullptr, L"open", Wide(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };
    seams.closed = [] { ::PostQuitMessage(0); };
    return seams;
}

// ---- boxes

void TMD5FormWin32::showBox(const TBox& box) {
    // The policy goes on at once; the box comes up once its command has returned.
    boxes_.push_back(box);
    ::PostMessageW(window_, BoxMessage, 0, 0);
}

void TMD5FormWin32::showPendingBoxes() {
    // One box at a time: a box that comes up while another is open waits for it.
    if (showingBox_) return;
    showingBox_ = true;
    while (!boxes_.empty() && !ending_) {
        const TBox box = boxes_.front();
        boxes_.pop_front();
        const bool yes = seams_.showBox(window_, box);
        if (box.kind == TBoxKind::Question && !ending_) policy_.questionAnswered(yes);
    }
    showingBox_ = false;
}

// ---- file dialogs

void TMD5FormWin32::askForFiles(const TFileQuestion& question) {
    question_ = question;
    pendingDialog_ = TDialog::Files;
    ::PostMessageW(window_, DialogMessage, 0, 0);
}

void TMD5FormWin32::askForCheckFile(const TFileQuestion& question) {
    question_ = question;
    pendingDialog_ = TDialog::CheckFile;
    ::PostMessageW(window_, DialogMessage, 0, 0);
}

void TMD5FormWin32::askForSaveTarget(const TFileQuestion& question) {
    question_ = question;
    pendingDialog_ = TDialog::SaveTarget;
    ::PostMessageW(window_, DialogMessage, 0, 0);
}

void TMD5FormWin32::runPendingDialog() {
    const TDialog dialog = std::exchange(pendingDialog_, TDialog::None);
    if (dialog == TDialog::None || ending_) return;
    const TFileQuestion question = question_;
    const std::wstring title = Wide(question.title);
    const std::wstring filters = FilterString(question.filters);
    const std::wstring proposed = Wide(question.proposedPath);
    // A proposed file starts the dialog in its folder; nothing proposed, in Documents.
    std::wstring folder = question.folder ? proposed : FolderOfPath(proposed);
    if (folder.empty()) folder = DocumentsFolder();
    if (dialog == TDialog::Files && question.folder) {
        std::wstring chosen;
        const bool answered =
            seams_.folderDialog && seams_.folderDialog(window_, title, folder, chosen);
        policy_.filesChosen(answered ? std::vector<std::string>{Utf8FromWide(chosen)}
                                     : std::vector<std::string>());
        return;
    }
    std::vector<wchar_t> answer(dialog == TDialog::Files ? OpenAnswerChars : PathChars, L'\0');
    OPENFILENAMEW asked{};
    asked.lStructSize = sizeof asked;
    asked.hwndOwner = window_;
    asked.lpstrFilter = filters.c_str();
    asked.nFilterIndex = DWORD(question.selectedFilter + 1);
    asked.lpstrFile = answer.data();
    asked.nMaxFile = DWORD(answer.size());
    asked.lpstrTitle = title.c_str();
    asked.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    asked.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (dialog == TDialog::SaveTarget) {
        // The name in the box, in the folder proposed; the type's extension for a name typed
        // without one, and in place of the other type's once the user picks another type.
        const std::wstring name = NameOfPath(proposed);
        name.copy(answer.data(), std::min(name.size(), answer.size() - 1));
        std::wstring extension;
        if (question.selectedFilter < question.filters.size()) {
            extension = Wide(question.filters[question.selectedFilter].extension);
        }
        asked.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        asked.Flags |= OFN_ENABLEHOOK | OFN_ENABLESIZING;
        asked.lpfnHook = SaveDialogHook;
        asked.lCustData = LPARAM(this);
        const bool chosen = seams_.saveDialog(asked);
        if (ending_) return;
        policy_.saveTargetChosen(
            chosen ? Utf8FromWide(answer.data(), std::wcslen(answer.data())) : std::string(),
            chosen && asked.nFilterIndex > 0 ? asked.nFilterIndex - 1 : 0);
        return;
    }
    asked.Flags |= OFN_FILEMUSTEXIST;
    if (dialog == TDialog::Files) {
        asked.Flags |= OFN_ALLOWMULTISELECT;
        const bool chosen = seams_.openDialog(asked);
        if (!ending_) openDialogAnswered(chosen ? answer.data() : nullptr);
        return;
    }
    const bool chosen = seams_.openDialog(asked);
    if (ending_) return;
    policy_.checkFileChosen(chosen ? Utf8FromWide(answer.data(), std::wcslen(answer.data()))
                                   : std::string());
}

UINT_PTR CALLBACK TMD5FormWin32::SaveDialogHook(HWND dialog, UINT message, WPARAM, LPARAM l) {
    if (message != WM_NOTIFY) return 0;
    const auto* note = reinterpret_cast<const OFNOTIFYW*>(l);
    if (note->hdr.code != CDN_TYPECHANGE || !note->lpOFN) return 0;
    auto* form = reinterpret_cast<TMD5FormWin32*>(note->lpOFN->lCustData);
    if (form && note->lpOFN->nFilterIndex > 0) {
        form->saveTypeChanged(dialog, note->lpOFN->nFilterIndex - 1);
    }
    return 0;
}

void TMD5FormWin32::saveTypeChanged(HWND hook, std::size_t filter) {
    // The hook's window is a child of the dialog, which answers the CDM_ messages.
    const HWND dialog = ::GetParent(hook);
    std::wstring name(PathChars, L'\0');
    const LRESULT length =
        ::SendMessageW(dialog, CDM_GETSPEC, WPARAM(name.size()), LPARAM(name.data()));
    if (length <= 0) return;
    name.resize(std::wcslen(name.c_str()));
    const std::wstring renamed = Wide(policy_.saveNameForFilter(Utf8FromWide(name), filter));
    if (renamed != name) {
        // The name box: a combo box in the dialogs of today, an edit box in older ones.
        const int box = ::GetDlgItem(dialog, cmb13) ? cmb13 : edt1;
        ::SendMessageW(dialog, CDM_SETCONTROLTEXT, WPARAM(box), LPARAM(renamed.c_str()));
    }
    if (filter < question_.filters.size()) {
        const std::wstring extension = Wide(question_.filters[filter].extension);
        ::SendMessageW(dialog, CDM_SETDEFEXT, 0, LPARAM(extension.c_str()));
    }
}

std::wstring TMD5FormWin32::DocumentsFolder() {
    std::wstring folder;
    PWSTR path = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = path;
    ::CoTaskMemFree(path);
    return folder;
}

std::vector<std::string> TMD5FormWin32::PathsOfOpenAnswer(const wchar_t* buffer) {
    std::vector<std::string> paths;
    if (!buffer || !*buffer) return paths;
    const std::wstring first = buffer;
    const wchar_t* name = buffer + first.size() + 1;
    if (!*name) {
        paths.push_back(Utf8FromWide(first));
        return paths;
    }
    // Several names: the first string is their folder ("C:\" for a drive's root).
    const std::wstring folder = first.back() == L'\\' ? first : first + L'\\';
    for (; *name; name += std::wcslen(name) + 1) paths.push_back(Utf8FromWide(folder + name));
    return paths;
}

void TMD5FormWin32::openDialogAnswered(const wchar_t* buffer) {
    policy_.filesChosen(PathsOfOpenAnswer(buffer));
}
