#pragma once

#include <string_view>

// How a cell text is written for a spreadsheet. Every file and paste meant for one (the viewer's
// CSV, the RFC 4180 and tab-separated forms, the copied rows) goes through these rules.
namespace content {

// Whether a spreadsheet would take `text` as a formula: it begins with '=', '+', '-' or '@',
// perhaps after spaces, tabs or line breaks (which some readers trim). Such a text, a style's
// name for instance, could run a command or open a link when the file is opened or the rows
// pasted. A plain number ("-1", "-0.0000") is data and stays as it is.
bool ReadsAsFormulaSlow(std::u16string_view text);
inline bool ReadsAsFormula(std::u16string_view text) {
    // Every character that can start a formula sorts at or below '@': most texts end here.
    return !text.empty() && text.front() <= u'@' && ReadsAsFormulaSlow(text);
}

// Written before a text that ReadsAsFormula: the spreadsheet then shows the text as text.
inline constexpr char16_t FormulaGuard = u'\'';

// Whether texts are written as they are (for scripts that read them) or guarded as above.
enum class CellTexts { Guarded, AsTheyAre };

inline bool NeedsFormulaGuard(std::u16string_view text, CellTexts texts) {
    return texts == CellTexts::Guarded && ReadsAsFormula(text);
}

// A character that would end a cell or a line in tab-separated text; such a character inside a
// text is written as a space, so that no cell spills over.
inline bool BreaksTabSeparatedCell(char16_t unit) {
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f' ||
           unit == u'\u0085' || unit == u'\u2028' || unit == u'\u2029';
}

} // namespace content
