/*
 * Measures the style list's columns and keeps the user's chosen widths as text. WidestCellWidths
 * asks the list control how wide each cell text of the first kFittedRows styles must be.
 * FittedColumnWidths joins those widths with each title's width under a limit taken from
 * kWidestFixedCellText. FormatColumnWidths and ParseColumnWidths turn widths into comma-separated
 * text and back, and ParseColumnWidths rejects anything malformed or out of range.
 */
#include "ColumnWidths.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "ListCells.h"

namespace ui {

std::vector<int> WidestCellWidths(const IListControl& list, const CPlotStyleTable* table) {
    const int columns = list.GetColumnCount();
    // With no table, no style is measured, so every column gets width 0.
    const std::size_t styles =
        table == nullptr ? 0 : std::min(table->m_arrStyles.GetSize(), kFittedRows);
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(std::max(columns, 0)));
    for (int column = 0; column < columns; ++column) {
        const auto at = static_cast<std::size_t>(column);
        int widest = 0;
        std::u16string last; // neighbouring rows often show the same text
        bool lastSwatch = false;
        for (std::size_t style = 0; style < styles; ++style) {
            std::u16string text = ShownCellText(*table, style, at);
            const bool swatch = CellSwatch(*table, style, at).has_value();
            // A row repeating the previous text and swatch needs the same width, so it is skipped;
            // the first row is always measured.
            if (style > 0 && text == last && swatch == lastSwatch)
                continue;
            lastSwatch = swatch;
            // Past the limit nothing is wider: measuring the rest of a long text is no use.
            if (text.size() > 256)
                text.resize(256);
            widest = std::max(widest, list.NeededCellWidth(text, swatch));
            last = std::move(text);
        }
        widths.push_back(widest);
    }
    return widths;
}

std::vector<int> FittedColumnWidths(const IListControl& list, std::span<const int> cellWidths,
                                    int nSortColumn) {
    // The limit is the width of the widest text the program writes itself, with a swatch beside
    // it.
    const int limit = list.NeededCellWidth(kWidestFixedCellText, true);
    std::vector<int> widths;
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        const auto at = static_cast<std::size_t>(column);
        const int title = list.NeededTitleWidth(list.GetColumnTitle(column), column == nSortColumn);
        widths.push_back(
            FittedColumnWidth(title, at < cellWidths.size() ? cellWidths[at] : 0, limit));
    }
    return widths;
}

std::u16string FormatColumnWidths(std::span<const int> widths) {
    std::u16string text;
    for (const int width : widths) {
        if (!text.empty())
            text += u',';
        // Digits are ASCII, so widening each char is exact: {96, 120} becomes "96,120".
        for (const char ch : std::to_string(width))
            text += static_cast<char16_t>(ch);
    }
    return text;
}

std::optional<std::vector<int>> ParseColumnWidths(std::u16string_view text, std::size_t nColumns) {
    std::vector<int> widths;
    std::size_t from = 0;
    // "from <= size" turns a trailing comma into an empty field, which is rejected. Stopping once
    // one field too many is read lets the count check reject extra fields.
    while (from <= text.size() && widths.size() <= nColumns) {
        std::size_t end = text.find(u',', from);
        if (end == std::u16string_view::npos)
            end = text.size();
        const std::u16string_view field = text.substr(from, end - from);
        // An empty field fails even when nColumns is 0; more than four digits cannot be within
        // kKeptWidthMax.
        if (field.empty() || field.size() > 4)
            return std::nullopt;
        char digits[4];
        for (std::size_t n = 0; n < field.size(); ++n) {
            if (field[n] < u'0' || field[n] > u'9')
                return std::nullopt;
            digits[n] = static_cast<char>(field[n]);
        }
        int width = 0;
        // The field holds only digits, at most four of them, so from_chars cannot fail or overflow
        // here.
        std::from_chars(digits, digits + field.size(), width);
        // For example, "96,5" fails because 5 is below kKeptWidthMin.
        if (width < kKeptWidthMin || width > kKeptWidthMax)
            return std::nullopt;
        widths.push_back(width);
        from = end + 1;
    }
    if (widths.size() != nColumns)
        return std::nullopt;
    return widths;
}

} // namespace ui
