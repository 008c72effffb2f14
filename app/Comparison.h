#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DovadudeUi.h"
#include "PlotStyleTable.h"
#include "RowPairs.h"
#include "ViewerTools.h"

namespace ui {

// What a compare window shows: both tables (the window may outlive the shown one), the grouped
// differences as text with and without what the list does not show, and the rows side by side.
struct CComparison {
    CPlotStyleTable m_first, m_second;
    std::u16string m_strFirstPath, m_strSecondPath;
    std::u16string m_strFirstName, m_strSecondName; // the files' names without their folders
    std::u16string m_strTitle;                      // "first.ctb → second.ctb"
    // The grouped differences, the summary line first; lines end with '\n'.
    std::u16string m_strAll, m_strVisible;
    std::vector<compare::CRowPair> m_rows;
};

// "Compare with…" up to its window: asks for the second table with the file dialog, reads it and
// compares it with the shown one. Nothing when the user cancelled, or when the table could not
// be read or compared (the user has been told why).
std::unique_ptr<CComparison> AskAndCompare(IUiLayer& ui, IDialogWindow& owner,
                                           const ShownTable& shown);

// A cell of one side: the style's text in the column, or nothing where that side has no row.
std::u16string SideCellText(const CComparison& comparison, const compare::CRowPair& row,
                            bool second, std::size_t column);

// How a cell of the side-by-side view is marked, decided here for every window that shows it.
enum class SideCellMark {
    None,
    Missing, // the style is only in the other table: this side's row is empty
    Added,
    Removed,
    Changed, // the cell's text differs from the other side's
};

struct SideCellLook {
    SideCellMark m_mark = SideCellMark::None;
    // The cell's background and text colours (0xRRGGBB); nothing: the list's own. A marked cell
    // sets its text colour too, so that it stays readable on a dark list.
    std::optional<std::uint32_t> m_nBackground, m_nText;
    // What a screen reader says of the cell besides its text; empty for an unmarked one.
    std::u16string_view m_strDescription;
};

// A line on the row at `row` of the side-by-side view for whoever cannot see its colours: the
// style's name and how it differs ("Style 2": changed (Screening, Color)), or that it did not.
std::u16string SideRowText(const CComparison& comparison, std::size_t row);
// What a step to the next (or previous) change says when there is none.
inline constexpr std::u16string_view kNoFurtherChange = u"No further change";
inline constexpr std::u16string_view kNoEarlierChange = u"No earlier change";

// The look of the cell in `column` of one side (the second table's when `second`) of `row`.
SideCellLook SideCellLookOf(const compare::CRowPair& row, bool second, std::size_t column);

} // namespace ui
