#pragma once

// The comparison as text for a person.

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "PlotStyleTable.h"
#include "TableDiff.h"

namespace cli::diff {

// "3 styles changed, 1 added, 0 removed; lineweight table unchanged"
std::string Summary(const compare::CDiffSummary& diff);

// Everything but the summary, in table order, written as the comparison finds it: the tables'
// own settings, then the lineweights, then the styles. Each line starts with `indent`; with
// `color`, removed values are red and added ones green. Returns what was compared: all of it,
// unless writing failed on the way.
compare::CDiffSummary WriteDetails(const CPlotStyleTable& first, const CPlotStyleTable& second,
                                   std::ostream& out, std::string_view indent, bool color = false);

// "Files A and B differ", as diff -q says it.
void WriteFilesDiffer(const std::filesystem::path& first, const std::filesystem::path& second,
                      std::ostream& out);

} // namespace cli::diff
