#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>
#include <windows.h>

#include <commctrl.h>

#include "DovadudeUi.h"

// The report list on a virtual Win32 list view (SysListView32 with LVS_OWNERDATA) and its header:
// the list view keeps only the row count and which rows are selected, and asks for a cell's text
// and colour square when it draws the cell (OnNotify).
class CWin32ListControl : public ui::IListControl {
public:
    explicit CWin32ListControl(HWND hWnd) : m_hWnd(hWnd) {}
    ~CWin32ListControl() override;
    CWin32ListControl(const CWin32ListControl&) = delete;
    CWin32ListControl& operator=(const CWin32ListControl&) = delete;

    // Puts a list view of the same place, id, styles and order among its siblings in place of
    // `list`, made with LVS_OWNERDATA, which a list view takes only when it is created. Returns
    // the new one, or `list` when it could not be made.
    static HWND ReplaceWithVirtualList(HWND list);

    void SetExtendedStyle(unsigned nStyles) override;
    void InsertColumn(int nCol, std::u16string_view title, bool bCentered,
                      int nWidthPixels) override;
    int GetColumnCount() const override;
    std::u16string GetColumnTitle(int nCol) const override;
    int GetColumnWidth(int nCol) const override;
    void SetColumnWidth(int nCol, int nWidthPixels) override;
    int NeededCellWidth(std::u16string_view text, bool bSwatch) const override;
    int NeededTitleWidth(std::u16string_view title, bool bSortIndicator) const override;

    void SetRows(const CPlotStyleTable& table, std::span<const std::size_t> rows) override;
    int GetItemCount() const override;
    void DeleteAllItems() override;
    std::vector<int> GetSelectedItems() const override;
    bool HasSelectedItems() const override;
    void SelectAllItems() override;
    void SetSortIndicator(int nCol, ui::SortIndicator order) override;

    // LockWindowUpdate: the system allows one locked window at a time.
    void SuspendDrawing() override;
    void ResumeDrawing() override;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // Answers the list view's questions about its rows: a cell's text and image
    // (LVN_GETDISPINFOW) and the row whose name begins with what the user typed
    // (LVN_ODFINDITEMW). False for any other notification.
    bool OnNotify(const NMHDR& header, LRESULT& result);

    // The text a cell shows (a long one cut short, ui::ShownText); empty outside the rows.
    std::u16string CellText(int nItem, int nSubItem) const;
    // The text of a cell that its column shows cut short; nothing when the whole text fits.
    std::optional<std::u16string> CutCellText(int nItem, int nSubItem) const;

private:
    bool MakeSwatchList();
    int SwatchImage(std::uint32_t nRGB);
    int FindRow(const NMLVFINDITEMW& find) const;

    HWND m_hWnd;
    const CPlotStyleTable* m_pTable = nullptr;
    std::span<const std::size_t> m_rows;
    HIMAGELIST m_hSwatches = nullptr; // owned: the list does not destroy a shared image list
    std::map<std::uint32_t, int> m_swatchImages;
};
