#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "PlotStyleTable.h"
#include "TerminalOutput.h"

namespace cli {

struct ShowOptions {
    std::vector<std::string> styles; // names, or colour numbers of a colour-dependent table
    std::string columns;             // comma-separated titles or numbers; empty: all
    std::string color = "auto";
};

// The column indexes that `list` names (titles, any case, or numbers from 1), in its order;
// nullopt, with `error` set, when a name is no column.
std::optional<std::vector<std::size_t>> ParseColumns(std::string_view list, std::string& error);

// The positions of the styles `wanted` names (exactly, or by colour number in a colour-dependent
// table), in the order asked; names that are not there go to `missing`.
std::vector<std::size_t> ChosenStyles(const CPlotStyleTable& table,
                                      const std::vector<std::string>& wanted,
                                      std::vector<std::string>& missing);
// What is said of a name that is not in the table, made safe for a terminal.
std::string MissingStyleMessage(std::string_view name, const CPlotStyleTable& table);
// One line on `err` for each name that is not in the table.
void ReportMissingStyles(std::string_view shownName, const CPlotStyleTable& table,
                         const std::vector<std::string>& missing, std::ostream& err);

// One block per style, one "Title  text" line per column, values wrapped under their own column
// at the terminal's width. Returns false, after saying so on `err`, when a style asked for is not
// in the table; the styles that are in it are shown still.
bool ShowTable(std::string_view shownName, const CPlotStyleTable& table, const ShowOptions& options,
               const std::vector<std::size_t>& columns, const TerminalOutput& terminal,
               std::ostream& out, std::ostream& err);

} // namespace cli
