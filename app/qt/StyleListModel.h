#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <cstdint>
#include <string>
#include <vector>

// The texts of a report list: column titles and rows of cells. The cells' characters sit one
// after another in a single buffer and become display strings only for the rows on screen, so a
// rebuild of a hundred thousand rows costs no allocation per cell and its clearing is one step.
// Between BeginBatch and EndBatch changes are gathered silently and the views see one reset.
class CStyleListModel : public QAbstractTableModel {
public:
    explicit CStyleListModel(QObject* parent = nullptr);

    void InsertColumn(int nCol, std::u16string_view title, bool bCentered);
    std::u16string ColumnTitle(int nCol) const;

    void Clear();
    // Inserts a row before nRow (appends past the end); returns its position.
    int InsertRow(int nRow, std::u16string_view firstCell);
    void SetCell(int nRow, int nCol, std::u16string_view text);
    std::u16string Cell(int nRow, int nCol) const;
    // A colour square (0xRRGGBB) before the cell's text, as its decoration.
    void SetCellSwatch(int nRow, int nCol, std::uint32_t nRGB);
    // The side of the squares in pixels, and the device pixel ratio they are drawn for.
    void SetSwatchSize(int nSide, qreal dDevicePixelRatio);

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

    static constexpr std::uint32_t kNoSwatch = 0xFFFFFFFFu;

    struct Span {
        std::size_t m_nStart = 0; // into m_text
        std::uint32_t m_nLength = 0;
        std::uint32_t m_nSwatch = kNoSwatch; // 0xRRGGBB
    };

    std::size_t Stride() const { return m_columns.empty() ? 1 : m_columns.size(); }
    bool IsCell(int nRow, int nCol) const;
    Span& CellSpan(int nRow, int nCol) {
        return m_cells[static_cast<std::size_t>(nRow) * Stride() + static_cast<std::size_t>(nCol)];
    }
    const Span& CellSpan(int nRow, int nCol) const {
        return m_cells[static_cast<std::size_t>(nRow) * Stride() + static_cast<std::size_t>(nCol)];
    }
    Span Append(std::u16string_view text);
    QPixmap Swatch(std::uint32_t nRGB) const;

    std::vector<Column> m_columns;
    std::vector<Span> m_cells; // row after row, Stride() cells each
    // Every cell text ever set since the last Clear; a replaced text stays behind unused.
    std::u16string m_text;
    int m_nRows = 0;
    int m_nBatchDepth = 0;
    int m_nSwatchSide = 12;
    qreal m_dSwatchPixelRatio = 1.0;
    // A table has few distinct colours; each square is drawn once.
    mutable QHash<std::uint32_t, QPixmap> m_swatches;
};
