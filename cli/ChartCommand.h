#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ChartFiles.h"
#include "PlotStyleTable.h"
#include "TextSink.h"

namespace CLI {
class App;
}

namespace cli {

struct ChartOptions {
    std::string file;   // the argument as given
    std::string output; // the argument as given, or empty: <the table's name>.pdf here
    std::string format; // "pdf", "png", "svg", or empty: from the output's extension
    std::string paper = "a4";
    double dpi = chart::kDefaultDpi;
    std::vector<std::string> styles; // as show's --style: names, or colour numbers
    std::string where;               // the list's filter expression; empty: every style
    std::string layout = "rows";     // "rows" or "tiles"
    bool group = false;              // alike styles share a row (or tile)
};

// How `chart` reads its table and writes its files, supplied by the program so that it loads,
// reports and writes as every other command does.
struct ChartFiles {
    // The table, or nothing after telling the user why.
    std::function<std::optional<CPlotStyleTable>()> load;
    // Writes what the producer makes into the file, replacing it only once all of it is there;
    // 0, or 1 after telling the user why not.
    std::function<int(const std::filesystem::path& target,
                      const std::function<bool(const TextSink&)>& produce)>
        write;
    // One line on standard error about a file, that is not a failure.
    std::function<void(const std::filesystem::path& file, std::string_view message)> note;
};

// Registers `chart` on the command line, filling `options` when it is parsed. A format that this
// build cannot write is a usage error, found before any file is read.
CLI::App* AddChartCommand(CLI::App& app, ChartOptions& options);

// Where the chart goes: `output` as given, or without one the table's name with the format's
// extension in the current folder.
std::filesystem::path ChartOutput(const ChartOptions& options, const std::filesystem::path& output,
                                  const std::filesystem::path& input);

// Writes the pen chart of the table to `output`: one PDF, or one PNG or SVG file per page
// (NAME-1.png, NAME-2.png, ... when there are several). Returns 0; 1 when the table could not
// be loaded or a file could not be written; 2 when the pages cannot go where they were sent.
int RunChart(const ChartOptions& options, const std::filesystem::path& output,
             const ChartFiles& files);

// Writes the chart as laid out to `output`, in the format `options` names (or `output`'s
// extension gives) and, for PNG, at its dpi: as RunChart does once the layout is made, so that
// the viewer's Save… gives the same files. Returns as RunChart does.
int WriteChart(const ChartOptions& options, const std::filesystem::path& output,
               const chart::CChartLayout& layout, const ChartFiles& files);

} // namespace cli
