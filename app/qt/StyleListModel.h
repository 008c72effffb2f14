#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

// The texts of a report list: column titles and rows of cells, held as the list's owner hands
// them over and turned into display strings only for the rows on screen. Between BeginBatch and
// EndBatch changes are gathered silently and the views see one reset at the end.
class CStyleListModel : public QAbstractTableModel {
public:
    explicit CStyleListModel(QObject* parent = nullptr);

    void InsertColumn(int nCol, std::u16string_view title, bool bCentered);
    std::u16string ColumnTitle(int nCol) const;

    void Clear();
    // Inserts a row before nRow (appends past the end); returns its position.
    int InsertRow(int nRow, std::u16string firstCell);
    void SetCell(int nRow, int nCol, std::u16string text);
    std::u16string Cell(int nRow, int nCol) const;

    void BeginBatch();
    void EndBatch();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Column {
        std::u16string m_strTitle;
        bool m_bCentered;
    };

    std::size_t Stride() const { return m_columns.empty() ? 1 : m_columns.size(); }
    bool IsCell(int nRow, int nCol) const;

    std::vector<Column> m_columns;
    std::vector<std::u16string> m_cells; // row after row, Stride() cells each
    int m_nRows = 0;
    int m_nBatchDepth = 0;
};
