/*
 * Implements a Qt table model whose rows are positions into a plot style table held by pointer,
 * and whose columns are a list of titles with alignments. SetRows and Clear swap the table and the
 * row span inside a model reset. BeginBatch and EndBatch nest and open one reset for the outermost
 * pair, so InsertColumn, SetRows and Clear inside a batch send no signals of their own. data turns
 * a row into a style position through StyleAt, then asks ui::ShownCellText and ui::CellSwatch for
 * the cell's text and colour, drawing each colour square once into a cache that SetSwatchSize
 * empties.
 */
#include "StyleListModel.h"

#include <QPainter>
#include <algorithm>
#include <limits>
#include <new>

#include "ListCells.h"

namespace {

// Centred columns are centred both ways; the others sit left and vertically centred. This holds
// for cells and titles alike.
QVariant Alignment(bool bCentered) {
    return bCentered ? QVariant(static_cast<int>(Qt::AlignCenter))
                     : QVariant(static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter));
}

} // namespace

CStyleListModel::CStyleListModel(QObject* parent) : QAbstractTableModel(parent) {}

// An out-of-range nCol is clamped, so a negative one inserts at the front and one past the end
// appends; with 3 columns, nCol 7 becomes 3. Inside a batch the outer reset already covers the
// change, so no insert signals are sent.
void CStyleListModel::InsertColumn(int nCol, std::u16string_view title, bool bCentered) {
    nCol = std::clamp(nCol, 0, static_cast<int>(m_columns.size()));
    if (m_nBatchDepth == 0)
        beginInsertColumns({}, nCol, nCol);
    m_columns.insert(m_columns.begin() + nCol, Column{std::u16string(title), bCentered});
    if (m_nBatchDepth == 0)
        endInsertColumns();
}

// An out-of-range column gives an empty title rather than failing.
std::u16string CStyleListModel::ColumnTitle(int nCol) const {
    if (nCol < 0 || nCol >= static_cast<int>(m_columns.size()))
        return {};
    return m_columns[static_cast<std::size_t>(nCol)].m_strTitle;
}

// Skipped while a batch is open, so that only the batch's own reset reaches the views.
void CStyleListModel::BeginReset() {
    if (m_nBatchDepth == 0)
        beginResetModel();
}

void CStyleListModel::EndReset() {
    if (m_nBatchDepth == 0)
        endResetModel();
}

// The span is kept, not copied, so the caller's row positions must outlive it. A size above
// INT_MAX is refused with bad_alloc before any state changes.
void CStyleListModel::SetRows(const CPlotStyleTable& table, std::span<const std::size_t> rows) {
    // A view counts its rows in an int.
    if (rows.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::bad_alloc();
    BeginReset();
    m_pTable = &table;
    m_rows = rows;
    EndReset();
}

void CStyleListModel::Clear() {
    BeginReset();
    m_pTable = nullptr;
    m_rows = {};
    EndReset();
}

// Returns -1 when there is no table or the row is outside the span; otherwise returns the table
// position, widened so that -1 can mark "no style".
std::int64_t CStyleListModel::StyleAt(int nRow) const {
    if (m_pTable == nullptr || nRow < 0 || static_cast<std::size_t>(nRow) >= m_rows.size())
        return -1;
    return static_cast<std::int64_t>(m_rows[static_cast<std::size_t>(nRow)]);
}

// A side below 3 is raised to 3, which leaves room for the two one-unit frames and at least one
// unit of colour. The cache is emptied because its squares were drawn at the old size.
void CStyleListModel::SetSwatchSize(int nSide, qreal dDevicePixelRatio) {
    m_nSwatchSide = std::max(nSide, 3);
    m_dSwatchPixelRatio = dDevicePixelRatio;
    m_swatches.clear();
}

// Squares are cached by colour and drawn in device pixels. At side 12 and ratio 2 the square is 24
// pixels with a border of 2: the dark frame covers 0–1, the light frame 2–3, and the colour the
// middle 16 by 16. Setting the ratio afterwards makes it paint at 12 logical pixels.
QPixmap CStyleListModel::Swatch(std::uint32_t nRGB) const {
    const auto found = m_swatches.constFind(nRGB);
    if (found != m_swatches.constEnd())
        return *found;
    const int side = qRound(m_nSwatchSide * m_dSwatchPixelRatio);
    const int border = std::max(1, qRound(m_dSwatchPixelRatio));
    QPixmap swatch(side, side);
    // Two frames: the dark outer one sets white and pale colours apart from a light row, the
    // light inner one black and dark colours from a dark row.
    swatch.fill(QColor(0x40, 0x40, 0x40));
    QPainter painter(&swatch);
    painter.fillRect(border, border, side - 2 * border, side - 2 * border,
                     QColor(0xD8, 0xD8, 0xD8));
    painter.fillRect(2 * border, 2 * border, side - 4 * border, side - 4 * border,
                     QColor(static_cast<QRgb>(nRGB)));
    painter.end();
    swatch.setDevicePixelRatio(m_dSwatchPixelRatio);
    m_swatches.insert(nRGB, swatch);
    return swatch;
}

// Only the outermost BeginBatch starts a reset, and the depth counts nested calls. Three
// BeginBatch calls therefore need three EndBatch calls before the views get endResetModel.
void CStyleListModel::BeginBatch() {
    if (m_nBatchDepth++ == 0)
        beginResetModel();
}

// An EndBatch with no open batch does nothing, so the depth never goes below zero.
void CStyleListModel::EndBatch() {
    if (m_nBatchDepth > 0 && --m_nBatchDepth == 0)
        endResetModel();
}

// A valid parent always gets zero rows, since no row has children. With no table there are no
// rows, even if a span is kept.
int CStyleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || m_pTable == nullptr ? 0 : static_cast<int>(m_rows.size());
}

int CStyleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// A row with no style behind it, or a column past the titles, gives an empty value for every role.
QVariant CStyleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= static_cast<int>(m_columns.size()))
        return {};
    const std::int64_t style = StyleAt(index.row());
    if (style < 0)
        return {};
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // the view shows it only where the cell cuts the text short
        return QString::fromStdU16String(
            ui::ShownCellText(*m_pTable, static_cast<std::size_t>(style), column));
    // Only cells for which CellSwatch gives a colour get a square; the rest have no decoration.
    case Qt::DecorationRole: {
        const std::optional<std::uint32_t> rgb =
            ui::CellSwatch(*m_pTable, static_cast<std::size_t>(style), column);
        return rgb ? QVariant(Swatch(*rgb)) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return Alignment(m_columns[column].m_bCentered);
    default:
        return {};
    }
}

// Vertical headers have no content. A horizontal title gives the same text for display and for its
// tooltip.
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

// Every valid cell is enabled and selectable, but no cell is editable.
Qt::ItemFlags CStyleListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
