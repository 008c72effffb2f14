/*
 * Registers and runs the chart subcommand. AddChartCommand declares the options, and its callback
 * checks how they combine after parsing, so a format this build cannot write is refused before any
 * file is read. RunChart loads the table and picks rows by --style and then by --where. It builds
 * a CChartLayout and passes it to WriteChart, which writes through the ChartFiles callbacks.
 * FormatOf reads only the options, so the format it gives is the same at validation, for the
 * default output name and when writing.
 */
#include "ChartCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "ChartCanvas.h"
#include "ChartFiles.h"
#include "ShowTable.h"
#include "StyleFilter.h"
#include "Usage.h"
#include "Utf8.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// Lookups compare against names that Lower has lowercased, so these keys must be lowercase.
constexpr std::pair<const char*, chart::ChartFormat> kFormats[] = {
    {"pdf", chart::ChartFormat::Pdf},
    {"png", chart::ChartFormat::Png},
    {"svg", chart::ChartFormat::Svg},
};

constexpr std::pair<const char*, chart::Paper> kPapers[] = {
    {"a4", chart::Paper::A4},
    {"letter", chart::Paper::Letter},
    {"a3", chart::Paper::A3},
};

std::string Lower(std::string text) {
    // The cast to unsigned char keeps bytes at 0x80 and above from reaching tolower as negative
    // values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The format the user asked for, or the one the output's name ends with; PDF without either.
std::optional<chart::ChartFormat> FormatOf(const ChartOptions& options) {
    std::string name = Lower(options.format);
    if (name.empty() && options.output.empty())
        return chart::ChartFormat::Pdf;
    if (name.empty()) {
        const std::size_t dot = options.output.find_last_of('.');
        const std::size_t slash = options.output.find_last_of("/\\");
        // "out/chart" has no dot and "my.dir/chart" has its dot before the slash, so both give
        // nothing. "x.PNG" gives "png". A backslash counts as a separator on every platform here.
        if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
            return std::nullopt;
        name = Lower(options.output.substr(dot + 1));
    }
    for (const auto& [text, format] : kFormats)
        if (name == text)
            return format;
    return std::nullopt;
}

chart::Paper PaperOf(const ChartOptions& options) {
    const std::string name = Lower(options.paper);
    for (const auto& [text, paper] : kPapers)
        if (name == text)
            return paper;
    // An unknown name falls back to A4, though the option's check already allows only the three
    // names.
    return chart::Paper::A4;
}

// The table's file name without its folders, for the chart's header.
std::string ShownName(const std::string& file) {
#ifdef _WIN32
    // Windows takes both separators, while other systems take only '/'. "-" contains no slash, so
    // it is returned unchanged.
    const std::size_t slash = file.find_last_of("/\\");
#else
    const std::size_t slash = file.find_last_of('/');
#endif
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

} // namespace

CLI::App* AddChartCommand(CLI::App& app, ChartOptions& options) {
    CLI::App* command = app.add_subcommand(
        "chart", "Write a pen chart to print (PDF, PNG or SVG), lines at their true width");
    command->add_option("FILE", options.file, "Plot style table file; - for standard input")
        ->type_name("")
        ->required();
    command
        ->add_option("-o,--output", options.output,
                     "Write to OUT (.pdf, .png or .svg); PNG and SVG pages each to a file of "
                     "their own, OUT-1.png, OUT-2.png, ... (default: FILE's name with .pdf, "
                     "or the --format's extension, in the current folder)")
        ->type_name("OUT")
        ->check(NotEmpty());
    command->add_option("--format", options.format, "pdf, png or svg (default: from OUT's name)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"pdf", "png", "svg"}, CLI::ignore_case));
    command->add_option("--paper", options.paper, "a4 (default), letter or a3")
        ->type_name("PAPER")
        ->check(CLI::IsMember({"a4", "letter", "a3"}, CLI::ignore_case));
    command->add_option("--dpi", options.dpi, "Resolution of PNG pages, 20 to 600 (default 150)")
        ->type_name("DPI")
        ->check(CLI::Range(chart::kMinDpi, chart::kMaxDpi));
    command
        ->add_option("--style", options.styles,
                     "Only the style named NAME (exactly), or, in a colour-dependent table, the "
                     "style of colour NUMBER; repeat for more")
        ->type_name("NAME|NUMBER")
        ->allow_extra_args(false);
    command
        ->add_option("--where", options.where,
                     "Only the styles that EXPR matches, as the viewer's filter reads it: words, "
                     "column=value, column~text, column<value (also >, <=, >=)")
        ->type_name("EXPR");
    command
        ->add_option("--layout", options.layout,
                     "rows (default): a row per style with every column; tiles: a small tile "
                     "per style (swatch, name, lineweight, screening), 255 on one A4 or Letter "
                     "page")
        ->type_name("LAYOUT")
        ->check(CLI::IsMember({"rows", "tiles"}, CLI::ignore_case));
    command->add_flag("--group", options.group,
                      "Styles alike in every shown column but the name share one row (or tile) "
                      "that lists their names, or colour numbers (1-7, 10-249)");
    command->footer("Examples:\n"
                    "  dovadude-cli chart acad.ctb\n"
                    "  dovadude-cli chart --layout tiles --group acad.ctb\n"
                    "  dovadude-cli chart --where 'lineweight>=0.5' -o thick.png acad.ctb");
    command->callback([&options] {
        // A range check lets NaN through: no comparison with it is true.
        if (!std::isfinite(options.dpi))
            throw CLI::ValidationError("--dpi", "must be a number from 20 to 600");
        // The filter is built here only to check for errors; RunChart builds it again from the
        // same text.
        if (const CStyleFilter filter(presentation::FromUtf8(options.where));
            !filter.Error().empty())
            throw CLI::ValidationError("--where", presentation::ToUtf8(filter.Error()));
        // Standard input has no name from which to make the output's name.
        if (options.output.empty() && options.file == "-")
            throw CLI::ValidationError("OUT", "a chart of standard input needs -o OUT");
        const std::optional<chart::ChartFormat> format = FormatOf(options);
        if (!format)
            throw CLI::ValidationError("OUT", "name it .pdf, .png or .svg, or give --format");
        if (!chart::ChartFormatBuiltIn(*format))
            throw CLI::ValidationError("--format", "this build writes charts as " +
                                                       std::string(chart::BuiltInChartFormats()) +
                                                       " only");
    });
    return command;
}

fs::path ChartOutput(const ChartOptions& options, const fs::path& output, const fs::path& input) {
    if (!output.empty())
        return output;
    // Indexed by the format's integer value, so this order must follow the enum's.
    static constexpr const char* extensions[] = {".pdf", ".png", ".svg"};
    // For example, "dir/acad.ctb" with PNG gives "acad.png". The path is relative, so the file
    // lands in the current folder.
    fs::path name = input.filename().stem();
    name += extensions[static_cast<int>(FormatOf(options).value_or(chart::ChartFormat::Pdf))];
    return name;
}

int RunChart(const ChartOptions& options, const fs::path& output, const ChartFiles& files) {
    const std::optional<CPlotStyleTable> table = files.load();
    // `load` has already told the user why it failed.
    if (!table)
        return 1;
    // The styles asked for, in the order asked, of those the filter matches.
    std::vector<std::string> missing;
    std::vector<std::size_t> rows;
    if (options.styles.empty())
        for (std::size_t row = 0; row < table->m_arrStyles.GetSize(); ++row)
            rows.push_back(row);
    else
        rows = ChosenStyles(*table, options.styles, missing);
    for (const std::string& name : missing)
        files.note(options.file, MissingStyleMessage(name, *table));
    const CStyleFilter filter(presentation::FromUtf8(options.where));
    // Filtering comes after choosing, so the order given by --style survives.
    std::erase_if(
        rows, [&](std::size_t row) { return !filter.Matches(table->m_arrStyles[row], *table); });
    const chart::ChartChoices choices{Lower(options.layout) == "tiles"
                                          ? chart::ChartArrangement::Tiles
                                          : chart::ChartArrangement::Rows,
                                      options.group};
    std::optional<std::vector<std::size_t>> chosen;
    // When neither --style nor --where is given, no list is passed to the layout.
    if (!options.styles.empty() || !filter.IsEmpty())
        chosen = std::move(rows);
    const chart::CChartLayout layout(*table, ShownName(options.file), PaperOf(options), choices,
                                     std::move(chosen));
    const int written = WriteChart(options, output, layout, files);
    // A write failure wins; otherwise missing styles give 1. For example, written 0 with one
    // missing name gives 1, and written 2 gives 2.
    return written != 0 ? written : missing.empty() ? 0 : 1;
}

int WriteChart(const ChartOptions& options, const fs::path& output,
               const chart::CChartLayout& layout, const ChartFiles& files) {
    // The dpi is passed whatever the format; files.write and files.note are the callbacks the
    // writer uses.
    return chart::WriteChartFiles(layout, FormatOf(options).value_or(chart::ChartFormat::Pdf),
                                  options.dpi, output, {files.write, files.note});
}

} // namespace cli
