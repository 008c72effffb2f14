#include "StyleTableView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QToolTip>

#include "Resource.h"

CStyleTableView::CStyleTableView(QWidget* parent) : QTableView(parent) {
    horizontalHeader()->viewport()->installEventFilter(this);
}

void CStyleTableView::keyboardSearch(const QString& search) {
    // The search runs from the current row in the current column: move to the name first.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() != 0)
        selectionModel()->setCurrentIndex(current.siblingAtColumn(0),
                                          QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
}

bool CStyleTableView::IsCellTextCut(const QModelIndex& index) const {
    if (!index.isValid())
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return itemDelegateForIndex(index)->sizeHint(option, index).width() > option.rect.width();
}

bool CStyleTableView::IsTitleCut(int nColumn) const {
    const QHeaderView& titles = *horizontalHeader();
    if (nColumn < 0 || nColumn >= titles.count())
        return false;
    const QString title = model()->headerData(nColumn, Qt::Horizontal).toString();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &titles);
    return titles.fontMetrics().horizontalAdvance(title) + 2 * margin > titles.sectionSize(nColumn);
}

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
    QTableView::keyPressEvent(event);
}

bool CStyleTableView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (IsCellTextCut(index))
        QToolTip::showText(help->globalPos(), index.data(Qt::ToolTipRole).toString(), viewport(),
                           visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

bool CStyleTableView::eventFilter(QObject* watched, QEvent* event) {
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
    return true;
}
