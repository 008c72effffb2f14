#include "QtListPrint.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <numeric>
#include <vector>

#include "ListCells.h"
#include "StyleColumns.h"

namespace {

constexpr double kCellPoints = 8.0;
constexpr double kLeastPoints = 5.0;
// Texts up to this many characters stay on one line where the page allows.
constexpr double kWholeChars = 10;
// Rows measured for the columns' natural widths; the rest wrap into the widths these give.
constexpr std::size_t kMeasuredRows = 2000;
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
    layout.m_dTitleHeight = QFontMetricsF(layout.m_titleFont, &device).height() * 1.4;

    // What the page lacks is taken from the columns in proportion to what they want beyond
    // their least.
    const double leastSum = std::accumulate(least.begin(), least.end(), 0.0);
    const double wantedSum = std::accumulate(wanted.begin(), wanted.end(), 0.0);
    layout.m_widths = wanted;
    if (wantedSum > pageWidth) {
        const double share = wantedSum > leastSum && pageWidth > leastSum
                                 ? (pageWidth - leastSum) / (wantedSum - leastSum)
                                 : 0.0;
        for (std::size_t column = 0; column < columns; ++column)
            layout.m_widths[column] = least[column] + (wanted[column] - least[column]) * share;
    }
    return layout;
}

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

} // namespace

bool PrintStyleList(QPrinter& printer, const ui::ShownTable& shown) {
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QString fileName =
        QFileInfo(QString::fromStdU16String(std::u16string(shown.m_strPath))).fileName();
    printer.setDocName(fileName);
    const Layout layout = MakeLayout(printer, shown, page.width());
    const QFontMetricsF metrics(layout.m_cellFont, &printer);
    const double footer = metrics.height() * 2;
    const double body = page.height() - layout.m_dTitleHeight - footer;

    // The pages first, so that each footer can say how many there are.
    std::vector<std::size_t> pageStarts{0};
    std::vector<double> heights(shown.m_rows.size());
    double used = 0;
    for (std::size_t row = 0; row < shown.m_rows.size(); ++row) {
        heights[row] = RowHeight(layout, metrics, shown, row, body);
        if (used + heights[row] > body && used > 0) {
            pageStarts.push_back(row);
            used = 0;
        }
        used += heights[row];
    }
    pageStarts.push_back(shown.m_rows.size());
    const std::size_t pages = pageStarts.size() - 1;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QPen grid(QColor(0x80, 0x80, 0x80), 0);
    for (std::size_t pageIndex = 0; pageIndex < pages; ++pageIndex) {
        if (pageIndex > 0)
            printer.newPage();
        double x = 0;
        painter.setFont(layout.m_titleFont);
        for (std::size_t column = 0; column < layout.m_widths.size(); ++column) {
            const QRectF cell(x, 0, layout.m_widths[column], layout.m_dTitleHeight);
            painter.setPen(grid);
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            painter.drawText(cell, Qt::AlignCenter, Title(column));
            x += layout.m_widths[column];
        }
        painter.setFont(layout.m_cellFont);
        double y = layout.m_dTitleHeight;
        for (std::size_t row = pageStarts[pageIndex]; row < pageStarts[pageIndex + 1]; ++row) {
            x = 0;
            for (std::size_t column = 0; column < layout.m_widths.size(); ++column) {
                const QRectF cell(x, y, layout.m_widths[column], heights[row]);
                painter.setPen(grid);
                painter.drawRect(cell);
                painter.setPen(Qt::black);
                painter.save();
                painter.setClipRect(cell);
                painter.drawText(
                    cell.adjusted(layout.m_dPadding, layout.m_dPadding / 2, -layout.m_dPadding, 0),
                    kTextFlags, CellText(shown, row, column));
                painter.restore();
                x += layout.m_widths[column];
            }
            y += heights[row];
        }
        const QRectF foot(0, page.height() - footer, page.width(), footer);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, fileName);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("page %1 of %2").arg(pageIndex + 1).arg(pages));
    }
    return painter.end();
}

void CQtPrintTool::Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, dynamic_cast<QWidget*>(&owner));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintStyleList(printer, shown);
}
