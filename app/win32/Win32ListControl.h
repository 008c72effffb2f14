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
//
// The Name column stays in view while the list scrolls sideways: a second list view, a child of
// the list over its left edge, shows that column alone for the same rows. The list leads: its
// top row, its first column's width and its titles' sort arrows are copied to the names as they
// change, and the selection and the focused row are kept equal both ways. The names take no
// focus; a click in them is a click in the list, which lies beneath at the same point.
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

    // Makes the names' list view (once). Nothing changes where it cannot be made.
    void KeepNameColumnInView();
    // The names' list view; null before KeepNameColumnInView or where it could not be made.
    HWND GetNameColumnHwnd() const { return m_hNames; }
    // The list itself or its names: a notification from either is the list's.
    bool IsOwnWindow(HWND hWnd) const {
        return hWnd != nullptr && (hWnd == m_hWnd || hWnd == m_hNames);
    }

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

    // The names over the list's left edge as wide as its first column, as high as its client
    // area, scrolled to its top row; hidden while the list has no column.
    void SyncNameColumn();
    // The list scrolled to the names' top row, and given their first column's width, after
    // something scrolled or widened the names themselves.
    void FollowNameColumn();
    // The selection and focus of a row (-1: every row) or of rows [nFrom, nTo], as `from` has them
    // now, given to the other of the two list views.
    void MirrorState(HWND from, int nFrom, int nTo, UINT nMask, UINT nState);
    bool OnNameColumnDraw(NMLVCUSTOMDRAW& draw, LRESULT& result) const;
    static LRESULT CALLBACK ListProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK NamesProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);

    HWND m_hWnd;
    const CPlotStyleTable* m_pTable = nullptr;
    std::span<const std::size_t> m_rows;
    HIMAGELIST m_hSwatches = nullptr; // owned: the list does not destroy a shared image list
    std::map<std::uint32_t, int> m_swatchImages;
    HWND m_hNames = nullptr;   // a child of m_hWnd, destroyed with it
    bool m_bSyncing = false;   // copying the list's place to the names, or the names' to the list
    bool m_bMirroring = false; // copying a selection change to the other list view
    RECT m_namesShown{};       // what the names' window region lets show
};
