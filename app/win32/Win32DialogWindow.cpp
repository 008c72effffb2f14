#include "Win32DialogWindow.h"

#include <string>

#include "Win32Text.h"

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

void CWin32DialogWindow::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
}

BOOL CWin32DialogWindow::OnInitDialog(HWND hWnd) {
    m_hWnd = hWnd;
    const bool bDefaultFocus = m_events.OnInitDialog(*this);
    // The template asks for position 0,0: a dialog without a parent opens in the middle of the
    // screen it is on.
    CenterOnScreen();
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
    default:
        return FALSE;
    }
}
