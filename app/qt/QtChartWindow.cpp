/*
 * Shows a chart of pen styles in a dialog, and prints or saves it. The dialog keeps its own copy
 * of the table and of the list's rows. The paper, layout and grouping boxes rebuild the chart
 * layout through Relayout, while the zoom box only recomputes the pixels per millimetre in
 * ShowScale. CQtChartPages sits inside a scroll area, is sized to hold every page, and paints only
 * the pages in the exposed area, through CQtChartCanvas. PrintChart and Save draw from the same
 * layout. CQtChartTool closes the previous window before opening a new one.
 */
#include "QtChartWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <optional>

#include "ChartCanvas.h"
#include "ChartSave.h"
#include "QtChartCanvas.h"
#include "QtUi.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Room around and between the pages on screen, in pixels.
constexpr int kGap = 12;
// The tallest a widget may be; a long chart at a large zoom is shown smaller than asked.
constexpr double kTallest = 16'000'000;
struct PaperChoice {
    const char* m_strText;
    chart::Paper m_paper;
    QPageSize::PageSizeId m_id;
};
// The order of these entries is the paper box's item order: Relayout and Print turn the box's
// index back into a paper through this array, and SetPaper searches it.
constexpr PaperChoice kPapers[] = {
    {"A4", chart::Paper::A4, QPageSize::A4},
    {"Letter", chart::Paper::Letter, QPageSize::Letter},
    {"A3", chart::Paper::A3, QPageSize::A3},
};

} // namespace

// The pages one under the other, each drawn when it comes into view.
class CQtChartPages : public QWidget {
public:
    explicit CQtChartPages(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("chartPages"));
        // paintEvent fills the whole exposed area itself, so Qt need not clear the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // layout must not be null and must stay alive while it is shown, since only the pointer is
    // kept. For example, A4 (210 × 297 mm) at 4 px/mm with 3 pages gives a step of 1188 + 12 =
    // 1200 px, a width of 840 + 24 = 864 px and a height of 3 × 1200 + 12 = 3612 px.
    void Show(const chart::CChartLayout* layout, double scale) {
        m_pLayout = layout;
        m_dScale = scale;
        const chart::PaperSize size = layout->Size();
        setFixedSize(static_cast<int>(std::ceil(size.width * scale)) + 2 * kGap,
                     static_cast<int>(static_cast<double>(layout->PageCount()) * PageStep()) +
                         kGap);
        update();
    }
    double Scale() const { return m_dScale; }
    // The top of page `index` in the widget.
    double PageTop(std::size_t index) const {
        return kGap + static_cast<double>(index) * PageStep();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        if (m_pLayout == nullptr || m_pLayout->PageCount() == 0)
            return;
        const std::size_t pages = m_pLayout->PageCount();
        const double step = PageStep();
        // These are the pages that overlap the exposed rectangle. With a step of 1200 px, an area
        // from 1300 to 2500 gives first = 1288 / 1200 → 1 and last = 2500 / 1200 → 2. last may
        // fall in the gap below the final page, hence the bound on pages in the loop.
        const auto first =
            static_cast<std::size_t>(std::max(0.0, (event->rect().top() - kGap) / step));
        const auto last = static_cast<std::size_t>(std::max(0.0, event->rect().bottom() / step));
        CQtChartCanvas canvas(painter);
        for (std::size_t index = first; index <= last && index < pages; ++index) {
            painter.save();
            // Each page gets its own origin and a scale in pixels per millimetre, so the canvas
            // draws in the layout's millimetres. Save and restore keep the transforms from piling
            // up from one page to the next.
            painter.translate(kGap, PageTop(index));
            painter.scale(m_dScale, m_dScale);
            try {
                chart::DrawChartPage(m_pLayout->Page(index), canvas);
            } catch (const std::bad_alloc&) {
                // A page that cannot be laid out now stays blank; the next paint tries again.
            }
            painter.restore();
        }
    }

private:
    // This is called only while m_pLayout is set: Show assigns it first, and paintEvent returns
    // early without it.
    double PageStep() const { return m_pLayout->Size().height * m_dScale + kGap; }

    const chart::CChartLayout* m_pLayout = nullptr;
    double m_dScale = 1;
};

bool PrintChart(QPrinter& printer, const chart::CChartLayout& layout) {
    // Full page puts the origin at the paper's corner rather than at the corner of the printable
    // area.
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString(layout.FileName()));
    const std::size_t pages = layout.PageCount();
    // The printer counts pages from 1; 0 for both ends means all of them.
    std::size_t from = 0;
    std::size_t to = pages;
    // The dialog's range is 1-based and inclusive; it becomes the half-open, 0-based [from, to).
    // Pages 2 to 3 of 5 give indexes 1 and 2. A range of 4 to 9 is clamped to indexes 3 and 4. A
    // range that starts past the last page prints nothing.
    if (printer.fromPage() > 0 && printer.toPage() >= printer.fromPage()) {
        from = std::min(pages, static_cast<std::size_t>(printer.fromPage() - 1));
        to = std::min(pages, static_cast<std::size_t>(printer.toPage()));
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The device's own resolution, so that a millimetre is one on the paper.
    const double scale = printer.resolution() / kMillimetresPerInch;
    CQtChartCanvas canvas(painter);
    for (std::size_t index = from; index < to; ++index) {
        // begin already opened the first page, so a new page is requested only before each later
        // one.
        if (index > from && !printer.newPage())
            return false;
        painter.save();
        painter.scale(scale, scale);
        chart::DrawChartPage(layout.Page(index), canvas);
        painter.restore();
    }
    return painter.end();
}

QString PaperMismatch(const QPrinter& printer, chart::PaperSize size) {
    // This is the paper's full size in millimetres as the dialog left it, orientation included;
    // the fit test and the wording come from ui::PaperMismatchText.
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    return QString::fromStdU16String(ui::PaperMismatchText(size, {paper.width(), paper.height()}));
}

CQtChartWindow::CQtChartWindow(QWidget* owner, CQtUi& ui,
                               std::shared_ptr<const CPlotStyleTable> table,
                               std::vector<std::size_t> rows, const QString& path)
    : QDialog(owner), m_ui(ui), m_pTable(std::move(table)), m_rows(std::move(rows)),
      m_strPath(path), m_strFileName(QFileInfo(path).fileName().toStdString()),
      m_pPaper(new QComboBox(this)), m_pZoom(new QComboBox(this)),
      m_pArrangement(new QComboBox(this)), m_pGroup(new QCheckBox(tr("&Group alike styles"), this)),
      m_pSummary(new QLabel(this)), m_pScroll(new QScrollArea(this)),
      m_pPages(new CQtChartPages(m_pScroll)) {
    setWindowTitle(QStringLiteral("%1 \u2014 Pen chart").arg(QFileInfo(path).fileName()));
    // Closing deletes the dialog, and the QPointer in CQtChartTool then reads null.
    setAttribute(Qt::WA_DeleteOnClose);

    // Every style in the table's order is the chart the CLI draws without a choice.
    std::vector<std::size_t> all(m_pTable->m_arrStyles.GetSize());
    std::iota(all.begin(), all.end(), std::size_t{0});
    // With 4 styles, rows {0, 1, 2, 3} are cleared, so the layout gets no row list at all. An
    // empty list, where the list shows nothing, becomes {4}, a position past the end, so that it
    // is not mistaken for the empty list that means every style.
    if (m_rows == all)
        m_rows.clear();
    else if (m_rows.empty())
        m_rows.push_back(m_pTable->m_arrStyles.GetSize()); // past the end: no style at all

    for (const PaperChoice& choice : kPapers)
        m_pPaper->addItem(QString::fromLatin1(choice.m_strText));
    m_pPaper->setAccessibleName(tr("Paper"));
    m_pZoom->addItem(tr("Fit width"));
    m_pZoom->addItem(tr("100 %"));
    m_pZoom->setAccessibleName(tr("Zoom"));
    // As the CLI's --layout names them.
    m_pArrangement->addItem(tr("Rows"));
    m_pArrangement->addItem(tr("Tiles"));
    m_pArrangement->setAccessibleName(tr("Layout"));
    m_pGroup->setAccessibleName(tr("Group alike styles"));
    auto* arrangementLabel = new QLabel(tr("&Layout:"), this);
    arrangementLabel->setBuddy(m_pArrangement);
    auto* paperLabel = new QLabel(tr("&Paper:"), this);
    paperLabel->setBuddy(m_pPaper);
    auto* zoomLabel = new QLabel(tr("&Zoom:"), this);
    zoomLabel->setBuddy(m_pZoom);
    m_pSummary->setAccessibleName(tr("Pages"));

    m_pScroll->setWidget(m_pPages);
    m_pScroll->setAlignment(Qt::AlignHCenter);
    m_pScroll->setFocusPolicy(Qt::StrongFocus);
    m_pScroll->setAccessibleName(tr("Chart pages"));
    m_pScroll->setBackgroundRole(QPalette::Dark);

    // Made in the order the Tab key visits them.
    auto* print = new QPushButton(tr("Print\u2026"), this);
    auto* save = new QPushButton(tr("Save\u2026"), this);
    auto* close = new QPushButton(tr("Close"), this);
    print->setShortcut(QKeySequence::Print);
    save->setShortcut(QKeySequence::Save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {print, save, close}) {
        // Auto-default is turned off so that none of these buttons becomes the dialog's default
        // for the Enter key.
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    // Paper, layout and grouping change what is on the pages, so they rebuild the layout; zoom
    // changes only the scale. These signals are connected after the items are added, so filling
    // the boxes causes no relayout before the constructor's own.
    connect(m_pPaper, &QComboBox::currentIndexChanged, this, [this] { Relayout(); });
    connect(m_pZoom, &QComboBox::currentIndexChanged, this, [this] { ShowScale(); });
    connect(m_pArrangement, &QComboBox::currentIndexChanged, this, [this] { Relayout(); });
    connect(m_pGroup, &QCheckBox::toggled, this, [this] { Relayout(); });

    auto* choices = new QHBoxLayout;
    choices->addWidget(paperLabel);
    choices->addWidget(m_pPaper);
    choices->addSpacing(12);
    choices->addWidget(zoomLabel);
    choices->addWidget(m_pZoom);
    choices->addSpacing(12);
    choices->addWidget(arrangementLabel);
    choices->addWidget(m_pArrangement);
    choices->addSpacing(12);
    choices->addWidget(m_pGroup);
    choices->addSpacing(12);
    choices->addWidget(m_pSummary, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_pScroll, 1);
    layout->addLayout(buttons);
    resize(860, 760);
    // This builds the first layout; Layout() and the page widget's paint dereference m_pLayout, so
    // it must exist before the constructor returns.
    Relayout();
    m_pScroll->setFocus();
}

CQtChartWindow::~CQtChartWindow() = default;

void CQtChartWindow::SetPaper(chart::Paper paper) {
    // Changing the index emits currentIndexChanged and so causes a relayout. Choosing the paper
    // already chosen, or one not in kPapers, changes nothing.
    for (std::size_t n = 0; n < std::size(kPapers); ++n)
        if (kPapers[n].m_paper == paper)
            m_pPaper->setCurrentIndex(static_cast<int>(n));
}

void CQtChartWindow::SetChoices(chart::ChartChoices choices) {
    // The blocker keeps the check box's toggled signal from causing a relayout, so exactly one
    // Relayout follows. It runs directly when the arrangement box already shows the asked
    // arrangement, since setting the same index emits nothing; otherwise it runs through the box's
    // change signal. The box index is taken from the enum's value, so the Rows, Tiles item order
    // must match it.
    const QSignalBlocker blocked(m_pGroup);
    m_pGroup->setChecked(choices.group);
    if (m_pArrangement->currentIndex() == static_cast<int>(choices.arrangement))
        Relayout();
    else
        m_pArrangement->setCurrentIndex(static_cast<int>(choices.arrangement));
}

void CQtChartWindow::SetZoom(Zoom zoom) {
    // Index 0 is "Fit width" and index 1 is "100 %", as added in the constructor; a change runs
    // ShowScale.
    m_pZoom->setCurrentIndex(zoom == Zoom::FitWidth ? 0 : 1);
}

double CQtChartWindow::Scale() const {
    return m_pPages->Scale();
}

QWidget& CQtChartWindow::Pages() const {
    return *m_pPages;
}

void CQtChartWindow::Relayout() {
    // max(0, …) guards against the -1 that a box with no current item would report.
    const chart::Paper paper = kPapers[std::max(0, m_pPaper->currentIndex())].m_paper;
    const chart::ChartChoices choices{m_pArrangement->currentIndex() == 1
                                          ? chart::ChartArrangement::Tiles
                                          : chart::ChartArrangement::Rows,
                                      m_pGroup->isChecked()};
    // This assignment destroys the old layout while the pages widget still points at it. ShowScale
    // below gives the widget the new one before control returns to the event loop.
    m_pLayout = std::make_unique<chart::CChartLayout>(
        *m_pTable, m_strFileName, paper, choices,
        m_rows.empty() ? std::nullopt : std::optional<std::vector<std::size_t>>(m_rows));
    const std::size_t pages = m_pLayout->PageCount();
    const std::size_t styles = m_pLayout->StyleCount();
    // Reads, for example, "12 styles on 2 pages" or "1 style on 1 page".
    m_pSummary->setText(QStringLiteral("%1 %2 on %3 %4")
                            .arg(styles)
                            .arg(styles == 1 ? tr("style") : tr("styles"))
                            .arg(pages)
                            .arg(pages == 1 ? tr("page") : tr("pages")));
    ShowScale();
}

void CQtChartWindow::ShowScale() {
    const chart::PaperSize size = m_pLayout->Size();
    // 100 % uses the screen's logical resolution: at 96 dpi, 96 / 25.4 ≈ 3.78 pixels per
    // millimetre.
    double scale = logicalDpiX() / kMillimetresPerInch;
    if (m_pZoom->currentIndex() == 0) {
        // Fit width leaves room for the gaps and for a vertical scroll bar. A viewport 840 px wide
        // with a 16 px bar leaves 800 px, which for A4's 210 mm gives 3.81 px/mm; the scale is
        // never under 1.
        const int room = m_pScroll->viewport()->width() - 2 * kGap -
                         m_pScroll->verticalScrollBar()->sizeHint().width();
        scale = std::max(1.0, room / size.width);
    }
    const double pages = static_cast<double>(std::max<std::size_t>(1, m_pLayout->PageCount()));
    // This caps the scale so that pages × (height × scale + kGap) stays within kTallest, keeping
    // the widget at most kTallest + kGap tall. For 1000 A4 pages the cap is (16000 − 12) / 297 ≈
    // 53.8 px/mm. At least one page is counted so that an empty layout divides by 1.
    scale = std::min(scale, (kTallest / pages - kGap) / size.height);
    m_pPages->Show(m_pLayout.get(), scale);
}

void CQtChartWindow::Save() {
    const std::u16string table = m_strPath.toStdU16String();
    const ui::CChartSaveDialog dialog(table);
    // No value means the user cancelled the file dialog, and nothing is written.
    const std::optional<std::u16string> chosen = m_ui.GetFileNameOver(this, dialog.Request());
    if (!chosen)
        return;
    const ui::ChartSaved saved = ui::SaveChartAs(m_ui, *m_pLayout, *chosen, table);
    // An empty text means SaveChartAs has nothing to tell the user.
    if (!saved.m_strText.empty())
        m_ui.ShowMessageOver(this, saved.m_strText, saved.m_nIcon);
}

void CQtChartWindow::Print() {
    const chart::Paper paper = kPapers[std::max(0, m_pPaper->currentIndex())].m_paper;
    QPrinter printer(QPrinter::HighResolution);
    // The print dialog opens on the paper chosen here, in portrait, with the origin at the paper's
    // corner.
    for (const PaperChoice& choice : kPapers)
        if (choice.m_paper == paper)
            printer.setPageSize(QPageSize(choice.m_id));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    // Only page ranges are offered, bounded by the layout's page count and clamped to what an int
    // can hold.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, static_cast<int>(std::min<std::size_t>(m_pLayout->PageCount(), INT_MAX)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The check uses the paper the user finally picked in the dialog. Cancel is the default
    // button, and only "Print anyway" continues.
    const QString mismatch = PaperMismatch(printer, m_pLayout->Size());
    if (!mismatch.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), mismatch, QMessageBox::Cancel, this);
        QPushButton* anyway = box.addButton(tr("Print anyway"), QMessageBox::AcceptRole);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() != anyway)
            return;
    }
    if (!PrintChart(printer, *m_pLayout))
        m_ui.ShowMessageOver(this, u"The printer could not be started.", ui::MessageIcon::Stop);
}

void CQtChartTool::Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) {
    std::shared_ptr<const CPlotStyleTable> table;
    std::vector<std::size_t> rows;
    try {
        // The table and rows are copied so that the window does not depend on the viewer. If
        // memory runs out, a warning is shown and any chart window already open is left as it is.
        table = std::make_shared<const CPlotStyleTable>(shown.m_table);
        rows.assign(shown.m_rows.begin(), shown.m_rows.end());
    } catch (const std::bad_alloc&) {
        m_ui.ShowMessage(&owner, u"There is not enough memory to draw the chart.",
                         ui::MessageIcon::Warning);
        return;
    }
    // The old window is closed, which also deletes it, before the pointer is replaced.
    if (m_pWindow)
        m_pWindow->close();
    // dynamic_cast yields null when owner is not a QWidget, and the window then has no parent.
    m_pWindow =
        new CQtChartWindow(dynamic_cast<QWidget*>(&owner), m_ui, std::move(table), std::move(rows),
                           QString::fromStdU16String(std::u16string(shown.m_strPath)));
    m_pWindow->show();
    m_pWindow->activateWindow();
}
