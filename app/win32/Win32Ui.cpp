/*
 * Implements the program's UI layer over plain Win32. Modal dialogs run through DialogBoxParamW,
 * with a CWin32DialogWindow carrying the dialog's events. File choices go from
 * MakeFileDialogFields into the common dialogs, and queued test answers take precedence. Clipboard
 * text is converted to CR LF before it is handed over. Settings are string values under
 * SettingsKeyPath, split into key and value by SettingPlace. Print and Compare requests are
 * answered with the layer's own tool members.
 */
#include "Win32Ui.h"

#include <algorithm>
#include <commctrl.h>
#include <commdlg.h>
#include <cstring>
#include <shellapi.h>

#include "DialogActions.h"
#include "Win32DialogWindow.h"
#include "Win32Text.h"

namespace {

// Every IDialogWindow passed here must be a CWin32DialogWindow, since the cast is unchecked; a
// null owner gives dialogs and message boxes no owner window.
HWND OwnerWindow(ui::IDialogWindow* owner) {
    if (owner == nullptr)
        return nullptr;
    return static_cast<CWin32DialogWindow*>(owner)->GetSafeHwnd();
}

// The longest path the system knows, so that no chosen file is refused for its length here.
constexpr DWORD kFileNameRoom = 32768;

} // namespace

void CWin32Ui::InitCommonControls() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);
}

void CWin32Ui::RegisterApplicationRestart() {
    ::RegisterApplicationRestart(nullptr, 0);
}

void CWin32Ui::SetAppName(std::u16string_view name) {
    m_strAppName = win32::WideString(name);
}

ui::IconHandle CWin32Ui::LoadIconResource(int nResourceId) {
    return {::LoadIconW(m_hInstance, MAKEINTRESOURCEW(nResourceId))};
}

int CWin32Ui::DoModal(const ui::DialogTemplate& dialog, ui::IDialogEvents& events) {
    // The window object lives on this frame for the whole modal loop, and its address rides in as
    // the LPARAM for DialogProc to find. DialogBoxParamW returns only once the dialog has closed,
    // so the pointer stays valid throughout.
    CWin32DialogWindow window(dialog, events, this);
    return static_cast<int>(::DialogBoxParamW(m_hInstance, MAKEINTRESOURCEW(dialog.m_nId), nullptr,
                                              &CWin32DialogWindow::DialogProc,
                                              reinterpret_cast<LPARAM>(&window)));
}

void CWin32Ui::ShowMessage(ui::IDialogWindow* owner, std::u16string_view text,
                           ui::MessageIcon icon) {
    // Any icon other than Stop or Information keeps the exclamation mark.
    UINT type = MB_OK | MB_ICONEXCLAMATION;
    if (icon == ui::MessageIcon::Stop)
        type = MB_OK | MB_ICONHAND;
    else if (icon == ui::MessageIcon::Information)
        type = MB_OK | MB_ICONINFORMATION;
    ::MessageBoxW(OwnerWindow(owner), win32::WideString(text).c_str(), m_strAppName.c_str(), type);
}

// One filter {"CSV files", "*.csv"} becomes "CSV files\0*.csv\0" plus the closing zero from the
// last line of the loop. With no filters, the list is that lone zero followed by c_str's own.
CWin32Ui::FileDialogFields CWin32Ui::MakeFileDialogFields(const ui::FileDialogRequest& request) {
    FileDialogFields fields;
    for (const ui::FileFilter& filter : request.m_filters) {
        fields.m_strFilter += win32::WideString(filter.m_strShown);
        fields.m_strFilter += L'\0';
        fields.m_strFilter += win32::WideString(filter.m_strPattern);
        fields.m_strFilter += L'\0';
    }
    fields.m_strFilter += L'\0';

    // The dialog wants a bare extension, without "*." and without further patterns: given
    // "*.csv" as it stands it would append ".*.c" to a name typed without an extension.
    std::u16string_view extension = request.m_strDefaultExtension;
    // "*.csv;*.txt" is cut to "*.csv", then to "csv". A text without a dot stays whole, and an
    // empty one leads to a null lpstrDefExt.
    extension = extension.substr(0, extension.find(u';'));
    if (const std::size_t dot = extension.rfind(u'.'); dot != std::u16string_view::npos)
        extension.remove_prefix(dot + 1);
    fields.m_strDefaultExtension = win32::WideString(extension);

    fields.m_nFlags = OFN_EXPLORER | OFN_ENABLESIZING;
    if (request.m_bHideReadOnly)
        fields.m_nFlags |= OFN_HIDEREADONLY;
    if (request.m_bFileMustExist)
        fields.m_nFlags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (request.m_bOverwritePrompt)
        fields.m_nFlags |= OFN_OVERWRITEPROMPT;
    return fields;
}

std::optional<ui::ChosenFile> CWin32Ui::ChooseFile(ui::IDialogWindow* owner,
                                                   const ui::FileDialogRequest& request) {
    // When Take gives a queued answer, it replaces the dialog; an empty inner value comes back as
    // a cancel.
    if (std::optional<std::optional<ui::ChosenFile>> answer = m_fileNameAnswers.Take(request))
        return *answer;

    const FileDialogFields fields = MakeFileDialogFields(request);
    // The buffer is all zeros, and the copy stops one short of its end, so the name is always
    // terminated. A name too long to fit is dropped, and the dialog starts empty.
    std::wstring fileName(kFileNameRoom, L'\0');
    // The proposed name, where it fits with its terminating zero.
    if (request.m_strFileName.size() < kFileNameRoom)
        win32::WideString(request.m_strFileName).copy(fileName.data(), kFileNameRoom - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = OwnerWindow(owner);
    ofn.lpstrFilter = fields.m_strFilter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = fileName.data();
    ofn.nMaxFile = kFileNameRoom;
    ofn.lpstrDefExt =
        fields.m_strDefaultExtension.empty() ? nullptr : fields.m_strDefaultExtension.c_str();
    ofn.Flags = fields.m_nFlags;
    const BOOL chosen = request.m_bOpen ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
    if (!chosen)
        return std::nullopt;
    // Without multiple selection, the dialog writes a single zero-terminated path, so the name
    // ends at the first zero.
    fileName.resize(fileName.find(L'\0'));
    // The dialog counts its types from 1; it gives the one shown when it closed.
    const std::size_t filter = ofn.nFilterIndex > 0 ? ofn.nFilterIndex - 1 : 0;
    return ui::ChosenFile{win32::U16String(fileName),
                          filter < request.m_filters.size() ? filter : 0};
}

void CWin32Ui::ShellOpen(std::u16string_view target) {
    ::ShellExecuteW(nullptr, L"open", win32::WideString(target).c_str(), nullptr, nullptr,
                    SW_SHOWNORMAL);
}

void CWin32Ui::SetClipboardText(ui::IDialogWindow& owner, std::u16string_view text) {
    // The clipboard's text ends its lines with CR LF.
    const std::wstring crlf = win32::CrLf(text);
    // The count includes the terminating zero that c_str supplies. For example, "a\nb" becomes
    // "a\r\nb", which is 5 units or 10 bytes.
    const std::size_t bytes = (crlf.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr)
        return;
    if (void* locked = ::GlobalLock(memory)) {
        std::memcpy(locked, crlf.c_str(), bytes);
        ::GlobalUnlock(memory);
    }
    // Until SetClipboardData takes the memory, this function still owns it and must free it.
    if (!::OpenClipboard(OwnerWindow(&owner))) {
        ::GlobalFree(memory);
        return;
    }
    ::EmptyClipboard();
    // Once handed over, the memory belongs to the clipboard.
    if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr)
        ::GlobalFree(memory);
    ::CloseClipboard();
}

std::u16string CWin32Ui::FullPathName(std::u16string_view path) const {
    const std::wstring relative = win32::WideString(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        // GetFullPathNameW returns the length without the zero when the path fits, and the size
        // needed with the zero when it does not. For a 300-character path, the first call returns
        // 301, the buffer grows to 301, and the second call returns 300. Zero means failure, and
        // the input comes back unchanged.
        const DWORD length = ::GetFullPathNameW(relative.c_str(), static_cast<DWORD>(full.size()),
                                                full.data(), nullptr);
        if (length == 0)
            return std::u16string(path);
        if (length < full.size()) {
            full.resize(length);
            return win32::U16String(full);
        }
        full.resize(length);
    }
}

std::vector<std::u16string> CWin32Ui::CommandLineArguments() {
    std::vector<std::u16string> arguments;
    int count = 0;
    // Word 0 is the program's own name, so the loop starts at 1; a null result yields no
    // arguments.
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int index = 1; words != nullptr && index < count; ++index)
        arguments.push_back(win32::U16String(words[index]));
    ::LocalFree(words);
    return arguments;
}

std::filesystem::path CWin32Ui::SystemPath(std::u16string_view path) const {
    return std::filesystem::path(win32::WideString(path));
}

std::u16string CWin32Ui::ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A truncated name makes the call return the full buffer size, so the buffer doubles until
        // the length comes out smaller.
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return win32::U16String(path);
        }
        path.resize(path.size() * 2);
    }
}

namespace {

// A setting is a short text; a longer value was not written by this program and is ignored.
constexpr DWORD kSettingRoom = 4096;

// With settingsKey "Software\\R\\App" and key "Print/Margins/Top", the place is
// "Software\\R\\App\\Print\\Margins" with value "Top". The replace starts after settingsKey, so
// the application key keeps any '/' of its own.
std::pair<std::wstring, std::wstring> SettingPlace(std::wstring_view settingsKey,
                                                   std::u16string_view key) {
    std::wstring path(settingsKey);
    const std::size_t slash = key.rfind(u'/');
    if (slash == std::u16string_view::npos)
        return {path, win32::WideString(key)};
    path += L'\\';
    path += win32::WideString(key.substr(0, slash));
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(settingsKey.size()), path.end(), L'/',
                 L'\\');
    return {path, win32::WideString(key.substr(slash + 1))};
}

} // namespace

std::wstring CWin32Ui::SettingsKeyPath() const {
    return L"Software\\" + std::wstring(kRegistryRoot) + L"\\" + m_strAppName;
}

std::optional<std::u16string> CWin32Ui::ReadSetting(std::u16string_view key) const {
    const auto [path, name] = SettingPlace(SettingsKeyPath(), key);
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &hKey) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The buffer holds kSettingRoom bytes plus one spare character, so even a full value without
    // its own zero stays terminated. A larger value fails with ERROR_MORE_DATA and reads as
    // absent.
    std::wstring value(kSettingRoom / sizeof(wchar_t) + 1, L'\0');
    DWORD type = 0;
    DWORD size = kSettingRoom;
    const LSTATUS status = ::RegQueryValueExW(hKey, name.c_str(), nullptr, &type,
                                              reinterpret_cast<BYTE*>(value.data()), &size);
    ::RegCloseKey(hKey);
    // Only REG_SZ is accepted; an expandable or binary value of the same name reads as no setting.
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    // The stored string may or may not end with its zero.
    value.resize(size / sizeof(wchar_t));
    // The size is in bytes and may include the zero. find gives npos when there is no zero, and
    // min then keeps the whole text.
    value.resize(std::min(value.size(), value.find(L'\0')));
    return win32::U16String(value);
}

void CWin32Ui::WriteSetting(std::u16string_view key, std::u16string_view value) {
    const auto [path, name] = SettingPlace(SettingsKeyPath(), key);
    HKEY hKey = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &hKey, nullptr) != ERROR_SUCCESS)
        return;
    // The byte count includes the terminating zero, as REG_SZ data expects.
    const std::wstring text = win32::WideString(value);
    ::RegSetValueExW(hKey, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(hKey);
}

bool CWin32Ui::ShowCommandLineRequest(CommandLineRequest request, std::u16string_view appName) {
    std::u16string text;
    // Any request other than usage or version shows nothing, so the caller goes on to open the
    // window.
    if (request == CommandLineRequest::ShowUsage)
        text = UsageText(appName);
    else if (request == CommandLineRequest::ShowVersion)
        text = VersionText(appName);
    else
        return false;
    // A message box ends its text itself.
    while (!text.empty() && text.back() == u'\n')
        text.pop_back();
    ::MessageBoxW(nullptr, win32::WideString(text).c_str(), m_strAppName.c_str(),
                  MB_OK | MB_ICONINFORMATION);
    return true;
}

// Commands without a tool of this layer get null.
ui::IViewerTool* CWin32Ui::GetViewerTool(int nCommandId) {
    if (nCommandId == ID_FILE_PRINT)
        return &m_printTool;
    if (nCommandId == ID_FILE_COMPARE)
        return &m_compareTool;
    return nullptr;
}
