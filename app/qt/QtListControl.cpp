/*
 * Adapts a QTableView, and the CStyleListModel it creates for it, into the report list the
 * dialog's logic drives. The constructor sets the view up once; column, row, selection and sort
 * calls then go to the model or to the header. Widths are measured through the same style calls
 * the view and header use, so a column sized from NeededCellWidth or NeededTitleWidth fits what is
 * drawn. SuspendDrawing and ResumeDrawing nest by a counter, and each call that changes how the
 * view looks ends with SyncFrozenColumn.
 */
#include "QtListControl.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>

#include "StyleListModel.h"
#include "StyleTableView.h"

// The model is created with the view as its parent, so Qt deletes it with the view; nothing here
// deletes m_pModel.
CQtListControl::CQtListControl(QTableView& view)
    : m_view(view), m_pModel(new CStyleListModel(&view)) {
    m_view.setModel(m_pModel);
    m_view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view.setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view.setShowGrid(false);
    m_view.setSortingEnabled(false);
    m_view.setWordWrap(false);
    m_view.setTabKeyNavigation(false);
    m_view.setCornerButtonEnabled(false);
    m_view.setTextElideMode(Qt::ElideRight);
    m_view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // One fixed height for every row: the view then never measures rows, which keeps a list of
    // a hundred thousand rows as quick as a short one.
    QHeaderView& rows = *m_view.verticalHeader();
    rows.hide();
    rows.setSectionResizeMode(QHeaderView::Fixed);
    rows.setMinimumSectionSize(1);
    // A row is four pixels taller than a line of text and a swatch three pixels shorter, so a
    // swatch fits inside its row: a 16-pixel font gives 20-pixel rows and 13-pixel swatches.
    rows.setDefaultSectionSize(m_view.fontMetrics().height() + 4);
    m_pModel->SetSwatchSize(m_view.fontMetrics().height() - 3, m_view.devicePixelRatioF());

    QHeaderView& titles = *m_view.horizontalHeader();
    titles.setSectionsClickable(true);
    titles.setSortIndicatorShown(false);
    titles.setHighlightSections(false);
    titles.setStretchLastSection(false);
    titles.setSectionResizeMode(QHeaderView::Interactive);
    titles.setMinimumSectionSize(1);
    // Called once the header is set up, so a frozen column starts from the same settings as the
    // view.
    SyncFrozenColumn();
}

void CQtListControl::SyncFrozenColumn() {
    // A plain QTableView fails the cast and nothing happens.
    if (auto* list = dynamic_cast<CStyleTableView*>(&m_view))
        list->SyncFrozenColumn();
}

void CQtListControl::SetExtendedStyle(unsigned nStyles) {
    m_view.setSelectionBehavior((nStyles & ui::kFullRowSelect) ? QAbstractItemView::SelectRows
                                                               : QAbstractItemView::SelectItems);
    m_view.setShowGrid((nStyles & ui::kGridLines) != 0);
    SyncFrozenColumn();
}

void CQtListControl::InsertColumn(int nCol, std::u16string_view title, bool bCentered,
                                  int nWidthPixels) {
    const int count = m_pModel->columnCount();
    // The column is clamped to 0 through count: with 3 columns, -1 inserts at 0 and 7 appends at
    // 3.
    const int at = nCol < 0 ? 0 : (nCol > count ? count : nCol);
    m_pModel->InsertColumn(at, title, bCentered);
    m_view.horizontalHeader()->resizeSection(at, nWidthPixels);
}

int CQtListControl::GetColumnCount() const {
    return m_view.horizontalHeader()->count();
}

std::u16string CQtListControl::GetColumnTitle(int nCol) const {
    return m_pModel->ColumnTitle(nCol);
}

int CQtListControl::GetColumnWidth(int nCol) const {
    return m_view.horizontalHeader()->sectionSize(nCol);
}

void CQtListControl::SetColumnWidth(int nCol, int nWidthPixels) {
    m_view.horizontalHeader()->resizeSection(nCol, nWidthPixels);
}

int CQtListControl::NeededCellWidth(std::u16string_view text, bool bSwatch) const {
    // Measured as the view's delegate measures a cell.
    QStyleOptionViewItem option;
    option.initFrom(&m_view);
    option.font = m_view.font();
    option.fontMetrics = m_view.fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QString::fromStdU16String(std::u16string(text));
    // No eliding here, so the width returned is that of the whole text, not of what the view would
    // cut it to.
    option.displayAlignment = Qt::AlignCenter;
    option.textElideMode = Qt::ElideNone;
    if (bSwatch) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        // The swatch is measured as a square of the model's swatch side at the left of the text,
        // as the view draws it.
        option.decorationSize = QSize(m_pModel->SwatchSide(), m_pModel->SwatchSide());
        option.decorationPosition = QStyleOptionViewItem::Left;
    }
    const QSize size =
        m_view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &m_view);
    // A grid line takes a pixel of the column.
    return size.width() + (m_view.showGrid() ? 1 : 0);
}

int CQtListControl::NeededTitleWidth(std::u16string_view title, bool bSortIndicator) const {
    // Measured as the header measures a section.
    const QHeaderView& titles = *m_view.horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(&titles);
    option.orientation = Qt::Horizontal;
    option.text = QString::fromStdU16String(std::u16string(title));
    option.textAlignment = Qt::AlignCenter;
    option.fontMetrics = titles.fontMetrics();
    const QStyle& style = *titles.style();
    const QSize size = style.sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &titles);
    // Without a sort indicator the section's own size is enough.
    if (!bSortIndicator)
        return size.width();
    // Room for the indicator is taken as a square as high as the header plus the header margin: a
    // 60-pixel title in a 22-pixel header with a 4-pixel margin needs 86.
    return size.width() + size.height() +
           style.pixelMetric(QStyle::PM_HeaderMargin, &option, &titles);
}

void CQtListControl::SetRows(const CPlotStyleTable& table, std::span<const std::size_t> rows) {
    m_pModel->SetRows(table, rows);
}

int CQtListControl::GetItemCount() const {
    return m_pModel->rowCount();
}

void CQtListControl::DeleteAllItems() {
    m_pModel->Clear();
}

void CQtListControl::SetSortIndicator(int nCol, ui::SortIndicator order) {
    QHeaderView& titles = *m_view.horizontalHeader();
    titles.setSortIndicatorShown(order != ui::SortIndicator::None);
    // None shows no indicator and passes section -1, so no section is marked; the order passed
    // then does not matter.
    titles.setSortIndicator(order == ui::SortIndicator::None ? -1 : nCol,
                            order == ui::SortIndicator::Descending ? Qt::DescendingOrder
                                                                   : Qt::AscendingOrder);
    SyncFrozenColumn();
}

std::vector<int> CQtListControl::GetSelectedItems() const {
    std::vector<int> rows;
    // Ranges rather than single indexes: a hundred thousand selected rows stay cheap.
    for (const QItemSelectionRange& range : m_view.selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    // Overlapping ranges can list a row twice; sorting and unique leave each row once, in
    // ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool CQtListControl::HasSelectedItems() const {
    return m_view.selectionModel()->hasSelection();
}

void CQtListControl::SelectAllItems() {
    m_view.selectAll();
}

void CQtListControl::SuspendDrawing() {
    // Only the outermost call turns drawing off; nested calls only add to the depth.
    if (m_nSuspendDepth++ > 0)
        return;
    m_view.setUpdatesEnabled(false);
    m_pModel->BeginBatch();
}

void CQtListControl::ResumeDrawing() {
    // A ResumeDrawing with nothing suspended is ignored, so the depth never goes below zero; only
    // the call that brings it to zero ends the batch and turns updates back on.
    if (m_nSuspendDepth == 0 || --m_nSuspendDepth > 0)
        return;
    // The model's batch ends before updates come back on, so the next paint shows the whole
    // batch's result.
    m_pModel->EndBatch();
    m_view.setUpdatesEnabled(true);
}
