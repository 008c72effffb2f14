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

// How the details of a comparison are written.
enum class DetailForm {
    Grouped, // equal changes together: the table's own, added and removed styles, then each group
    ByStyle, // style by style, in table order, as the comparison finds them
    Stat,    // one line per field: how many styles changed it
};

struct DetailOptions {
    DetailForm form = DetailForm::Grouped;
    bool visibleOnly = false; // leave out what the list does not show, and say how much that is
    bool color = false;       // removed values in red, added ones in green
};

struct Details {
    compare::CDiffSummary summary; // what was compared: all of it, unless writing failed
    bool summaryLine = true;       // false where one line said everything (only unseen changes)
};

// The form that diff's options ask for.
template <typename Options> DetailOptions DetailsFor(const Options& options) {
    return {options.byStyle ? DetailForm::ByStyle
            : options.stat  ? DetailForm::Stat
                            : DetailForm::Grouped,
            options.visible, options.colored};
}

// Everything but the summary line, each line starting with `indent`.
Details WriteDetails(const CPlotStyleTable& first, const CPlotStyleTable& second, std::ostream& out,
                     std::string_view indent, const DetailOptions& options);

// "Files A and B differ", as diff -q says it.
void WriteFilesDiffer(const std::filesystem::path& first, const std::filesystem::path& second,
                      std::ostream& out);

} // namespace cli::diff
