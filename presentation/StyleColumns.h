#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "CellBuffer.h"
#include "PlotStyleTable.h"

// The 13 columns of the style list: one definition used by the list, the CSV and the terminal.
struct CStyleColumn {
    std::u16string_view m_strTitle;
    int m_nWidth;     // pixels
    bool m_bCentered; // always true
    // The cell's text: a view of the record's own text, of a fixed text or of `room`, so it lasts
    // until `room` is used again or the record changes.
    std::u16string_view (*m_pfnCellText)(const CColorStyle& style, const CPlotStyleTable& table,
                                         CCellBuffer& room);
};

extern const std::array<CStyleColumn, 13> StyleColumns;

// Cell rules. Each takes one record and returns its text as a string of its own.
std::u16string FormatDitheringText(const CColorStyle& style);
std::u16string FormatGrayscaleText(const CColorStyle& style);
std::u16string FormatPhysicalPenText(const CColorStyle& style);
std::u16string FormatVirtualPenText(const CColorStyle& style);
std::u16string FormatScreeningText(const CColorStyle& style);
std::u16string FormatLinetypeText(const CColorStyle& style);
std::u16string FormatAdaptiveText(const CColorStyle& style);
std::u16string FormatLineweightText(std::int32_t nLineweight, const CPlotStyleTable& table);
std::u16string FormatEndStyleText(const CColorStyle& style);
std::u16string FormatJoinStyleText(const CColorStyle& style);

// The text of one cell, as a string of its own.
std::u16string FormatCellText(std::size_t column, const CColorStyle& style,
                              const CPlotStyleTable& table);

// The 13 titles in column order.
std::vector<std::u16string> StyleColumnTitles();
// The 13 cell texts of one record, in column order.
std::vector<std::u16string> FormatStyleRow(const CColorStyle& style, const CPlotStyleTable& table);
