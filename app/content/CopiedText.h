#pragma once

#include <string>
#include <vector>

// The text that copying rows of the list puts on the clipboard, for pasting into a spreadsheet:
// the titles as the first line, then one line per row, cells separated by tabs, every line ended
// by '\n'. A tab or line break inside a text becomes a space, so that no cell spills over, and a
// text that the spreadsheet would take as a formula is pasted as text (SpreadsheetText.h).
namespace content {

std::u16string CopiedRowsText(const std::vector<std::u16string>& titles,
                              const std::vector<std::vector<std::u16string>>& rows);

} // namespace content
