#pragma once

#include "PlotStyleTable.h"
#include "TextSink.h"

namespace cli {

// The viewer's CSV export of the table: the title line, then one line per record with the list's
// 13 cell texts. Written in pieces of about a hundred kilobytes, so a large table is never held a
// second time as text; false when `write` failed.
bool WriteTableCsv(const CPlotStyleTable& table, const TextSink& write);

// Data for other programs, of the same titles and cell texts, in UTF-8 and unpadded.
enum class DataFormat {
    Rfc4180, // comma-separated, CR LF line ends, a field quoted when it holds a comma, a quote,
             // a tab or a line break, its quotes doubled
    Tsv,     // tab-separated, LF line ends, quoted by the same rule
};

bool WriteTableData(const CPlotStyleTable& table, DataFormat format, const TextSink& write);

} // namespace cli
