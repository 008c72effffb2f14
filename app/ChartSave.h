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

// What saving the chart has to tell the user: nothing, a note, or why it failed.
struct ChartSaved {
    std::u16string m_strText; // empty: nothing to tell
    bool m_bFailed = false;
};

// Writes the chart to `target` (`shown` is the same file as the user named it) as
// `dovadude-cli chart` does: one PDF, or a PNG or SVG file per page beside it; a file is replaced
// only once all of it is written.
ChartSaved SaveChart(const chart::CChartLayout& layout, chart::ChartFormat format,
                     const std::filesystem::path& target, std::u16string_view shown);

} // namespace ui
