#pragma once

#include <windows.h>

#include "DovadudeUi.h"

// The report list on a Win32 list view (SysListView32) and its header.
class CWin32ListControl : public ui::IListControl {
public:
    explicit CWin32ListControl(HWND hWnd) : m_hWnd(hWnd) {}

    void SetExtendedStyle(unsigned nStyles) override;
    void InsertColumn(int nCol, std::u16string_view title, bool bCentered,
                      int nWidthPixels) override;
    int GetColumnCount() const override;
    std::u16string GetColumnTitle(int nCol) const override;

    int GetItemCount() const override;
    void DeleteAllItems() override;
    int InsertItem(int nItem, std::u16string text) override;
    void SetItemText(int nItem, int nSubItem, std::u16string text) override;
    std::u16string GetItemText(int nItem, int nSubItem) const override;

    // LockWindowUpdate: the system allows one locked window at a time.
    void SuspendDrawing() override;
    void ResumeDrawing() override;

    HWND GetSafeHwnd() const { return m_hWnd; }

private:
    HWND m_hWnd;
};
