#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "SpreadsheetText.h"

// The bytes of the exported CSV file: one line of titles, then one line per row; every text in
// the format "%-26s," (counted in UTF-16 code units), lines ending in CR LF, ISO 8859-1, nothing
// quoted. A character above U+00FF is written as '?'. A text that a spreadsheet would take as a
// formula is written after an apostrophe (SpreadsheetText.h), which counts towards its width.
namespace content {

inline constexpr std::size_t CsvFieldWidth = 26;

// The bytes of one field: its text, padded to the width, and the comma.
inline std::size_t CsvFieldSize(std::u16string_view text, CellTexts texts = CellTexts::Guarded) {
    return std::max(text.size() + (NeedsFormulaGuard(text, texts) ? 1 : 0), CsvFieldWidth) + 1;
}
// Writes one field at `out`, which has room for CsvFieldSize(text, texts) bytes; returns its end.
// One byte per UTF-16 code unit, so the width in bytes is always the width counted in code units.
// Inline, as the export's innermost step.
inline char* WriteCsvField(char* out, std::u16string_view text,
                           CellTexts texts = CellTexts::Guarded) {
    // The padding first, of a fixed size that needs no call; the text then covers its share.
    std::memset(out, ' ', CsvFieldWidth);
    std::size_t width = text.size();
    if (NeedsFormulaGuard(text, texts)) {
        *out++ = static_cast<char>(FormulaGuard);
        ++width;
    }
    for (char16_t unit : text)
        *out++ = unit <= 0xFF ? static_cast<char>(static_cast<unsigned char>(unit)) : '?';
    out += CsvFieldWidth - std::min(width, CsvFieldWidth);
    *out++ = ',';
    return out;
}
// Appends one field to `line`.
void AppendCsvField(std::string& line, std::u16string_view text);
// One line (without its line end) from the texts of its fields.
std::string CsvLine(const std::vector<std::u16string>& fields);
// CR LF.
inline constexpr std::string_view CsvLineEnd = "\r\n";
// The whole file.
std::string CsvFile(const std::vector<std::u16string>& titles,
                    const std::vector<std::vector<std::u16string>>& rows);

} // namespace content
