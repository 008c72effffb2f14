/*
 * Implements a list view whose first column stays in place while the others scroll sideways, and a
 * header that can hold the keyboard focus. CStyleTableView owns a second QTableView over the same
 * model and selection model. This frozen view lies over the list's left edge and shows only column
 * 0. Signals keep vertical scrolling, column 0's width and the sort indicator in step in both
 * directions. The main header is paired with the frozen view's header through SetOverlay, so the
 * overlay draws the focus frame of the main header's section 0. Tooltips for cut-off cells and
 * titles come from the list's viewport events and from event filters on the frozen and title
 * viewports.
 */
#include "StyleTableView.h"

#include <QAbstractItemModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <algorithm>

#include "DialogExtras.h"
#include "Resource.h"

CStyleHeaderView::CStyleHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // Reached by a click or by Up from the rows, never by Tab.
    setFocusPolicy(Qt::ClickFocus);
}

void CStyleHeaderView::SetOverlay(CStyleHeaderView* overlay) {
    m_pOverlay = overlay;
    overlay->m_pFocusSource = this;
}

// An out-of-range section falls back to 0. Both headers repaint because the overlay covers section
// 0 and draws its frame there. The list then scrolls the focused column into view.
void CStyleHeaderView::SetFocusedSection(int nSection) {
    if (nSection < 0 || nSection >= count())
        nSection = 0;
    m_nFocused = nSection;
    UpdateAccessibleName();
    viewport()->update();
    if (m_pOverlay != nullptr)
        m_pOverlay->viewport()->update();
    if (auto* list = dynamic_cast<CStyleTableView*>(parentWidget()))
        list->ScrollToColumn(m_nFocused);
}

// The overlay's m_pFocusSource is the main header, so it returns here and leaves the names to the
// main header.
void CStyleHeaderView::UpdateAccessibleName() {
    // A screen reader reads the title the keys are on, as it reads a focused cell.
    if (model() == nullptr || m_pFocusSource != this)
        return;
    setAccessibleName(model()->headerData(m_nFocused, Qt::Horizontal).toString());
    setAccessibleDescription(QStringLiteral("Column title; Space sorts by it"));
}

// Any modifier other than the keypad one passes the key on to the parent, so Ctrl and Shift
// combinations keep their dialog meanings.
void CStyleHeaderView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        event->ignore();
        return;
    }
    // Steps run in visual order, so Left and Right follow the sections as they are shown even
    // after they are moved. Hidden sections are skipped, and the focus stays put when no visible
    // section lies in that direction.
    const int visual = visualIndex(m_nFocused);
    const auto moveTo = [&](int from, int step) {
        for (int at = from; at >= 0 && at < count(); at += step)
            if (!isSectionHidden(logicalIndex(at))) {
                SetFocusedSection(logicalIndex(at));
                return;
            }
    };
    switch (event->key()) {
    case Qt::Key_Left:
        moveTo(visual - 1, -1);
        break;
    case Qt::Key_Right:
        moveTo(visual + 1, 1);
        break;
    case Qt::Key_Home:
        moveTo(0, 1);
        break;
    case Qt::Key_End:
        moveTo(count() - 1, -1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Select:
        // What a click on the title does.
        emit sectionClicked(m_nFocused);
        break;
    // Returns the focus to the rows on the current row, or on row 0 when there is none, in the
    // focused column, without changing the selection. In an empty model the index is invalid and
    // nothing moves.
    case Qt::Key_Down:
        if (auto* list = qobject_cast<QAbstractItemView*>(parentWidget())) {
            list->setFocus(Qt::OtherFocusReason);
            const QModelIndex current = list->currentIndex();
            const QModelIndex into =
                list->model()->index(current.isValid() ? current.row() : 0, m_nFocused);
            if (into.isValid())
                list->selectionModel()->setCurrentIndex(into, QItemSelectionModel::NoUpdate);
        }
        break;
    default:
        // Enter, Esc and the rest go on to the dialog, as from any other control.
        event->ignore();
        return;
    }
    event->accept();
}

// Reapplies the focused section when the focus arrives, which redraws the frame and refreshes the
// accessible name and the scroll.
void CStyleHeaderView::focusInEvent(QFocusEvent* event) {
    QHeaderView::focusInEvent(event);
    SetFocusedSection(m_nFocused);
}

// The frame depends on hasFocus, so both headers repaint to remove it.
void CStyleHeaderView::focusOutEvent(QFocusEvent* event) {
    QHeaderView::focusOutEvent(event);
    viewport()->update();
    if (m_pOverlay != nullptr)
        m_pOverlay->viewport()->update();
}

// The frame is drawn only on the section that the focus source has focused, and only while that
// header has the focus. The overlay checks the main header, so it draws the frame on its copy of
// section 0, inset 2 pixels.
void CStyleHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (!m_pFocusSource->hasFocus() || logicalIndex != m_pFocusSource->m_nFocused)
        return;
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    frame.rect = rect.adjusted(2, 2, -2, -2);
    frame.backgroundColor = palette().color(QPalette::Button);
    painter->save();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, this);
    painter->restore();
}

CStyleTableView::CStyleTableView(QWidget* parent)
    : QTableView(parent), m_pTitles(new CStyleHeaderView(this)), m_pFrozen(new QTableView(this)) {
    // Filtering the titles' viewport lets eventFilter show tooltips for titles that are cut short.
    setHorizontalHeader(m_pTitles);
    m_pTitles->viewport()->installEventFilter(this);

    // The Name column over the list's left edge: no focus, no scroll bars of its own; a click
    // in it works the list's selection and gives the list the focus.
    QTableView& frozen = *m_pFrozen;
    frozen.setObjectName(QStringLiteral("IDC_LIST_STYLES_NAMES"));
    frozen.setAccessibleName(
        QString::fromUtf16(ui::kNameColumnAccessibleName.data(),
                           static_cast<qsizetype>(ui::kNameColumnAccessibleName.size())));
    frozen.setFocusPolicy(Qt::NoFocus);
    frozen.setFrameShape(QFrame::NoFrame);
    frozen.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen.setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen.setTabKeyNavigation(false);
    frozen.setCornerButtonEnabled(false);
    frozen.setContextMenuPolicy(Qt::CustomContextMenu);
    frozen.verticalHeader()->hide();
    auto* names = new CStyleHeaderView(&frozen);
    names->setFocusPolicy(Qt::NoFocus);
    frozen.setHorizontalHeader(names);
    m_pTitles->SetOverlay(names);
    for (QHeaderView* titles :
         {static_cast<QHeaderView*>(m_pTitles), static_cast<QHeaderView*>(names)}) {
        titles->setSectionsClickable(true);
        titles->setHighlightSections(false);
        titles->setStretchLastSection(false);
        titles->setSectionResizeMode(QHeaderView::Interactive);
        titles->setMinimumSectionSize(1);
    }
    // The list's viewport goes under the frozen view so that the fixed Name column paints on top.
    viewport()->stackUnder(&frozen);
    frozen.viewport()->installEventFilter(this);

    // A click on the overlay's title is re-sent as a click on the main header, so sorting has a
    // single source.
    connect(names, &QHeaderView::sectionClicked, m_pTitles, &QHeaderView::sectionClicked);
    // A resize of column 0 in either header is copied to the other. The width checks stop each
    // copy from echoing back.
    connect(names, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column == 0 && columnWidth(0) != size)
            m_pTitles->resizeSection(0, size);
    });
    // Column 0 in the main header also sets the frozen view's size, which follows that width.
    connect(m_pTitles, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column != 0)
            return;
        if (m_pFrozen->columnWidth(0) != size)
            m_pFrozen->setColumnWidth(0, size);
        PlaceFrozenColumn();
    });
    connect(m_pTitles, &QHeaderView::sortIndicatorChanged, names,
            [names](int column, Qt::SortOrder order) { names->setSortIndicator(column, order); });
    // Vertical positions are mirrored both ways. setValue with an unchanged value emits nothing,
    // so the pair does not loop.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen.verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(frozen.verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The frozen view never takes the focus, so a press in it hands the focus to the list. The
    // selection is already shared through the selection model.
    connect(&frozen, &QAbstractItemView::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    // Maps the point into the list's viewport coordinates and re-emits the request as the list's
    // own, but only when the list itself uses custom menus.
    connect(&frozen, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (contextMenuPolicy() == Qt::CustomContextMenu)
            emit customContextMenuRequested(
                viewport()->mapFromGlobal(m_pFrozen->viewport()->mapToGlobal(at)));
    });
}

// The selection model is shared only after setModel, because setModel gives the frozen view a
// fresh one. Column inserts and model resets trigger a resync, because new columns arrive shown in
// the frozen view.
void CStyleTableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    m_pFrozen->setModel(model);
    m_pFrozen->setSelectionModel(selectionModel());
    if (model == nullptr)
        return;
    connect(model, &QAbstractItemModel::columnsInserted, this, [this] { SyncFrozenColumn(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { SyncFrozenColumn(); });
    SyncFrozenColumn();
}

// Copies the list's display settings and row height onto the frozen view and hides every column
// but 0, so both views lay out the same rows at the same heights.
void CStyleTableView::SyncFrozenColumn() {
    QTableView& frozen = *m_pFrozen;
    frozen.setSelectionBehavior(selectionBehavior());
    frozen.setSelectionMode(selectionMode());
    frozen.setShowGrid(showGrid());
    frozen.setWordWrap(wordWrap());
    frozen.setTextElideMode(textElideMode());
    frozen.setVerticalScrollMode(verticalScrollMode());
    QHeaderView& rows = *frozen.verticalHeader();
    rows.setSectionResizeMode(QHeaderView::Fixed);
    rows.setMinimumSectionSize(1);
    rows.setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    QHeaderView& names = *frozen.horizontalHeader();
    names.setSortIndicatorShown(m_pTitles->isSortIndicatorShown());
    names.setSortIndicator(m_pTitles->sortIndicatorSection(), m_pTitles->sortIndicatorOrder());
    const int columns = model() != nullptr ? model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column)
        frozen.setColumnHidden(column, column != 0);
    if (columns > 0)
        frozen.setColumnWidth(0, columnWidth(0));
    PlaceFrozenColumn();
}

void CStyleTableView::PlaceFrozenColumn() {
    // The frozen view is hidden when there is no model, no column, or column 0 is hidden.
    const bool shown = model() != nullptr && model()->columnCount() > 0 && !isColumnHidden(0);
    m_pFrozen->setVisible(shown);
    if (!shown)
        return;
    // The frozen header takes the main header's height so the rows line up. The view's width is
    // column 0's, capped at the viewport, and it starts inside the frame to cover the title as
    // well as the cells.
    const int header = m_pTitles->isHidden() ? 0 : m_pTitles->height();
    m_pFrozen->horizontalHeader()->setFixedHeight(header);
    m_pFrozen->horizontalHeader()->setVisible(header > 0);
    m_pFrozen->setGeometry(frameWidth(), frameWidth(),
                           std::min(columnWidth(0), viewport()->width()),
                           viewport()->height() + header);
}

void CStyleTableView::ScrollToColumn(int nColumn) {
    // The Name column is always in view.
    if (nColumn <= 0 || model() == nullptr || nColumn >= model()->columnCount())
        return;
    // clear is the width covered by the frozen view. With clear 100 and a column whose left edge
    // is at 60 while the scroll value is 300, the value becomes 260 and the column starts at 100.
    // A column past the right edge moves by its overflow, but never so far that its left edge goes
    // under the frozen view.
    const int clear = m_pFrozen->isVisible() ? m_pFrozen->width() : 0;
    const int left = columnViewportPosition(nColumn);
    const int right = left + columnWidth(nColumn);
    QScrollBar& sideways = *horizontalScrollBar();
    if (left < clear)
        sideways.setValue(sideways.value() - (clear - left));
    else if (right > viewport()->width())
        sideways.setValue(sideways.value() + std::min(right - viewport()->width(), left - clear));
}

// The base scrollTo may scroll sideways. For column 0, which the frozen view always shows, the old
// position is put back; other columns are scrolled clear of the frozen view instead.
void CStyleTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    if (index.column() == 0)
        horizontalScrollBar()->setValue(sideways);
    else
        ScrollToColumn(index.column());
}

// The frozen view's size follows the viewport and the header height, so it is placed again after
// every resize.
void CStyleTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    PlaceFrozenColumn();
}

// Header and scroll bar changes can move the viewport, so the frozen view is placed again here
// too.
void CStyleTableView::updateGeometries() {
    QTableView::updateGeometries();
    PlaceFrozenColumn();
}

void CStyleTableView::keyboardSearch(const QString& search) {
    // The search runs from the current row in the current column: move to the name first.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() != 0)
        selectionModel()->setCurrentIndex(current.siblingAtColumn(0),
                                          QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
}

// The text counts as cut when the delegate's preferred width exceeds the cell's visible rectangle.
bool CStyleTableView::IsCellTextCut(const QModelIndex& index) const {
    if (!index.isValid())
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return itemDelegateForIndex(index)->sizeHint(option, index).width() > option.rect.width();
}

// The title counts as cut when its text width plus the header margin on both sides exceeds the
// section width.
bool CStyleTableView::IsTitleCut(int nColumn) const {
    const QHeaderView& titles = *horizontalHeader();
    if (nColumn < 0 || nColumn >= titles.count())
        return false;
    const QString title = model()->headerData(nColumn, Qt::Horizontal).toString();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &titles);
    return titles.fontMetrics().horizontalAdvance(title) + 2 * margin > titles.sectionSize(nColumn);
}

// Copy and Select All go to the sink only when one is set; otherwise the base view handles them.
void CStyleTableView::keyPressEvent(QKeyEvent* event) {
    if (m_commandSink && event->matches(QKeySequence::Copy)) {
        m_commandSink(ID_EDIT_COPY);
        event->accept();
        return;
    }
    if (m_commandSink && event->matches(QKeySequence::SelectAll)) {
        m_commandSink(ID_EDIT_SELECT_ALL);
        event->accept();
        return;
    }
    // Up from the first row (or in an empty list) goes onto the titles, as onto a spreadsheet's
    // title row.
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Up && event->modifiers() == Qt::NoModifier &&
        !m_pTitles->isHidden() && (!current.isValid() || current.row() == 0)) {
        // The header's focused section starts at the current cell's column, so Down brings the
        // focus back to the same column.
        m_pTitles->setFocus(Qt::OtherFocusReason);
        m_pTitles->SetFocusedSection(current.isValid() ? current.column() : 0);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Shows the whole text only for a cut cell, and otherwise hides any open tooltip, so a fully
// visible cell never gets one.
void CStyleTableView::ShowCellToolTip(const QTableView& view, const QHelpEvent& help) {
    const QModelIndex index = view.indexAt(help.pos());
    if (IsCellTextCut(index))
        QToolTip::showText(help.globalPos(), index.data(Qt::ToolTipRole).toString(),
                           view.viewport(), view.visualRect(index));
    else
        QToolTip::hideText();
}

// Tooltips on the list's own viewport are handled here; those on the frozen viewport come through
// eventFilter.
bool CStyleTableView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    ShowCellToolTip(*this, *static_cast<QHelpEvent*>(event));
    return true;
}

// The title's tooltip is tied to that section's rectangle, so it hides once the pointer leaves the
// section.
bool CStyleTableView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched == m_pFrozen->viewport()) {
        ShowCellToolTip(*m_pFrozen, *static_cast<QHelpEvent*>(event));
        return true;
    }
    if (watched != horizontalHeader()->viewport() || event->type() != QEvent::ToolTip)
        return QTableView::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QHeaderView& titles = *horizontalHeader();
    const int column = titles.logicalIndexAt(help->pos());
    if (IsTitleCut(column))
        QToolTip::showText(help->globalPos(),
                           model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(),
                           titles.viewport(),
                           QRect(titles.sectionViewportPosition(column), 0,
                                 titles.sectionSize(column), titles.height()));
    else
        QToolTip::hideText();
    // Tooltip events on the titles are always consumed, so the header's own tooltip handling never
    // runs.
    return true;
}
