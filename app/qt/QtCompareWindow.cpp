/*
 * Shows a finished comparison in a dialog that owns the CComparison and offers two pages in a
 * QStackedWidget. Page 0 is read-only monospaced text of the differences, page 1 is two table
 * views side by side. "Visible only" swaps the text between two strings converted once in the
 * constructor, and "Side by side" flips the page. Each CSideModel keeps a reference into the owned
 * comparison rather than a copy, and the two views keep their scroll position and current row in
 * step through signal connections. CQtCompareTool::Open runs the comparison and keeps at most one
 * window, tracked by a QPointer that goes null when the window deletes itself on close.
 */
#include "QtCompareWindow.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "QtUi.h"
#include "StyleColumns.h"

namespace {

// Copies an explicit length, so the view needs no terminating zero.
QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// One side of the side-by-side view: the rows of the comparison with this side's cells; an
// empty row where the style is only in the other table.
class CSideModel : public QAbstractTableModel {
public:
    // `second` picks which table's cells this model shows; the comparison is referenced, so it
    // must live as long as the model.
    CSideModel(const ui::CComparison& comparison, bool second, QObject* parent)
        : QAbstractTableModel(parent), m_comparison(comparison), m_bSecond(second) {}

    // A flat table: only the invisible root has rows, one per row pair of the comparison, so both
    // sides always have the same row count.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_comparison.m_rows.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(StyleColumns.size());
    }
    // Only column titles are supplied; the row header is hidden in MakeSideView.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        return Q(StyleColumns[static_cast<std::size_t>(section)].m_strTitle);
    }
    // The colour lambda turns a missing RGB into an empty QVariant, so the view falls back to its
    // palette; QColor(QRgb) takes the colour as solid and ignores the alpha byte.
    QVariant data(const QModelIndex& index, int role) const override {
        const compare::CRowPair& row = m_comparison.m_rows[static_cast<std::size_t>(index.row())];
        const auto column = static_cast<std::size_t>(index.column());
        const auto colour = [](const std::optional<std::uint32_t>& rgb) -> QVariant {
            if (!rgb)
                return {};
            return QColor(static_cast<QRgb>(*rgb));
        };
        switch (role) {
        case Qt::DisplayRole:
            return Q(ui::SideCellText(m_comparison, row, m_bSecond, column));
        case Qt::BackgroundRole:
            return colour(ui::SideCellLookOf(row, m_bSecond, column).m_nBackground);
        case Qt::ForegroundRole:
            return colour(ui::SideCellLookOf(row, m_bSecond, column).m_nText);
        // An empty description yields no value, so assistive tools announce nothing extra for
        // unchanged cells.
        case Qt::AccessibleDescriptionRole: {
            const std::u16string_view description =
                ui::SideCellLookOf(row, m_bSecond, column).m_strDescription;
            if (description.empty())
                return {};
            return Q(description);
        }
        default:
            return {};
        }
    }

private:
    const ui::CComparison& m_comparison;
    bool m_bSecond;
};

} // namespace

// MakeSideView and the string members read m_comparison, which works because m_comparison is
// declared before every other member it feeds and so is moved in first.
CQtCompareWindow::CQtCompareWindow(QWidget* owner, std::unique_ptr<ui::CComparison> comparison)
    : QDialog(owner), m_comparison(std::move(comparison)), m_strAll(Q(m_comparison->m_strAll)),
      m_strVisible(Q(m_comparison->m_strVisible)), m_pText(new QPlainTextEdit(this)),
      m_pVisibleOnly(new QCheckBox(tr("Visible only"), this)),
      m_pCopy(new QPushButton(tr("Copy"), this)),
      m_pSideBySide(new QCheckBox(tr("Side by side"), this)), m_pPages(new QStackedWidget(this)),
      m_pFirst(MakeSideView(false)), m_pSecond(MakeSideView(true)) {
    setWindowTitle(Q(m_comparison->m_strTitle));
    // Closing deletes the window, which turns CQtCompareTool's QPointer to null.
    setAttribute(Qt::WA_DeleteOnClose);

    m_pText->setReadOnly(true);
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pText->setTabChangesFocus(true);
    m_pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pText->setAccessibleName(tr("Differences"));
    m_pVisibleOnly->setAccessibleName(tr("Visible only"));
    m_pVisibleOnly->setAccessibleDescription(tr("Leave out what the list does not show"));
    m_pCopy->setAccessibleName(tr("Copy"));
    // Without this, a focused Copy could become the button that Enter presses.
    m_pCopy->setAutoDefault(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_pCopy, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setAccessibleName(tr("Close"));
    // Both the Close button and Esc end up in reject, which closes and so deletes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pVisibleOnly, &QCheckBox::toggled, this, [this] { ShowText(); });
    // Copies what the text page shows at that moment, so the "Visible only" choice applies to the
    // clipboard.
    connect(m_pCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(Text()); });

    // The side-by-side page: the lists scroll and select together.
    auto* previous = new QPushButton(tr("&Previous change"), this);
    auto* next = new QPushButton(tr("&Next change"), this);
    previous->setAccessibleName(tr("Previous change"));
    next->setAccessibleName(tr("Next change"));
    for (QPushButton* button : {previous, next})
        button->setAutoDefault(false);
    connect(previous, &QPushButton::clicked, this, [this] { StepToChange(false); });
    connect(next, &QPushButton::clicked, this, [this] { StepToChange(true); });
    // Bare N and P step only while the side-by-side page is showing; on the text page they do
    // nothing.
    for (const auto& [key, forward] : {std::pair{Qt::Key_N, true}, {Qt::Key_P, false}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this, forward] {
            if (m_pSideBySide->isChecked())
                StepToChange(forward);
        });
    }
    // Each list's scroll bar drives the other's; the echo stops because setValue emits
    // valueChanged only on a change, e.g. first to 30, second set to 30, first set to 30 again,
    // nothing more.
    for (QTableView* view : {m_pFirst, m_pSecond}) {
        QTableView* other = view == m_pFirst ? m_pSecond : m_pFirst;
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, other->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [other](const QModelIndex& current) {
                    // The row test ends the back-and-forth between the two lists; the other list
                    // keeps its own column if it has a current cell, else column 0.
                    if (current.isValid() && other->currentIndex().row() != current.row())
                        other->setCurrentIndex(other->model()->index(
                            current.row(),
                            other->currentIndex().isValid() ? other->currentIndex().column() : 0));
                });
    }
    auto* sides = new QWidget(this);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_pFirst);
    lists->addWidget(m_pSecond);
    auto* steps = new QHBoxLayout;
    steps->addWidget(previous);
    steps->addWidget(next);
    steps->addStretch();
    auto* sideLayout = new QVBoxLayout(sides);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addLayout(lists);
    sideLayout->addLayout(steps);
    m_pPages->addWidget(m_pText);
    m_pPages->addWidget(sides);
    m_pSideBySide->setAccessibleName(tr("Side by side"));
    connect(m_pSideBySide, &QCheckBox::toggled, this, [this](bool side) {
        // Page 1 is `sides` and page 0 the text, following the order of addWidget above; "Visible
        // only" acts only on the text, so it is disabled on the list page.
        m_pPages->setCurrentIndex(side ? 1 : 0);
        m_pVisibleOnly->setEnabled(!side);
    });

    auto* options = new QHBoxLayout;
    options->addWidget(m_pVisibleOnly);
    options->addWidget(m_pSideBySide);
    options->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPages);
    layout->addLayout(options);
    layout->addWidget(buttons);
    setTabOrder(m_pText, m_pFirst);
    setTabOrder(m_pFirst, m_pSecond);
    setTabOrder(m_pSecond, previous);
    setTabOrder(previous, next);
    setTabOrder(next, m_pVisibleOnly);
    setTabOrder(m_pVisibleOnly, m_pSideBySide);
    setTabOrder(m_pSideBySide, m_pCopy);
    setTabOrder(m_pCopy, close);
    resize(720, 420);
    // Fills the text before the window is shown; the box starts unchecked, so the full text
    // appears.
    ShowText();
    m_pText->setFocus();
}

QTableView* CQtCompareWindow::MakeSideView(bool second) {
    auto* view = new QTableView(this);
    // The model is a child of its view and is deleted with it.
    view->setModel(new CSideModel(*m_comparison, second, view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->hide();
    // Only the file name reaches the accessible description, e.g. "dir/first.tbl" becomes
    // "first.tbl".
    const QFileInfo file(Q(second ? m_comparison->m_strSecondPath : m_comparison->m_strFirstPath));
    view->setAccessibleName(second ? tr("Second table") : tr("First table"));
    view->setAccessibleDescription(file.fileName());
    return view;
}

// Starts from the first list's current row, or NoPosition when it has none, and lets
// NextChangedRow pick the row; on NoPosition nothing moves and false comes back. Setting the same
// row on both views also fires the row-sync lambdas, which see equal rows and do nothing.
bool CQtCompareWindow::StepToChange(bool forward) {
    const QModelIndex current = m_pFirst->currentIndex();
    const std::size_t from =
        current.isValid() ? static_cast<std::size_t>(current.row()) : compare::NoPosition;
    const std::size_t row = compare::NextChangedRow(m_comparison->m_rows, from, forward);
    if (row == compare::NoPosition)
        return false;
    for (QTableView* view : {m_pFirst, m_pSecond}) {
        const QModelIndex index = view->model()->index(static_cast<int>(row), 0);
        view->setCurrentIndex(index);
        view->scrollTo(index);
    }
    return true;
}

QString CQtCompareWindow::Text() const {
    return m_pText->toPlainText();
}

void CQtCompareWindow::ShowText() {
    // setPlainText replaces the whole text, so switching the box also resets any selection in it.
    m_pText->setPlainText(m_pVisibleOnly->isChecked() ? m_strVisible : m_strAll);
}

void CQtCompareTool::Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) {
    std::unique_ptr<ui::CComparison> comparison = ui::AskAndCompare(m_ui, owner, shown);
    // A null result leaves any open comparison window as it is.
    if (!comparison)
        return;
    if (m_pWindow)
        m_pWindow->close();
    // An owner that is not a QWidget makes the cast yield null, and the window then opens without
    // a parent.
    m_pWindow = new CQtCompareWindow(dynamic_cast<QWidget*>(&owner), std::move(comparison));
    m_pWindow->show();
    m_pWindow->activateWindow();
}
