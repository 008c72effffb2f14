#pragma once

#include <deque>
#include <optional>
#include <string>
#include <windows.h>

#include "ChartLayout.h"
#include "ViewerTools.h"
#include "Win32PrintTool.h"

class CWin32Ui;

// Prints pages [first, last) of the layout on the printer DC at their true size, measured from
// the paper's corner whatever the printer's margins, as one document named `documentName`;
// with `outputFile` not empty, into that file. False when the printer refused.
bool PrintChartPages(HDC dc, const chart::CChartLayout& layout, std::size_t first, std::size_t last,
                     std::u16string_view documentName, std::u16string_view outputFile = {});

// The printer's paper as the DC has it turned, in millimetres.
chart::PaperSize PrinterPaper(HDC dc);

// "Pen chart…": a modal window with the chart of the styles the list shows, in the list's
// order: the paper size, the zoom (fit width, 100 %), Print… at true size and Save… as
// `dovadude-cli chart` writes it.
class CWin32ChartTool : public ui::IViewerTool {
public:
    explicit CWin32ChartTool(CWin32Ui& ui) : m_ui(ui) {}
    void Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) override;

    // Tests answer the print dialog ahead: each queued answer stands for one dialog (nothing:
    // the user cancelled).
    void QueuePrintAnswer(std::optional<CWin32PrintTool::PrinterChoice> answer) {
        m_printAnswers.push_back(std::move(answer));
    }
    std::optional<CWin32PrintTool::PrinterChoice> TakePrintAnswer(bool& answered);

    // The window's caption for a table's file name.
    static std::wstring Caption(std::u16string_view fileName);

    // The controls' ids.
    static constexpr int kPaper = 1001;
    static constexpr int kZoom = 1002;
    static constexpr int kSummary = 1003;
    static constexpr int kPages = 1004;
    static constexpr int kPrint = 1005;
    static constexpr int kSave = 1006;
    static constexpr int kLayout = 1007;
    static constexpr int kGroup = 1008;

private:
    CWin32Ui& m_ui;
    std::deque<std::optional<CWin32PrintTool::PrinterChoice>> m_printAnswers;
};
