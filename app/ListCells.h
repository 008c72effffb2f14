#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PlotStyleTable.h"

// The column whose cells show the style's colour.
inline constexpr int kColorColumn = 2;

// What the style list shows in a cell, made when the cell is drawn: both user interface layers
// take their texts and colour squares from here, so that no layer keeps texts for every row.
namespace ui {

// The most characters of a text that a cell, its tooltip or a row's detail shows. Drawing a text
// costs time in proportion to its length, however little of it fits; past this the text ends in
// "…". The table, the exported files and the copied rows keep the whole text.
inline constexpr std::size_t kShownTextLimit = 4000;

// `text` as a cell shows it: whole up to kShownTextLimit characters, else the first ones and "…"
// (a character made of two units is never cut in half).
std::u16string ShownText(std::u16string_view text);

// The shown text of the cell in `column` for the style at `style` of the table; empty for a
// style or column that does not exist.
std::u16string ShownCellText(const CPlotStyleTable& table, std::size_t style, std::size_t column);

// The colour (0xRRGGBB) of the square shown before the cell's text, if the cell has one: the
// Color cell shows the style's colour; in a colour-dependent table the Name cell shows the
// drawing colour the style stands for, as does the Color cell of a style that uses the object's
// colour.
std::optional<std::uint32_t> CellSwatch(const CPlotStyleTable& table, std::size_t style,
                                        std::size_t column);

} // namespace ui
