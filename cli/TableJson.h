#pragma once

#include <string>

#include "PlotStyleTable.h"

namespace cli {

// The whole table as JSON text (UTF-8, indented, ending in a line end): both settings, the custom
// lineweights and every record under its fields' text keys, in field order. Non-finite reals are
// the strings "inf" and "-inf".
std::string TableJson(const CPlotStyleTable& table);

} // namespace cli
