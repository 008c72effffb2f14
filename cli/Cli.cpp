#include "Cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <system_error>

#include "ChartCommand.h"
#include "Diff.h"
#include "FileIdentity.h"
#include "PlotStyleFile.h"
#include "StyleColumns.h"
#include "TableCsv.h"
#include "TableJson.h"
#include "TerminalText.h"
#include "TextFile.h"
#include "TextSink.h"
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

// One line on stderr about one file. The name is the user's, but its bytes may not be: a name
// that holds a line end or an escape sequence must not forge lines or drive the terminal.
void Report(std::ostream& err, std::string_view file, std::string_view message) {
    err << ProgramName << ": " << cli::TerminalText(file) << ": " << message << '\n';
}

void ReportOutcome(std::ostream& err, std::string_view file, plotstyle::LoadOutcome outcome) {
    Report(err, file, plotstyle::LoadOutcomeMessageUtf8(outcome));
}

// A table that needs more memory than there is, while loading or while writing, fails as a file
// that cannot be read does; the program goes on, to the next file of a batch.
int WithinMemory(std::string_view file, std::ostream& err, const std::function<int()>& command) {
    try {
        return command();
    } catch (const std::bad_alloc&) {
        ReportOutcome(err, file, plotstyle::LoadOutcome::NotPlotStyleTable);
        return ExitFileFailed;
    }
}

// Loads one file; on failure tells the user which file and why, in the loader's own words.
std::optional<CPlotStyleTable> Load(const std::string& file, std::ostream& err) {
    CPlotStyleTable table;
    const plotstyle::LoadOutcome outcome =
        plotstyle::LoadPlotStyleFile(PathFromArgument(file), table);
    if (outcome != plotstyle::LoadOutcome::Loaded) {
        ReportOutcome(err, file, outcome);
        return std::nullopt;
    }
    return table;
}

cli::TextSink StreamSink(std::ostream& out) {
    return [&out](std::string_view bytes) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    };
}

// Writes what `produce` makes into `target`, which is replaced only once all of it is there.
int WriteFile(const fs::path& target, const std::function<bool(const cli::TextSink&)>& produce,
              std::ostream& err) {
    CTextFile file;
    bool written = file.OpenReplacing(target) == FileErrorCause::None;
    written = written &&
              produce([&file](std::string_view bytes) { return file.WriteString(bytes); }) &&
              file.Close();
    if (!written) {
        const std::error_code error = file.LastError();
        std::error_code notFifo;
        const bool unreadFifo =
            error == std::errc::no_such_device_or_address && fs::is_fifo(target, notFifo);
        const std::string reason = unreadFifo ? "no program is reading from it" : error.message();
        Report(err, PathText(target), "cannot write: " + cli::TerminalText(reason));
        return ExitFileFailed;
    }
    return ExitSuccess;
}

// The inputs of one command, known before anything is written, so that no output lands on one
// of them, by whatever name or link it is reached.
class InputFiles {
public:
    explicit InputFiles(const std::vector<std::string>& files) {
        for (const std::string& file : files)
            if (const std::optional<cli::FileIdentity> identity =
                    cli::IdentifyFile(PathFromArgument(file)))
                m_files.emplace(*identity, file);
    }

    // True, after telling the user, when writing `target` would overwrite an input.
    bool Refuse(const fs::path& target, std::ostream& err) const {
        const std::optional<cli::FileIdentity> identity = cli::IdentifyFile(target);
        const auto input = identity ? m_files.find(*identity) : m_files.end();
        if (input == m_files.end())
            return false;
        Report(err, PathText(target),
               "not written: it is the input file " + cli::TerminalText(input->second));
        return true;
    }

private:
    std::map<cli::FileIdentity, std::string> m_files;
};

int CsvToFile(const std::string& file, const fs::path& target, std::ostream& err) {
    return WithinMemory(file, err, [&] {
        const std::optional<CPlotStyleTable> table = Load(file, err);
        if (!table)
            return ExitFileFailed;
        return WriteFile(
            target, [&](const cli::TextSink& write) { return cli::WriteTableCsv(*table, write); },
            err);
    });
}

// Every file is tried even after one fails. An output name is taken only by a file that was
// written, so that a failed input never blocks a later one; two inputs with the same stem would
// write the same output, and the later one is refused rather than replacing the earlier result.
int CsvBatch(const std::vector<std::string>& files, const fs::path& outDir,
             const InputFiles& inputs, std::ostream& err) {
    std::error_code error;
    fs::create_directories(outDir, error);
    if (error) {
        Report(err, PathText(outDir), cli::TerminalText(error.message()));
        return ExitFileFailed;
    }
    int status = ExitSuccess;
    std::map<cli::FileIdentity, std::string> written;
    for (const std::string& file : files) {
        const fs::path target = outDir / PathFromArgument(file).stem().concat(".csv");
        const int result = WithinMemory(file, err, [&] {
            if (inputs.Refuse(target, err))
                return ExitFileFailed;
            const std::optional<CPlotStyleTable> table = Load(file, err);
            if (!table)
                return ExitFileFailed;
            const std::optional<cli::FileIdentity> existing = cli::IdentifyFile(target);
            const auto earlier = existing ? written.find(*existing) : written.end();
            if (earlier != written.end()) {
                Report(err, file,
                       "skipped: " + cli::TerminalText(PathText(target)) +
                           " was already written from " + cli::TerminalText(earlier->second));
                return ExitFileFailed;
            }
            return WriteFile(
                target,
                [&](const cli::TextSink& write) { return cli::WriteTableCsv(*table, write); }, err);
        });
        if (result != ExitSuccess) {
            status = ExitFileFailed;
        } else if (const std::optional<cli::FileIdentity> identity = cli::IdentifyFile(target)) {
            written.emplace(*identity, file);
        }
    }
    return status;
}

// Loads `file` and prints it to standard output with `print`; standard output must take all of it.
int PrintTable(const std::string& file, std::ostream& out, std::ostream& err,
               const std::function<void(const CPlotStyleTable&)>& print) {
    const int status = WithinMemory(file, err, [&] {
        const std::optional<CPlotStyleTable> table = Load(file, err);
        if (!table)
            return ExitFileFailed;
        print(*table);
        return ExitSuccess;
    });
    if (!out.flush()) {
        err << ProgramName << ": cannot write standard output\n";
        return ExitFileFailed;
    }
    return status;
}

// One block per style, one "Title  text" line per column: readable at any terminal width.
void Show(const std::string& file, const CPlotStyleTable& table, std::ostream& out) {
    std::size_t titleWidth = 0;
    for (const CStyleColumn& column : StyleColumns)
        titleWidth = std::max(titleWidth, column.m_strTitle.size());
    const std::size_t styleCount = table.m_arrStyles.GetSize();
    out << cli::TerminalText(file) << ": " << styleCount
        << (styleCount == 1 ? " plot style\n" : " plot styles\n");
    for (const CColorStyle& style : table.m_arrStyles) {
        out << '\n';
        for (std::size_t column = 0; column < StyleColumns.size(); ++column) {
            const std::u16string_view title = StyleColumns[column].m_strTitle;
            const std::string text = cli::TerminalText(FormatCellText(column, style, table));
            out << cli::ToUtf8(title);
            if (!text.empty())
                out << std::string(titleWidth + 2 - title.size(), ' ') << text;
            out << '\n';
        }
    }
}

// An empty name is almost always a variable that was never set; writing to standard output or
// to the current folder instead would hide that.
const CLI::Validator
    NotEmpty([](const std::string& value) { return value.empty() ? "must not be empty" : ""; }, "",
             "NotEmpty");

// Each subcommand registers its options and says how to run once they are parsed.
struct Subcommand {
    CLI::App* app;
    std::function<int(std::ostream& out, std::ostream& err)> run;
};

Subcommand AddCsv(CLI::App& program) {
    struct Options {
        std::vector<std::string> files;
        std::string output;
        std::string outDir;
    };
    const auto options = std::make_shared<Options>();
    CLI::App* csv = program.add_subcommand(
        "csv", "Write the viewer's CSV export of FILE: to standard output, to OUT, or, for "
               "several files, each to DIR/<name>.csv.");
    csv->add_option("FILE", options->files, "Plot style table file(s)")->required();
    CLI::Option* output =
        csv->add_option("-o,--output", options->output,
                        "Write to OUT (created, or replaced once the whole file is written)")
            ->check(NotEmpty);
    CLI::Option* outDir =
        csv->add_option("--out-dir", options->outDir, "Write each FILE to DIR/<its name>.csv")
            ->check(NotEmpty)
            ->excludes(output);
    csv->callback([options, outDir] {
        if (options->files.size() > 1 && outDir->count() == 0)
            throw CLI::ValidationError("FILE", "several files need --out-dir DIR");
    });
    return {csv, [options, output, outDir](std::ostream& out, std::ostream& err) {
                const InputFiles inputs(options->files);
                if (outDir->count() > 0)
                    return CsvBatch(options->files, PathFromArgument(options->outDir), inputs, err);
                const std::string& file = options->files.front();
                if (output->count() == 0)
                    return PrintTable(file, out, err, [&](const CPlotStyleTable& table) {
                        cli::WriteTableCsv(table, StreamSink(out));
                    });
                const fs::path target = PathFromArgument(options->output);
                if (inputs.Refuse(target, err))
                    return ExitFileFailed;
                return CsvToFile(file, target, err);
            }};
}

Subcommand AddShow(CLI::App& program) {
    const auto file = std::make_shared<std::string>();
    CLI::App* show = program.add_subcommand("show", "Print the 13 columns of every plot style.");
    show->add_option("FILE", *file, "Plot style table file")->required();
    return {show, [file](std::ostream& out, std::ostream& err) {
                return PrintTable(*file, out, err,
                                  [&](const CPlotStyleTable& table) { Show(*file, table, out); });
            }};
}

Subcommand AddJson(CLI::App& program) {
    const auto file = std::make_shared<std::string>();
    CLI::App* json = program.add_subcommand("json", "Print the whole table as JSON.");
    json->add_option("FILE", *file, "Plot style table file")->required();
    return {json, [file](std::ostream& out, std::ostream& err) {
                return PrintTable(*file, out, err, [&](const CPlotStyleTable& table) {
                    cli::WriteTableJson(table, StreamSink(out));
                });
            }};
}

Subcommand AddDiff(CLI::App& program) {
    const auto options = std::make_shared<cli::DiffOptions>();
    CLI::App* diff = cli::AddDiffCommand(program, *options);
    // diff has exit statuses of its own, for a failed write too.
    return {diff, [options](std::ostream& out, std::ostream& err) {
                return cli::RunDiff(PathFromArgument(options->first),
                                    PathFromArgument(options->second), *options, out, err);
            }};
}

Subcommand AddChart(CLI::App& program) {
    const auto options = std::make_shared<cli::ChartOptions>();
    CLI::App* chart = cli::AddChartCommand(program, *options);
    return {chart, [options](std::ostream&, std::ostream& err) {
                const InputFiles inputs({options->file});
                const cli::ChartFiles files{
                    [&] { return Load(options->file, err); },
                    [&](const fs::path& target,
                        const std::function<bool(const cli::TextSink&)>& produce) {
                        return inputs.Refuse(target, err) ? ExitFileFailed
                                                          : WriteFile(target, produce, err);
                    }};
                return WithinMemory(options->file, err, [&] {
                    return cli::RunChart(*options, PathFromArgument(options->output), files);
                });
            }};
}

// The parser's own messages quote the arguments, which are as untrusted as any file name.
std::string SafeFailureMessage(const CLI::App* app, const CLI::Error& error) {
    const std::string message = CLI::FailureMessage::simple(app, error);
    const std::size_t quoted = std::string_view(error.what()).size();
    return cli::TerminalText(message.substr(0, quoted)) + message.substr(quoted);
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app("Reads AutoCAD plot style tables (.ctb, .stb) and writes what the Dovadude "
                 "viewer shows of them.",
                 ProgramName);
    app.set_version_flag("--version", std::string(ProgramName) + " " + DOVADUDE_VERSION);
    app.require_subcommand(1);
    app.failure_message(SafeFailureMessage);

    const Subcommand subcommands[] = {
        AddCsv(app), AddShow(app), AddJson(app), AddDiff(app), AddChart(app),
    };

    try {
        // CLI11 takes its arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error, out, err);
        return status == 0 ? ExitSuccess : ExitUsage;
    }

    for (const Subcommand& subcommand : subcommands)
        if (subcommand.app->parsed())
            return subcommand.run(out, err);
    return ExitSuccess;
}
