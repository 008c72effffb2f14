#include "Cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

#include "CsvContent.h"
#include "Diff.h"
#include "PlotStyleFile.h"
#include "StyleColumns.h"
#include "TableJson.h"
#include "TerminalText.h"
#include "Utf8.h"

namespace fs = std::filesystem;

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFileFailed = 1;
constexpr int ExitUsage = 2;

constexpr const char* ProgramName = "dovadude-cli";

// Arguments arrive as UTF-8 on Windows (main converts the wide command line) and as the file
// system's own bytes elsewhere; paths go back into messages the same way.
fs::path PathFromArgument(const std::string& text) {
#ifdef _WIN32
    return fs::path(std::u8string(text.begin(), text.end()));
#else
    return fs::path(text);
#endif
}

std::string PathText(const fs::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

// Loads one file; on failure tells the user which file and why, in the loader's own words.
std::optional<CPlotStyleTable> Load(const std::string& file, std::ostream& err) {
    CPlotStyleTable table;
    const plotstyle::LoadOutcome outcome =
        plotstyle::LoadPlotStyleFile(PathFromArgument(file), table);
    if (outcome != plotstyle::LoadOutcome::Loaded) {
        err << ProgramName << ": " << file << ": " << plotstyle::LoadOutcomeMessageUtf8(outcome)
            << '\n';
        return std::nullopt;
    }
    return table;
}

// The same bytes as the viewer's Output, one line at a time so a large table is never held twice.
void WriteCsv(const CPlotStyleTable& table, std::ostream& out) {
    out << content::CsvLine(StyleColumnTitles()) << content::CsvLineEnd;
    for (const CColorStyle& style : table.m_arrStyles)
        out << content::CsvLine(FormatStyleRow(style, table)) << content::CsvLineEnd;
}

int WriteCsvFile(const CPlotStyleTable& table, const fs::path& target, std::ostream& err) {
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    if (file)
        WriteCsv(table, file);
    if (file)
        file.close();
    if (!file) {
        const std::error_code error(errno, std::generic_category());
        err << ProgramName << ": " << PathText(target) << ": cannot write: " << error.message()
            << '\n';
        return ExitFileFailed;
    }
    return ExitSuccess;
}

int CsvToStream(const std::string& file, std::ostream& out, std::ostream& err) {
    const std::optional<CPlotStyleTable> table = Load(file, err);
    if (!table)
        return ExitFileFailed;
    WriteCsv(*table, out);
    return ExitSuccess;
}

int CsvToFile(const std::string& file, const std::string& target, std::ostream& err) {
    const std::optional<CPlotStyleTable> table = Load(file, err);
    if (!table)
        return ExitFileFailed;
    return WriteCsvFile(*table, PathFromArgument(target), err);
}

// Every file is tried even after one fails. Two inputs with the same stem would write the same
// output, so the later one is refused rather than silently replacing the earlier one's result.
int CsvBatch(const std::vector<std::string>& files, const std::string& directory,
             std::ostream& err) {
    const fs::path outDir = PathFromArgument(directory);
    std::error_code error;
    fs::create_directories(outDir, error);
    if (error) {
        err << ProgramName << ": " << directory << ": " << error.message() << '\n';
        return ExitFileFailed;
    }
    int status = ExitSuccess;
    std::set<fs::path> written;
    for (const std::string& file : files) {
        const fs::path target = outDir / PathFromArgument(file).stem().concat(".csv");
        if (!written.insert(target).second) {
            err << ProgramName << ": " << file << ": skipped, " << PathText(target)
                << " was already written from another file\n";
            status = ExitFileFailed;
            continue;
        }
        const std::optional<CPlotStyleTable> table = Load(file, err);
        if (!table || WriteCsvFile(*table, target, err) != ExitSuccess)
            status = ExitFileFailed;
    }
    return status;
}

// One block per style, one "Title  text" line per column: readable at any terminal width.
int Show(const std::string& file, std::ostream& out, std::ostream& err) {
    const std::optional<CPlotStyleTable> table = Load(file, err);
    if (!table)
        return ExitFileFailed;
    std::size_t titleWidth = 0;
    for (const CStyleColumn& column : StyleColumns)
        titleWidth = std::max(titleWidth, column.m_strTitle.size());
    const std::size_t styleCount = table->m_arrStyles.GetSize();
    out << file << ": " << styleCount << (styleCount == 1 ? " plot style\n" : " plot styles\n");
    for (const CColorStyle& style : table->m_arrStyles) {
        out << '\n';
        for (std::size_t column = 0; column < StyleColumns.size(); ++column) {
            const std::u16string_view title = StyleColumns[column].m_strTitle;
            const std::string text = cli::TerminalText(FormatCellText(column, style, *table));
            out << cli::ToUtf8(title);
            if (!text.empty())
                out << std::string(titleWidth + 2 - title.size(), ' ') << text;
            out << '\n';
        }
    }
    return ExitSuccess;
}

int Json(const std::string& file, std::ostream& out, std::ostream& err) {
    const std::optional<CPlotStyleTable> table = Load(file, err);
    if (!table)
        return ExitFileFailed;
    out << cli::TableJson(*table);
    return ExitSuccess;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app("Reads AutoCAD plot style tables (.ctb, .stb) and writes what the Dovadude "
                 "viewer shows of them.",
                 ProgramName);
    app.set_version_flag("--version", std::string(ProgramName) + " " + DOVADUDE_VERSION);
    app.require_subcommand(1);

    std::vector<std::string> csvFiles;
    std::string csvOutput;
    std::string csvOutDir;
    CLI::App* csv = app.add_subcommand(
        "csv", "Write the viewer's CSV export of FILE: to standard output, to OUT, or, for "
               "several files, each to DIR/<name>.csv.");
    csv->add_option("FILE", csvFiles, "Plot style table file(s)")->required();
    CLI::Option* outputOption =
        csv->add_option("-o,--output", csvOutput, "Write to OUT (created or replaced)");
    csv->add_option("--out-dir", csvOutDir, "Write each FILE to DIR/<its name>.csv")
        ->excludes(outputOption);

    std::string showFile;
    CLI::App* show = app.add_subcommand("show", "Print the 13 columns of every plot style.");
    show->add_option("FILE", showFile, "Plot style table file")->required();

    std::string jsonFile;
    CLI::App* json = app.add_subcommand("json", "Print the whole table as JSON.");
    json->add_option("FILE", jsonFile, "Plot style table file")->required();

    cli::DiffOptions diffOptions;
    CLI::App* diff = cli::AddDiffCommand(app, diffOptions);

    try {
        // CLI11 takes its arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        if (csv->parsed() && csvFiles.size() > 1 && csvOutDir.empty())
            throw CLI::ValidationError("FILE", "several files need --out-dir DIR");
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error, out, err);
        return status == 0 ? ExitSuccess : ExitUsage;
    }

    int status = ExitSuccess;
    if (csv->parsed()) {
        if (!csvOutDir.empty())
            status = CsvBatch(csvFiles, csvOutDir, err);
        else if (!csvOutput.empty())
            status = CsvToFile(csvFiles.front(), csvOutput, err);
        else
            status = CsvToStream(csvFiles.front(), out, err);
    } else if (show->parsed()) {
        status = Show(showFile, out, err);
    } else if (json->parsed()) {
        status = Json(jsonFile, out, err);
    } else if (diff->parsed()) {
        // diff has exit statuses of its own, for a failed write too.
        return cli::RunDiff(PathFromArgument(diffOptions.first),
                            PathFromArgument(diffOptions.second), diffOptions, out, err);
    }
    if (!out.flush()) {
        err << ProgramName << ": cannot write standard output\n";
        return ExitFileFailed;
    }
    return status;
}
