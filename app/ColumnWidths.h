#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DovadudeUi.h"
#include "PlotStyleTable.h"

// The style list's column widths, decided here for every user interface layer: until the user
// has chosen widths (by dragging a divider, now or in an earlier run), each column is as wide as
// its title and the texts of the loaded table need, within a limit; widths the user chose are
// kept between runs.
namespace ui {

// Where the chosen widths are kept, beside the window's place and size.
inline constexpr std::u16string_view kColumnWidthsKey = u"Window/ColumnWidths";

// The widest text the program writes in a cell itself: no column needs to be wider to show a
// text of its own, and a name or description longer than this is cut short in the first view.
inline constexpr std::u16string_view kWidestFixedCellText = u"Use object lineweight";

// How many styles, from the first, are measured: enough for a first view, and bounded for a
// table of a hundred thousand.
inline constexpr std::size_t kFittedRows = 1000;

// The narrowest and widest kept width that is taken as the user's; others are not.
inline constexpr int kKeptWidthMin = 8;
inline constexpr int kKeptWidthMax = 4000;

// A column's width: what its widest text needs, up to the limit; the title is always whole.
constexpr int FittedColumnWidth(int nTitleWidth, int nWidestCellWidth, int nLimit) {
    const int content = nWidestCellWidth < nLimit ? nWidestCellWidth : nLimit;
    return nTitleWidth > content ? nTitleWidth : content;
}

// The width each column of `list` needs for the widest of the first kFittedRows styles' texts of
// `table` (none: 0 each).
std::vector<int> WidestCellWidths(const IListControl& list, const CPlotStyleTable* table);
// The widths of every column: its widest text (as WidestCellWidths measured) within the limit,
// and its whole title, beside the sort indicator in the column the rows are sorted by (-1: none).
std::vector<int> FittedColumnWidths(const IListControl& list, std::span<const int> cellWidths,
                                    int nSortColumn);

// Widths as they are kept ("96,120,..."), and back: nothing unless there are nColumns whole
// numbers between kKeptWidthMin and kKeptWidthMax.
std::u16string FormatColumnWidths(std::span<const int> widths);
std::optional<std::vector<int>> ParseColumnWidths(std::u16string_view text, std::size_t nColumns);

} // namespace ui
