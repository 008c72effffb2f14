#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "PlotStyleTable.h"
#include "StyleFilter.h"
#include "TerminalOutput.h"

namespace cli {

// Which styles a command writes, and in which order: --where EXPR and --sort COLUMN[:desc], read
// before any file is loaded.
struct RowChoice {
    CStyleFilter filter;
    std::optional<std::size_t> sortColumn;
    bool descending = false;
};

// Reads --where and --sort (either may be empty); nullopt, with `error` saying which option and
// why, when one cannot be read.
std::optional<RowChoice> ParseRowChoice(std::string_view where, std::string_view sort,
                                        std::string& error);

// The rows of `table` that `choice` keeps, in its order (file order when it sorts by nothing).
std::vector<std::size_t> ChosenRows(const CPlotStyleTable& table, const RowChoice& choice);

struct ShowOptions {
    std::vector<std::string> styles; // names, or colour numbers of a colour-dependent table
    std::string columns;             // comma-separated titles or numbers; empty: all
    std::string color = "auto";
    std::string where;
    std::string sort;
    bool table = false; // one aligned row per style
    bool noPager = false;
};

// The column indexes that `list` names (titles or short names, any case, or numbers from 1), in
// its order; nullopt, with `error` set, when a name is no column.
std::optional<std::vector<std::size_t>> ParseColumns(std::string_view list, std::string& error);

// The positions of the styles `wanted` names (exactly, or by colour number in a colour-dependent
// table: in a named table a number is a name), in the order asked; names that are not there go
// to `missing`.
std::vector<std::size_t> ChosenStyles(const CPlotStyleTable& table,
                                      const std::vector<std::string>& wanted,
                                      std::vector<std::string>& missing);
// What is said of a name that is not in the table, with the nearest names, made safe for a
// terminal.
std::string MissingStyleMessage(std::string_view name, const CPlotStyleTable& table);
// One line on `err` for each name that is not in the table.
void ReportMissingStyles(std::string_view shownName, const CPlotStyleTable& table,
                         const std::vector<std::string>& missing, std::ostream& err);

// The columns --table shows without --columns.
std::vector<std::size_t> DefaultTableColumns();

// Without options.table, one block per style, one "Title  text" line per column, values wrapped
// under their own column at the terminal's width; with it, a line of titles and one aligned line
// per style, the Name column first, cut with "…" only on a terminal narrower than the line.
// Returns false, after saying so on `err` (with the nearest names), when a style asked for is not
// in the table; the styles that are in it are shown still.
bool ShowTable(std::string_view shownName, const CPlotStyleTable& table, const ShowOptions& options,
               const RowChoice& choice, const std::vector<std::size_t>& columns,
               const TerminalOutput& terminal, std::ostream& out, std::ostream& err);

} // namespace cli
