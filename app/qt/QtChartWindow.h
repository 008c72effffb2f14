#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "ChartLayout.h"
#include "ViewerTools.h"

class CQtUi;
class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class CQtChartPages;

// Prints the chart's pages at their true size: a millimetre of the layout is a millimetre on the
// paper, measured from the paper's corner, whatever the printer's margins; only the pages the
// printer's range asks for. False when the printer could not be started.
bool PrintChart(QPrinter& printer, const chart::CChartLayout& layout);

// What to tell the user before printing pages of `size` on the printer's paper, which is too
// small for them in either direction; empty when they fit.
QString PaperMismatch(const QPrinter& printer, chart::PaperSize size);

// "Pen chart…": the chart of the styles the list shows, in the list's order, page under page,
// with its paper size, the zoom, and printing and saving as `dovadude-cli chart` writes it.
// Keeps a copy of the table, so that it stays open whatever the viewer loads meanwhile.
class CQtChartWindow : public QDialog {
public:
    enum class Zoom { FitWidth, Actual };

    CQtChartWindow(QWidget* owner, CQtUi& ui, std::shared_ptr<const CPlotStyleTable> table,
                   std::vector<std::size_t> rows, const QString& path);
    ~CQtChartWindow() override;

    const chart::CChartLayout& Layout() const { return *m_pLayout; }
    void SetPaper(chart::Paper paper);
    void SetZoom(Zoom zoom);
    // Rows or tiles, and whether alike styles share one.
    void SetChoices(chart::ChartChoices choices);
    // Screen pixels per millimetre of the page as shown.
    double Scale() const;
    // The widget the pages are drawn on.
    QWidget& Pages() const;

    // Save…: asks for a file (PDF, SVG or PNG by its name) and writes the chart there.
    void Save();
    // Print…: the system's print dialog, the paper checked, then the pages at true size.
    void Print();

private:
    void Relayout();
    void ShowScale();

    CQtUi& m_ui;
    std::shared_ptr<const CPlotStyleTable> m_pTable;
    std::vector<std::size_t> m_rows; // empty: every style in the table's order
    QString m_strPath;
    std::string m_strFileName; // the name without folders, as the chart's header shows it
    std::unique_ptr<chart::CChartLayout> m_pLayout;
    QComboBox* m_pPaper;
    QComboBox* m_pZoom;
    QComboBox* m_pArrangement;
    QCheckBox* m_pGroup;
    QLabel* m_pSummary;
    QScrollArea* m_pScroll;
    CQtChartPages* m_pPages;
};

class CQtChartTool : public ui::IViewerTool {
public:
    explicit CQtChartTool(CQtUi& ui) : m_ui(ui) {}
    void Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) override;

    // The window the last "Pen chart…" opened, while it is open.
    CQtChartWindow* Window() const { return m_pWindow; }

private:
    CQtUi& m_ui;
    QPointer<CQtChartWindow> m_pWindow;
};
