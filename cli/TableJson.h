#pragma once

#include "PlotStyleTable.h"
#include "TextSink.h"

namespace cli {

// The whole table as JSON text (UTF-8, indented, ending in a line end): both settings, the custom
// lineweights and every record under its fields' text keys, in field order. Non-finite reals are
// the strings "inf" and "-inf". Written one record at a time, so a large table is never held a
// second time as text; false when `write` failed.
bool WriteTableJson(const CPlotStyleTable& table, const TextSink& write);

} // namespace cli
