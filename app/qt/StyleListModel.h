#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "PlotStyleTable.h"

// The report list's model over a table: column titles, and rows that are styles of the table in
// the order given. A cell's text and colour square are made when the view asks for them, so the
// model costs nothing per row beyond the row positions its owner keeps, and a cell of millions
// of characters shows only its bounded beginning.
class CStyleListModel : public QAbstractTableModel {
public:
    explicit CStyleListModel(QObject* parent = nullptr);

    void InsertColumn(int nCol, std::u16string_view title, bool bCentered);
    std::u16string ColumnTitle(int nCol) const;

    // Shows the styles at `rows` of `table`; both must stay as they are until the next SetRows
    // or Clear.
    void SetRows(const CPlotStyleTable& table, std::span<const std::size_t> rows);
    void Clear();
    // The position in the table of the style shown at nRow, or -1.
    std::int64_t StyleAt(int nRow) const;
    const CPlotStyleTable* Table() const { return m_pTable; }

    // The side of the squares in pixels, and the device pixel ratio they are drawn for.
    void SetSwatchSize(int nSide, qreal dDevicePixelRatio);
    int SwatchSide() const { return m_nSwatchSide; }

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

    QPixmap Swatch(std::uint32_t nRGB) const;
    void BeginReset();
    void EndReset();

    std::vector<Column> m_columns;
    const CPlotStyleTable* m_pTable = nullptr;
    std::span<const std::size_t> m_rows;
    int m_nBatchDepth = 0;
    int m_nSwatchSide = 12;
    qreal m_dSwatchPixelRatio = 1.0;
    // A table has few distinct colours; each square is drawn once.
    mutable QHash<std::uint32_t, QPixmap> m_swatches;
};
