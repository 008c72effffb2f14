#pragma once

#include "PlotStyleTable.h"
#include "TextSink.h"

namespace cli {

// The viewer's CSV export of the table: the title line, then one line per record with the list's
// 13 cell texts. Written in pieces of about a hundred kilobytes, so a large table is never held a
// second time as text; false when `write` failed.
bool WriteTableCsv(const CPlotStyleTable& table, const TextSink& write);

} // namespace cli
