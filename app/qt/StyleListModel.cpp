#include "StyleListModel.h"

#include <QPainter>
#include <algorithm>
#include <limits>
#include <new>

namespace {

QVariant Alignment(bool bCentered) {
    return bCentered ? QVariant(static_cast<int>(Qt::AlignCenter))
                     : QVariant(static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter));
}

} // namespace

CStyleListModel::CStyleListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CStyleListModel::InsertColumn(int nCol, std::u16string_view title, bool bCentered) {
    nCol = std::clamp(nCol, 0, static_cast<int>(m_columns.size()));
    if (m_nBatchDepth == 0)
        beginInsertColumns({}, nCol, nCol);
    const std::size_t oldStride = Stride();
    m_columns.insert(m_columns.begin() + nCol, Column{std::u16string(title), bCentered});
    if (m_nRows > 0 && Stride() != oldStride) {
        // Rows inserted before any column kept their first cell; every row gets one more cell.
        std::vector<Span> cells(static_cast<std::size_t>(m_nRows) * Stride());
        for (std::size_t row = 0; row < static_cast<std::size_t>(m_nRows); ++row)
            for (std::size_t col = 0; col < oldStride; ++col) {
                const std::size_t to = col < static_cast<std::size_t>(nCol) ? col : col + 1;
                cells[row * Stride() + to] = m_cells[row * oldStride + col];
            }
        m_cells = std::move(cells);
    }
    if (m_nBatchDepth == 0)
        endInsertColumns();
}

std::u16string CStyleListModel::ColumnTitle(int nCol) const {
    if (nCol < 0 || nCol >= static_cast<int>(m_columns.size()))
        return {};
    return m_columns[static_cast<std::size_t>(nCol)].m_strTitle;
}

void CStyleListModel::Clear() {
    if (m_nBatchDepth == 0)
        beginResetModel();
    // The buffers keep their room for the next rebuild.
    m_cells.clear();
    m_text.clear();
    m_nRows = 0;
    if (m_nBatchDepth == 0)
        endResetModel();
}

int CStyleListModel::InsertRow(int nRow, std::u16string_view firstCell) {
    nRow = std::clamp(nRow, 0, m_nRows);
    if (m_nBatchDepth == 0)
        beginInsertRows({}, nRow, nRow);
    const std::size_t at = static_cast<std::size_t>(nRow) * Stride();
    if (nRow == m_nRows)
        m_cells.resize(m_cells.size() + Stride());
    else
        m_cells.insert(m_cells.begin() + static_cast<std::ptrdiff_t>(at), Stride(), Span{});
    m_cells[at] = Append(firstCell);
    ++m_nRows;
    if (m_nBatchDepth == 0)
        endInsertRows();
    return nRow;
}

bool CStyleListModel::IsCell(int nRow, int nCol) const {
    return nRow >= 0 && nRow < m_nRows && nCol >= 0 && static_cast<std::size_t>(nCol) < Stride();
}

void CStyleListModel::SetCell(int nRow, int nCol, std::u16string_view text) {
    if (!IsCell(nRow, nCol))
        return;
    const Span added = Append(text);
    Span& cell = CellSpan(nRow, nCol);
    cell.m_nStart = added.m_nStart;
    cell.m_nLength = added.m_nLength;
    if (m_nBatchDepth == 0) {
        const QModelIndex changed = index(nRow, nCol);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
}

std::u16string CStyleListModel::Cell(int nRow, int nCol) const {
    if (!IsCell(nRow, nCol))
        return {};
    const Span& span = CellSpan(nRow, nCol);
    return m_text.substr(span.m_nStart, span.m_nLength);
}

void CStyleListModel::SetCellSwatch(int nRow, int nCol, std::uint32_t nRGB) {
    if (!IsCell(nRow, nCol))
        return;
    CellSpan(nRow, nCol).m_nSwatch = nRGB & 0xFFFFFFu;
    if (m_nBatchDepth == 0) {
        const QModelIndex changed = index(nRow, nCol);
        emit dataChanged(changed, changed, {Qt::DecorationRole});
    }
}

void CStyleListModel::SetSwatchSize(int nSide, qreal dDevicePixelRatio) {
    m_nSwatchSide = std::max(nSide, 3);
    m_dSwatchPixelRatio = dDevicePixelRatio;
    m_swatches.clear();
}

QPixmap CStyleListModel::Swatch(std::uint32_t nRGB) const {
    const auto found = m_swatches.constFind(nRGB);
    if (found != m_swatches.constEnd())
        return *found;
    const int side = qRound(m_nSwatchSide * m_dSwatchPixelRatio);
    const int border = std::max(1, qRound(m_dSwatchPixelRatio));
    QPixmap swatch(side, side);
    // A dark grey frame keeps white and pale colours apart from a white row.
    swatch.fill(QColor(0x6D, 0x6D, 0x6D));
    QPainter painter(&swatch);
    painter.fillRect(border, border, side - 2 * border, side - 2 * border,
                     QColor(static_cast<QRgb>(nRGB)));
    painter.end();
    swatch.setDevicePixelRatio(m_dSwatchPixelRatio);
    m_swatches.insert(nRGB, swatch);
    return swatch;
}

CStyleListModel::Span CStyleListModel::Append(std::u16string_view text) {
    // A text longer than a span can hold is treated as one the memory cannot hold.
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    const Span span{m_text.size(), static_cast<std::uint32_t>(text.size())};
    m_text.append(text);
    return span;
}

void CStyleListModel::BeginBatch() {
    if (m_nBatchDepth++ == 0)
        beginResetModel();
}

void CStyleListModel::EndBatch() {
    if (m_nBatchDepth > 0 && --m_nBatchDepth == 0)
        endResetModel();
}

int CStyleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nRows;
}

int CStyleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CStyleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !IsCell(index.row(), index.column()))
        return {};
    const Span& span = CellSpan(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // the view shows it only where the cell cuts the text short
        return QString(reinterpret_cast<const QChar*>(m_text.data() + span.m_nStart),
                       static_cast<qsizetype>(span.m_nLength));
    case Qt::DecorationRole:
        return span.m_nSwatch == kNoSwatch ? QVariant() : QVariant(Swatch(span.m_nSwatch));
    case Qt::TextAlignmentRole:
        return Alignment(m_columns[static_cast<std::size_t>(index.column())].m_bCentered);
    default:
        return {};
    }
}

QVariant CStyleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(m_columns.size()))
        return {};
    const Column& column = m_columns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return QString::fromStdU16String(column.m_strTitle);
    case Qt::TextAlignmentRole:
        return Alignment(column.m_bCentered);
    default:
        return {};
    }
}

Qt::ItemFlags CStyleListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
