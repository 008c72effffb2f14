/*
 * Builds the clipboard text one line at a time, the titles first and then each row.
 */
#include "CopiedText.h"

#include "SpreadsheetText.h"

namespace content {

namespace {

// A cell that reads as a formula gets FormulaGuard before its text, and each unit that breaks a
// cell becomes a space. An empty list of cells still ends its line with '\n'.
void AppendLine(std::u16string& text, const std::vector<std::u16string>& cells) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
        if (column > 0)
            text += u'\t';
        if (ReadsAsFormula(cells[column]))
            text += FormulaGuard;
        for (char16_t unit : cells[column])
            text += BreaksTabSeparatedCell(unit) ? u' ' : unit;
    }
    text += u'\n';
}

} // namespace

std::u16string CopiedRowsText(const std::vector<std::u16string>& titles,
                              const std::vector<std::vector<std::u16string>>& rows) {
    std::u16string text;
    AppendLine(text, titles);
    for (const std::vector<std::u16string>& row : rows)
        AppendLine(text, row);
    return text;
}

} // namespace content
