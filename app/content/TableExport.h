#pragma once

#include <cstddef>
#include <span>

#include "OutputSink.h"
#include "PlotStyleTable.h"
#include "SpreadsheetText.h"

// A whole table written as a file: the title line, then one line per record with the list's 13
// cell texts. Written in pieces of about a hundred kilobytes, so a large table is never held a
// second time as text; each writer returns false when `write` failed.
namespace content {

// The viewer's CSV export (CsvContent.h).
bool WriteTableCsv(const CPlotStyleTable& table, const TextSink& write,
                   CellTexts texts = CellTexts::Guarded);

// Data for spreadsheets and other programs, of the same titles and cell texts, in UTF-8 and
// unpadded.
enum class DataFormat {
    Rfc4180, // comma-separated, CR LF line ends, a field quoted when it holds a comma, a quote,
             // a tab or a line break, its quotes doubled
    Tsv,     // tab-separated, LF line ends, nothing quoted: a tab or line break inside a text
             // becomes a space, as in copied rows
};

bool WriteTableData(const CPlotStyleTable& table, DataFormat format, const TextSink& write,
                    CellTexts texts = CellTexts::Guarded);
// The same of the styles at the positions `rows`, in that order (the rows a list shows).
bool WriteTableData(const CPlotStyleTable& table, std::span<const std::size_t> rows,
                    DataFormat format, const TextSink& write, CellTexts texts = CellTexts::Guarded);

} // namespace content
