#pragma once

#include "DovadudeUi.h"

class QTableView;
class CStyleListModel;

// The report list on a QTableView over a CStyleListModel. Owned by the dialog window; the view
// and the model are owned by Qt's widget tree.
class CQtListControl : public ui::IListControl {
public:
    // Makes `view` a report list: no row header, titles that can be pressed but sort nothing,
    // read-only cells, one fixed row height, Tab leaving the list.
    explicit CQtListControl(QTableView& view);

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

    void SuspendDrawing() override;
    void ResumeDrawing() override;

    QTableView& View() const { return m_view; }
    CStyleListModel& Model() const { return *m_pModel; }

private:
    // The list's settings to the view that keeps the Name column in place, where it has one.
    void SyncFrozenColumn();

    QTableView& m_view;
    CStyleListModel* m_pModel;
    int m_nSuspendDepth = 0;
};
