#include "Win32ListControl.h"

#include <commctrl.h>
#include <new>
#include <string>

#include "Win32Text.h"

void CWin32ListControl::SetExtendedStyle(unsigned nStyles) {
    DWORD styles = 0;
    if (nStyles & ui::kFullRowSelect)
        styles |= LVS_EX_FULLROWSELECT;
    if (nStyles & ui::kGridLines)
        styles |= LVS_EX_GRIDLINES;
    // A mask of 0 replaces every extended style.
    ::SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(styles));
}

void CWin32ListControl::InsertColumn(int nCol, std::u16string_view title, bool bCentered,
                                     int nWidthPixels) {
    std::wstring text = win32::WideString(title);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = bCentered ? LVCFMT_CENTER : LVCFMT_LEFT;
    column.cx = nWidthPixels;
    column.pszText = text.data();
    ::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol),
                   reinterpret_cast<LPARAM>(&column));
}

int CWin32ListControl::GetColumnCount() const {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    return static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

std::u16string CWin32ListControl::GetColumnTitle(int nCol) const {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    wchar_t text[260] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    if (!::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(nCol),
                        reinterpret_cast<LPARAM>(&item)))
        return {};
    return win32::U16String(text);
}

int CWin32ListControl::GetItemCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

void CWin32ListControl::DeleteAllItems() {
    ::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
}

int CWin32ListControl::InsertItem(int nItem, std::u16string text) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = win32::WritablePointer(text);
    const int row = static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // The list view refuses a row only when it cannot get the memory for it.
    if (row < 0)
        throw std::bad_alloc();
    return row;
}

void CWin32ListControl::SetItemText(int nItem, int nSubItem, std::u16string text) {
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = win32::WritablePointer(text);
    // For a row that exists, only memory can be missing.
    if (!::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem),
                        reinterpret_cast<LPARAM>(&item)) &&
        nItem >= 0 && nItem < GetItemCount())
        throw std::bad_alloc();
}

std::u16string CWin32ListControl::GetItemText(int nItem, int nSubItem) const {
    // The list reports only how much it copied: grow the room until the text fits with room to
    // spare, so that a long cell comes back whole.
    std::u16string text;
    for (int room = 256;; room *= 2) {
        text.assign(static_cast<std::size_t>(room), u'\0');
        LVITEMW item{};
        item.iSubItem = nSubItem;
        item.pszText = win32::WritablePointer(text);
        item.cchTextMax = room;
        const int copied = static_cast<int>(::SendMessageW(
            m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
        if (copied < room - 1) {
            text.resize(static_cast<std::size_t>(copied));
            return text;
        }
    }
}

void CWin32ListControl::SuspendDrawing() {
    ::LockWindowUpdate(m_hWnd);
}

void CWin32ListControl::ResumeDrawing() {
    ::LockWindowUpdate(nullptr);
}
