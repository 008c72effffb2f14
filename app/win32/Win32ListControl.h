#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>
#include <windows.h>

#include <commctrl.h>

#include "DovadudeUi.h"

// The report list on a Win32 list view (SysListView32) and its header.
class CWin32ListControl : public ui::IListControl {
public:
    explicit CWin32ListControl(HWND hWnd) : m_hWnd(hWnd) {}
    ~CWin32ListControl() override;
    CWin32ListControl(const CWin32ListControl&) = delete;
    CWin32ListControl& operator=(const CWin32ListControl&) = delete;

    void SetExtendedStyle(unsigned nStyles) override;
    void InsertColumn(int nCol, std::u16string_view title, bool bCentered,
                      int nWidthPixels) override;
    int GetColumnCount() const override;
    std::u16string GetColumnTitle(int nCol) const override;
    int GetColumnWidth(int nCol) const override;
    void SetColumnWidth(int nCol, int nWidthPixels) override;

    // Every row's shown texts are handed to the list view, which keeps them.
    void SetRows(const CPlotStyleTable& table, std::span<const std::size_t> rows) override;
    int GetItemCount() const override;
    void DeleteAllItems() override;
    std::u16string GetItemText(int nItem, int nSubItem) const;
    std::vector<int> GetSelectedItems() const override;
    void SelectAllItems() override;

    // LockWindowUpdate: the system allows one locked window at a time.
    void SuspendDrawing() override;
    void ResumeDrawing() override;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // The text of a cell that its column shows cut short; nothing when the whole text fits.
    std::optional<std::u16string> CutCellText(int nItem, int nSubItem) const;

private:
    int InsertItem(int nItem, std::u16string text);
    void SetItemText(int nItem, int nSubItem, std::u16string text);
    // An image of the list's small image list, one per colour, shown as the cell's image.
    void SetItemSwatch(int nItem, int nSubItem, std::uint32_t nRGB);

    HWND m_hWnd;
    HIMAGELIST m_hSwatches = nullptr; // owned: the list does not destroy a shared image list
    std::map<std::uint32_t, int> m_swatchImages;
};
