/*
 * Prints the shown rows of a style table as a paged grid through a QPrinter. MakeLayout chooses a
 * font size and column widths once; CQtListPrint, driven through the IPagedPrint calls, measures
 * row heights in steps and splits pages as it goes, then draws a page at a time with the titles on
 * top and a footer. PageCount and PrintPage reflect only the rows measured so far, so all rows are
 * measured before pages are drawn. The outer functions add a progress callback, an
 * application-modal progress window, and the print dialog with its error messages.
 */
#include "QtListPrint.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "ListCells.h"
#include "StyleColumns.h"

namespace {

// The cell font starts at 8 points and is tried in half-point steps down to 5 points.
constexpr double kCellPoints = 8.0;
constexpr double kLeastPoints = 5.0;
// Texts up to this many characters stay on one line where the page allows.
constexpr double kWholeChars = 10;
// Rows measured for the columns' natural widths; the rest wrap into the widths these give.
constexpr std::size_t kMeasuredRows = 2000;
// Wrapping anywhere lets a long text without spaces, such as a path, still break inside its
// column.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

QString CellText(const ui::ShownTable& shown, std::size_t row, std::size_t column) {
    return QString::fromStdU16String(ui::ShownCellText(shown.m_table, shown.m_rows[row], column));
}

QString Title(std::size_t column) {
    return QString::fromStdU16String(std::u16string(StyleColumns[column].m_strTitle));
}

struct Layout {
    QFont m_cellFont;
    QFont m_titleFont;
    std::vector<double> m_widths; // device pixels, text room plus padding
    double m_dPadding = 0;
    double m_dTitleHeight = 0;
};

// At each font size, a column wants its title or its widest measured cell, each cell capped at a
// third of the page; its least is its title, or ten characters plus padding where the wanted width
// is wider. The first size whose least widths fit the page is kept; if none fit, 5 points stays.
Layout MakeLayout(QPaintDevice& device, const ui::ShownTable& shown, double pageWidth) {
    Layout layout;
    const std::size_t columns = StyleColumns.size();
    const std::size_t measured = std::min(shown.m_rows.size(), kMeasuredRows);
    std::vector<double> least(columns);
    std::vector<double> wanted(columns);
    // The titles stay whole on one line and short texts such as the names whole too: a smaller
    // font where the page is too narrow for them.
    for (double points = kCellPoints; points >= kLeastPoints; points -= 0.5) {
        layout.m_cellFont = QFont(QStringLiteral("DejaVu Sans"));
        layout.m_cellFont.setPointSizeF(points);
        layout.m_titleFont = layout.m_cellFont;
        layout.m_titleFont.setBold(true);
        const QFontMetricsF titles(layout.m_titleFont, &device);
        const QFontMetricsF cells(layout.m_cellFont, &device);
        // The padding is one average character, so (kWholeChars + 2) * padding is ten characters
        // plus a padding on each side.
        layout.m_dPadding = cells.averageCharWidth();
        for (std::size_t column = 0; column < columns; ++column) {
            const double title = titles.horizontalAdvance(Title(column)) + 2 * layout.m_dPadding;
            // Each column wants its widest text, within a limit.
            wanted[column] = title;
            for (std::size_t row = 0; row < measured; ++row)
                wanted[column] = std::max(
                    wanted[column],
                    std::min(pageWidth / 3, cells.horizontalAdvance(CellText(shown, row, column)) +
                                                2 * layout.m_dPadding));
            least[column] =
                std::max(title, std::min(wanted[column], (kWholeChars + 2) * layout.m_dPadding));
        }
        if (std::accumulate(least.begin(), least.end(), 0.0) <= pageWidth)
            break;
    }
    // The title row is 1.4 lines of the bold title font high.
    layout.m_dTitleHeight = QFontMetricsF(layout.m_titleFont, &device).height() * 1.4;

    // What the page lacks is taken from the columns in proportion to what they want beyond
    // their least.
    const double leastSum = std::accumulate(least.begin(), least.end(), 0.0);
    const double wantedSum = std::accumulate(wanted.begin(), wanted.end(), 0.0);
    layout.m_widths = wanted;
    // Example: page 1000, least sum 600, wanted sum 1400 give a share of 400 / 800 = 0.5; a column
    // wanting 300 with a least of 100 gets 200, and the widths then add up to 1000. When the least
    // widths alone exceed the page, the share is 0 and each column gets its least.
    if (wantedSum > pageWidth) {
        const double share = wantedSum > leastSum && pageWidth > leastSum
                                 ? (pageWidth - leastSum) / (wantedSum - leastSum)
                                 : 0.0;
        for (std::size_t column = 0; column < columns; ++column)
            layout.m_widths[column] = least[column] + (wanted[column] - least[column]) * share;
    }
    return layout;
}

// A row is as tall as its tallest cell once wrapped into its column's text room (width less both
// paddings, at least 1 pixel), never less than one line; the 1e9 height leaves the wrap unbounded.
// The padding added gives half a padding above and below the text.
double RowHeight(const Layout& layout, const QFontMetricsF& metrics, const ui::ShownTable& shown,
                 std::size_t row, double most) {
    double height = metrics.height();
    for (std::size_t column = 0; column < layout.m_widths.size(); ++column) {
        const QRectF room(0, 0, std::max(1.0, layout.m_widths[column] - 2 * layout.m_dPadding),
                          1e9);
        height = std::max(
            height, metrics.boundingRect(room, kTextFlags, CellText(shown, row, column)).height());
    }
    // A row taller than a page is cut at the page's end.
    return std::min(height + layout.m_dPadding, most);
}

// The list's pages on a Qt printer: rows measured in steps, a page drawn at a time.
class CQtListPrint final : public ui::IPagedPrint {
public:
    // The members are initialised in their declaration order, and each of m_layout, m_metrics,
    // m_dFooter and m_dBody uses one declared before it, so reordering those fields would break
    // the constructor. The page is the printable area in device pixels at the printer's
    // resolution; the footer is two lines high.
    CQtListPrint(QPrinter& printer, const ui::ShownTable& shown)
        : m_printer(printer), m_shown(shown),
          m_page(printer.pageLayout().paintRectPixels(printer.resolution())),
          m_strFileName(
              QFileInfo(QString::fromStdU16String(std::u16string(shown.m_strPath))).fileName()),
          m_layout(MakeLayout(printer, shown, m_page.width())),
          m_metrics(m_layout.m_cellFont, &printer), m_dFooter(m_metrics.height() * 2),
          m_dBody(m_page.height() - m_layout.m_dTitleHeight - m_dFooter) {
        m_heights.reserve(shown.m_rows.size());
    }

    // A document still open here, as when an exception leaves the job, is aborted rather than
    // ended.
    ~CQtListPrint() override {
        if (m_painter.isActive())
            AbortDocument();
    }

    // Rows have to arrive in order with begin equal to the rows measured so far, since
    // m_heights[row] reads the height just pushed. Example: body 500, 480 used, next row 30: a new
    // page starts at that row with 30 used. A row never starts a new page while the current one is
    // empty.
    void MeasureRows(std::size_t begin, std::size_t end) override {
        for (std::size_t row = begin; row < end; ++row) {
            m_heights.push_back(RowHeight(m_layout, m_metrics, m_shown, row, m_dBody));
            if (m_dUsed + m_heights[row] > m_dBody && m_dUsed > 0) {
                m_pageStarts.push_back(row);
                m_dUsed = 0;
            }
            m_dUsed += m_heights[row];
        }
    }

    // m_pageStarts begins with page 0 at row 0, so even an empty table gives one page with titles
    // and footer only.
    std::size_t PageCount() const override { return m_pageStarts.size(); }

    bool StartDocument() override {
        m_printer.setDocName(m_strFileName);
        m_strTarget.clear();
        if (m_printer.outputFormat() == QPrinter::PdfFormat &&
            !m_printer.outputFileName().isEmpty()) {
            m_strTarget = m_printer.outputFileName();
            // QTemporaryFile replaces the X's to make a new name beside the chosen file; it is
            // opened to create the file and closed again so the printer can write to that name.
            m_pPartial = std::make_unique<QTemporaryFile>(m_strTarget + QStringLiteral(".XXXXXX"));
            if (!m_pPartial->open())
                return false;
            m_pPartial->close();
            m_printer.setOutputFileName(m_pPartial->fileName());
        }
        return m_painter.begin(&m_printer);
    }

    bool PrintPage(std::size_t pageIndex) override {
        // The first page is open once the painter begins; every later page needs newPage first.
        if (pageIndex > 0 && !m_printer.newPage())
            return false;
        DrawPage(pageIndex);
        return true;
    }

    // The chosen file name goes back on the printer whatever happens; the finished temporary file
    // is renamed over it only when the painter ended, and a failed rename makes the whole print
    // fail.
    bool EndDocument() override {
        bool done = m_painter.end();
        if (!m_strTarget.isEmpty()) {
            m_printer.setOutputFileName(m_strTarget);
            std::error_code error;
            if (done)
                std::filesystem::rename(m_pPartial->fileName().toStdString(),
                                        m_strTarget.toStdString(), error);
            done = done && !error;
        }
        // Resetting lets QTemporaryFile remove the partial file where it still exists under its
        // own name.
        m_pPartial.reset();
        return done;
    }

    void AbortDocument() override {
        // Qt's printers may not know how to drop a job: then it ends where it stopped.
        m_printer.abort();
        // Ending the painter after abort closes the device; the printer then gets its chosen file
        // name back and the partial file is dropped, so a PDF file already there stays as it was.
        if (m_painter.isActive())
            m_painter.end();
        if (!m_strTarget.isEmpty())
            m_printer.setOutputFileName(m_strTarget);
        m_pPartial.reset();
    }

private:
    // A page runs from its first row to the next page's first row, or to the last measured row on
    // the last page. Each cell is a grey cosmetic (width 0) rectangle with its text clipped to it,
    // so text cut off by a capped row height stays inside the cell; save and restore keep the clip
    // to that one cell.
    void DrawPage(std::size_t pageIndex) {
        const std::size_t first = m_pageStarts[pageIndex];
        const std::size_t end =
            pageIndex + 1 < m_pageStarts.size() ? m_pageStarts[pageIndex + 1] : m_heights.size();
        const QPen grid(QColor(0x80, 0x80, 0x80), 0);
        double x = 0;
        m_painter.setFont(m_layout.m_titleFont);
        for (std::size_t column = 0; column < m_layout.m_widths.size(); ++column) {
            const QRectF cell(x, 0, m_layout.m_widths[column], m_layout.m_dTitleHeight);
            m_painter.setPen(grid);
            m_painter.drawRect(cell);
            m_painter.setPen(Qt::black);
            m_painter.drawText(cell, Qt::AlignCenter, Title(column));
            x += m_layout.m_widths[column];
        }
        m_painter.setFont(m_layout.m_cellFont);
        double y = m_layout.m_dTitleHeight;
        for (std::size_t row = first; row < end; ++row) {
            x = 0;
            for (std::size_t column = 0; column < m_layout.m_widths.size(); ++column) {
                const QRectF cell(x, y, m_layout.m_widths[column], m_heights[row]);
                m_painter.setPen(grid);
                m_painter.drawRect(cell);
                m_painter.setPen(Qt::black);
                m_painter.save();
                m_painter.setClipRect(cell);
                // The text is inset by a padding left and right and half a padding at the top,
                // matching the padding RowHeight added.
                m_painter.drawText(cell.adjusted(m_layout.m_dPadding, m_layout.m_dPadding / 2,
                                                 -m_layout.m_dPadding, 0),
                                   kTextFlags, CellText(m_shown, row, column));
                m_painter.restore();
                x += m_layout.m_widths[column];
            }
            y += m_heights[row];
        }
        // The footer sits at the foot of the printable area: the file name at the left, the page
        // number at the right.
        const QRectF foot(0, m_page.height() - m_dFooter, m_page.width(), m_dFooter);
        m_painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, m_strFileName);
        m_painter.drawText(
            foot, Qt::AlignRight | Qt::AlignBottom,
            QStringLiteral("page %1 of %2").arg(pageIndex + 1).arg(m_pageStarts.size()));
    }

    QPrinter& m_printer;
    const ui::ShownTable& m_shown;
    const QRectF m_page;
    const QString m_strFileName;
    const Layout m_layout;
    const QFontMetricsF m_metrics;
    const double m_dFooter;
    const double m_dBody;
    std::vector<double> m_heights; // of the rows measured so far
    std::vector<std::size_t> m_pageStarts{0};
    double m_dUsed = 0; // on the last page so far
    QPainter m_painter;
    QString m_strTarget; // the PDF file chosen, while the pages go to m_pPartial
    std::unique_ptr<QTemporaryFile> m_pPartial;
};

QString ToQString(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text));
}

} // namespace

// A bad_alloc from layout, measuring or drawing becomes OutOfMemory; the job's destructor aborts
// an open document on the way out.
ui::PrintOutcome PrintStyleList(QPrinter& printer, const ui::ShownTable& shown,
                                const std::function<bool(const ui::PrintProgress&)>& keepGoing) {
    try {
        CQtListPrint job(printer, shown);
        return ui::RunPagedPrint(job, shown.m_rows.size(), keepGoing);
    } catch (const std::bad_alloc&) {
        return ui::PrintOutcome::OutOfMemory;
    }
}

bool PrintStyleList(QPrinter& printer, const ui::ShownTable& shown) {
    // Passes an empty callback; only a completed print counts as success.
    return PrintStyleList(printer, shown, {}) == ui::PrintOutcome::Printed;
}

ui::PrintOutcome PrintStyleListWithProgress(QPrinter& printer, const ui::ShownTable& shown,
                                            QWidget* owner) {
    // Nothing shows before the delay, so a short print shows no window; with auto reset and close
    // off the window stays at its end value until closed below.
    QProgressDialog progress(owner);
    progress.setWindowTitle(ToQString(ui::kPrintProgressTitle));
    // The table must stay as it is until the last page: every other window waits.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setRange(0, ui::kProgressEnd);
    progress.setMinimumDuration(static_cast<int>(ui::kPrintProgressDelay.count()));
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    const ui::PrintOutcome outcome =
        PrintStyleList(printer, shown, [&](const ui::PrintProgress& step) {
            progress.setLabelText(ToQString(step.Text()));
            progress.setValue(step.Value());
            // Processing events here lets windows repaint and lets Cancel be pressed; the callback
            // returns false once it has been.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.close();
    return outcome;
}

// A high-resolution printer preset to landscape; printing a selection is turned off since the
// whole list is printed. The owner is cast to a widget for parenting and is null when it is not
// one. Printed and Cancelled show nothing; a failure or lack of memory shows a stop message.
void CQtPrintTool::Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, dynamic_cast<QWidget*>(&owner));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    switch (PrintStyleListWithProgress(printer, shown, dynamic_cast<QWidget*>(&owner))) {
    case ui::PrintOutcome::Printed:
    case ui::PrintOutcome::Cancelled:
        break;
    case ui::PrintOutcome::Failed:
        m_ui.ShowMessage(&owner, ui::kPrintFailedText, ui::MessageIcon::Stop);
        break;
    case ui::PrintOutcome::OutOfMemory:
        m_ui.ShowMessage(&owner, ui::kPrintOutOfMemoryText, ui::MessageIcon::Stop);
        break;
    }
}
