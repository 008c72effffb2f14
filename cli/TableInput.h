#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

#include "PlotStyleFile.h"
#include "PlotStyleTable.h"

namespace cli {

// The argument that stands for standard input.
inline constexpr std::string_view StandardInputName = "-";

// How messages name standard input, as grep does.
inline constexpr std::string_view StandardInputShown = "(standard input)";

inline bool IsStandardInput(const std::filesystem::path& path) {
    return path.native().size() == 1 && path.native()[0] == '-';
}

// Why a load failed: the loader's fixed text, then the system's reason in parentheses where
// there is one ("Could not open file to read. (No such file or directory)").
struct LoadFailure {
    plotstyle::LoadOutcome outcome;
    std::string reason; // empty when there is nothing to add

    std::string Text() const;

    // A table that needs more memory than there is, told as the loader tells one over its budget.
    static LoadFailure OutOfMemory();
};

// Loads the table at `path`, or from `in` when the path is "-". On failure the table is left as
// it was and `failure` says why. A table too large for the memory there is throws bad_alloc. The
// table's texts are read in `codePage` (plotstyle::AnsiCodePages), by default in the user's.
bool LoadTable(const std::filesystem::path& path, std::istream& in, CPlotStyleTable& table,
               LoadFailure& failure, unsigned codePage = plotstyle::UserAnsiCodePage);

} // namespace cli
