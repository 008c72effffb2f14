#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "ChartCanvas.h"
#include "DovadudeUi.h"

namespace ui {

// The save dialog's types for the chart: those this build writes, PDF first where it has it.
std::span<const FileFilter> ChartFileFilters();

// The format a chosen name asks for: its extension when this build writes it, else the first
// this build writes.
chart::ChartFormat ChartFormatOf(std::u16string_view path);

// What saving the chart has to tell the user: nothing, a note, or why it was not saved.
struct ChartSaved {
    std::u16string m_strText; // empty: nothing to tell
    MessageIcon m_nIcon = MessageIcon::Information;
};

// Save…'s dialog for the chart of the table at `tablePath`: the table's name, without folders
// and extension ("chart" when nothing is left), with the first type's extension proposed. The
// request reads the proposed name from this object, which therefore stays where it was made.
class CChartSaveDialog {
public:
    explicit CChartSaveDialog(std::u16string_view tablePath);
    CChartSaveDialog(const CChartSaveDialog&) = delete;
    CChartSaveDialog& operator=(const CChartSaveDialog&) = delete;
    const FileDialogRequest& Request() const { return m_request; }

private:
    std::u16string m_strProposed;
    FileDialogRequest m_request;
};

// Writes the chart to `target` (`shown` is the same file as the user named it) as
// `dovadude-cli chart` does: one PDF, or a PNG or SVG file per page beside it; a file is replaced
// only once all of it is written.
ChartSaved SaveChart(const chart::CChartLayout& layout, chart::ChartFormat format,
                     const std::filesystem::path& target, std::u16string_view shown);

// Save… once the user has chosen `chosen`: refused when it names the table's own file
// (`tablePath`), else as SaveChart.
ChartSaved SaveChartAs(const IUiLayer& ui, const chart::CChartLayout& layout,
                       std::u16string_view chosen, std::u16string_view tablePath);

// What to tell the user before pages of `page` size are printed at their true size on `paper`
// (both in millimetres, as the printer has it turned): empty when they fit.
std::u16string PaperMismatchText(chart::PaperSize page, chart::PaperSize paper);

} // namespace ui
