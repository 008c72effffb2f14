#include "Win32DialogWindow.h"

#include <algorithm>
#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>
#include <string>
#include <vector>

#include "Resource.h"
#include "Win32Text.h"

namespace {

// Posted at the end of WM_INITDIALOG: the first message of the modal run, with the window shown.
constexpr UINT kShownMessage = WM_APP + 1;

} // namespace

ui::IListControl& CWin32DialogWindow::GetListControl(int nId) {
    std::unique_ptr<CWin32ListControl>& list = m_lists[nId];
    if (!list)
        list = std::make_unique<CWin32ListControl>(::GetDlgItem(m_hWnd, nId));
    return *list;
}

void CWin32DialogWindow::SetControlText(int nId, std::u16string_view text) {
    ::SetDlgItemTextW(m_hWnd, nId, win32::WideString(text).c_str());
}

std::u16string CWin32DialogWindow::GetControlText(int nId) const {
    const HWND control = ::GetDlgItem(m_hWnd, nId);
    std::u16string text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, u'\0');
    const int copied =
        ::GetWindowTextW(control, win32::WritablePointer(text), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

void CWin32DialogWindow::SetIcon(ui::IconHandle icon, bool bBigIcon) {
    const HICON hIcon = static_cast<HICON>(const_cast<void*>(icon.m_pIcon));
    if (bBigIcon)
        m_hIcon = hIcon;
    ::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                   reinterpret_cast<LPARAM>(hIcon));
}

void CWin32DialogWindow::SetAccessibleName(int nId, std::u16string_view name) {
    // The list view has no label of its own to take a name from: annotate it.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccPropServices* services = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        const std::wstring text = win32::WideString(name);
        services->SetHwndPropStr(::GetDlgItem(m_hWnd, nId), static_cast<DWORD>(OBJID_CLIENT),
                                 CHILDID_SELF, PROPID_ACC_NAME, text.c_str());
        services->Release();
    }
    if (SUCCEEDED(com))
        ::CoUninitialize();
}

void CWin32DialogWindow::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
}

BOOL CWin32DialogWindow::OnInitDialog(HWND hWnd) {
    m_hWnd = hWnd;
    const bool bDefaultFocus = m_events.OnInitDialog(*this);
    // The template asks for position 0,0: a dialog without a parent opens in the middle of the
    // screen it is on.
    CenterOnScreen();

    RECT base{0, 0, 4, 8};
    ::MapDialogRect(m_hWnd, &base);
    m_baseUnits = {base.right, base.bottom};
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    m_minTrackSize = {window.right - window.left, window.bottom - window.top};
    ::DragAcceptFiles(m_hWnd, TRUE);
    ::PostMessageW(m_hWnd, kShownMessage, 0, 0);
    return bDefaultFocus ? TRUE : FALSE;
}

void CWin32DialogWindow::CenterOnScreen() {
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    int x = work.left + (work.right - work.left - width) / 2;
    int y = work.top + (work.bottom - work.top - height) / 2;
    // A window larger than the screen keeps its title bar on it.
    if (x < work.left)
        x = work.left;
    if (y < work.top)
        y = work.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWin32DialogWindow::OnShown() {
    // The system hides focus rectangles until a key is pressed; the dialog shows where the
    // keyboard is from the start.
    ::SendMessageW(m_hWnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    m_events.OnShown();
}

void CWin32DialogWindow::OnSize() {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    std::vector<std::pair<HWND, ui::PixelRect>> moves;
    for (const ui::ControlTemplate& control : m_dialog.m_controls) {
        if (control.m_nAnchor == 0)
            continue;
        if (const HWND child = ::GetDlgItem(m_hWnd, control.m_nId))
            moves.emplace_back(child, ui::ControlRectForClient(control, m_dialog, m_baseUnits,
                                                               client.right, client.bottom));
    }
    HDWP positions = ::BeginDeferWindowPos(static_cast<int>(moves.size()));
    for (const auto& [child, rect] : moves)
        if (positions != nullptr)
            positions = ::DeferWindowPos(positions, child, nullptr, rect.x, rect.y, rect.cx,
                                         rect.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (positions != nullptr)
        ::EndDeferWindowPos(positions);
    // Buttons that moved leave their old picture behind otherwise.
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWin32DialogWindow::OnDropFiles(HDROP hDrop) {
    std::vector<std::u16string> paths;
    const UINT count = ::DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        std::wstring path(::DragQueryFileW(hDrop, index, nullptr, 0) + 1, L'\0');
        path.resize(::DragQueryFileW(hDrop, index, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(win32::U16String(path));
    }
    ::DragFinish(hDrop);
    m_events.OnDropFiles(paths);
}

BOOL CWin32DialogWindow::OnNotify(const NMHDR& header, LRESULT& result) {
    const auto list = m_lists.find(static_cast<int>(header.idFrom));
    if (list == m_lists.end() || header.hwndFrom != list->second->GetSafeHwnd())
        return FALSE;
    if (header.code == LVN_KEYDOWN) {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        const bool control = ::GetKeyState(VK_CONTROL) < 0;
        if (control && key.wVKey == 'C')
            m_events.OnCommand(ID_EDIT_COPY);
        else if (control && key.wVKey == 'A')
            m_events.OnCommand(ID_EDIT_SELECT_ALL);
        else
            return FALSE;
        result = 0;
        return TRUE;
    }
    if (header.code == LVN_GETINFOTIPW) {
        // The tip names no column: take the cell under the mouse, and show its text only when the
        // column cuts it short.
        auto& tip = const_cast<NMLVGETINFOTIPW&>(reinterpret_cast<const NMLVGETINFOTIPW&>(header));
        LVHITTESTINFO hit{};
        ::GetCursorPos(&hit.pt);
        ::ScreenToClient(header.hwndFrom, &hit.pt);
        ::SendMessageW(header.hwndFrom, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        const std::optional<std::u16string> text =
            hit.iItem == tip.iItem ? list->second->CutCellText(hit.iItem, hit.iSubItem)
                                   : std::nullopt;
        if (tip.pszText != nullptr && tip.cchTextMax > 0) {
            const std::wstring shown = text ? win32::WideString(*text) : std::wstring();
            const std::size_t room = static_cast<std::size_t>(tip.cchTextMax) - 1;
            const std::size_t length = std::min(shown.size(), room);
            shown.copy(tip.pszText, length);
            tip.pszText[length] = L'\0';
        }
        result = 0;
        return TRUE;
    }
    return FALSE;
}

void CWin32DialogWindow::OnPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - cxIcon + 1) / 2;
    const int y = (client.bottom - client.top - cyIcon + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
}

INT_PTR CALLBACK CWin32DialogWindow::DialogProc(HWND hWnd, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* window = reinterpret_cast<CWin32DialogWindow*>(lParam);
        ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        return window->OnInitDialog(hWnd);
    }
    auto* window = reinterpret_cast<CWin32DialogWindow*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    if (window == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        // Buttons, and IDOK / IDCANCEL from the dialog manager's keyboard handling and the close
        // box; the edit field's notifications are of no interest.
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        window->m_events.OnCommand(LOWORD(wParam));
        return TRUE;
    case WM_PAINT:
        if (!::IsIconic(hWnd))
            return FALSE;
        window->OnPaint();
        return TRUE;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(window->OnQueryDragIcon());
    case kShownMessage:
        window->OnShown();
        return TRUE;
    case WM_GETMINMAXINFO:
        if (window->m_minTrackSize.x == 0)
            return FALSE;
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = window->m_minTrackSize;
        return TRUE;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            window->OnSize();
        return TRUE;
    case WM_DROPFILES:
        window->OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return TRUE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!window->OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result))
            return FALSE;
        ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    default:
        return FALSE;
    }
}
