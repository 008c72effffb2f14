/*
 * Runs "Compare with…" and answers the side-by-side view's questions about cells and rows.
 * AskAndCompare loads the chosen file into a new CComparison, copies the shown table in as the
 * first side, and precomputes both grouped texts and the paired rows. SideCellText, SideRowText
 * and SideCellLookOf then read those rows. A CRowPair holds NoPosition for the side that lacks the
 * style.
 */
#include "Comparison.h"

#include <new>

#include "ChangeText.h"
#include "DovadudeDlg.h"
#include "ListCells.h"
#include "PlotStyleFile.h"
#include "StyleColumns.h"
#include "Utf8.h"

namespace ui {

namespace {

std::u16string_view FileName(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::unique_ptr<CComparison> AskAndCompare(IUiLayer& ui, IDialogWindow& owner,
                                           const ShownTable& shown) {
    const std::optional<std::u16string> path = ui.GetFileName(&owner, kOpenTableRequest);
    if (!path)
        return nullptr;
    std::unique_ptr<CComparison> comparison;
    plotstyle::LoadOutcome outcome;
    plotstyle::LoadDamage damage = plotstyle::LoadDamage::None;
    // Loading, copying and comparing share one try, so running out of memory at any step is
    // reported as a table that cannot be read.
    try {
        comparison = std::make_unique<CComparison>();
        outcome = plotstyle::LoadPlotStyleFile(ui.SystemPath(*path), comparison->m_second,
                                               shown.m_nCodePage, &damage);
        if (outcome == plotstyle::LoadOutcome::Loaded) {
            // The shown table is copied only once the second table has loaded, and the copy keeps
            // the window independent of the shown table.
            comparison->m_first = shown.m_table;
            const CPlotStyleTable& first = comparison->m_first;
            const CPlotStyleTable& second = comparison->m_second;
            // The texts differ only in the last argument: false for m_strAll, true for
            // m_strVisible.
            comparison->m_strAll =
                presentation::FromUtf8(compare::text::GroupedText(first, second, false));
            comparison->m_strVisible =
                presentation::FromUtf8(compare::text::GroupedText(first, second, true));
            comparison->m_rows = compare::PairRows(first, second);
        }
    } catch (const std::bad_alloc&) {
        // Too large to compare in the memory there is: told as a table that cannot be read.
        outcome = plotstyle::LoadOutcome::NotPlotStyleTable;
        damage = plotstyle::LoadDamage::TooMuchMemory;
    }
    if (outcome != plotstyle::LoadOutcome::Loaded) {
        // On failure the partly built comparison is dropped, and the user is told why.
        ShowLoadFailure(ui, &owner, *path, outcome, damage);
        return nullptr;
    }
    comparison->m_strFirstPath = shown.m_strPath;
    comparison->m_strSecondPath = *path;
    // For example, "C:\a\b.ctb" gives "b.ctb".
    comparison->m_strFirstName = FileName(shown.m_strPath);
    comparison->m_strSecondName = FileName(*path);
    comparison->m_strTitle = comparison->m_strFirstName + u" \u2192 " + comparison->m_strSecondName;
    return comparison;
}

std::u16string SideCellText(const CComparison& comparison, const compare::CRowPair& row,
                            bool second, std::size_t column) {
    const std::size_t at = second ? row.m_nSecond : row.m_nFirst;
    // The side without this style shows an empty cell.
    if (at == compare::NoPosition)
        return {};
    const CPlotStyleTable& table = second ? comparison.m_second : comparison.m_first;
    return ShownCellText(table, at, column);
}

std::u16string SideRowText(const CComparison& comparison, std::size_t row) {
    if (row >= comparison.m_rows.size())
        return {};
    const compare::CRowPair& pair = comparison.m_rows[row];
    // The name is the first column's text, from the side that has the style.
    std::u16string text = u"\"" + SideCellText(comparison, pair, pair.Added(), 0) + u"\": ";
    if (pair.Added())
        return text + u"added";
    if (pair.Removed())
        return text + u"removed";
    if (!pair.Differs())
        return text + u"unchanged";
    // The styles differ, but only in fields the list has no column for.
    if (pair.m_nChangedCells == 0)
        return text + u"changed (not in the list)";
    text += u"changed (";
    bool first = true;
    // For example, changed Screening and Color cells give "Style 2": changed (Screening, Color).
    for (std::size_t column = 0; column < StyleColumns.size(); ++column)
        if (pair.CellChanged(column)) {
            text += first ? u"" : u", ";
            text += StyleColumns[column].m_strTitle;
            first = false;
        }
    return text + u")";
}

SideCellLook SideCellLookOf(const compare::CRowPair& row, bool second, std::size_t column) {
    constexpr std::uint32_t kBlack = 0x000000;
    // The side lacking the style is checked first, so the Added and Removed looks below only reach
    // the side that has the row.
    if (second ? row.Removed() : row.Added())
        return {SideCellMark::Missing, 0xE0E0E0, std::nullopt, u"not in this table"};
    if (row.Added())
        return {SideCellMark::Added, 0xC8F0C8, kBlack, u"added"};
    if (row.Removed())
        return {SideCellMark::Removed, 0xF8C8C8, kBlack, u"removed"};
    if (row.CellChanged(column))
        return {SideCellMark::Changed, 0xFFE890, kBlack, u"changed"};
    // An unchanged cell keeps the list's own colours and adds no description.
    return {};
}

} // namespace ui
