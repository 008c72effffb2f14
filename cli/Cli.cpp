#include "Cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "ChartCommand.h"
#include "Diff.h"
#include "EarlyWriteback.h"
#include "FileIdentity.h"
#include "LoadAhead.h"
#include "Pager.h"
#include "PlotStyleFile.h"
#include "ShowTable.h"
#include "StyleColumns.h"
#include "TableExport.h"
#include "TableInput.h"
#include "TableJson.h"
#include "TerminalOutput.h"
#include "TerminalText.h"
#include "TextFile.h"
#include "TextSink.h"
#include "Usage.h"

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

// How messages name the file an argument stands for.
std::string_view ShownName(const std::string& file) {
    return file == cli::StandardInputName ? cli::StandardInputShown : std::string_view(file);
}

// A table that needs more memory than there is, while loading or while writing, fails as a file
// that cannot be read does; the program goes on, to the next file of a batch.
int WithinMemory(const std::string& file, std::ostream& err, const std::function<int()>& command) {
    try {
        return command();
    } catch (const std::bad_alloc&) {
        Report(err, ShownName(file), cli::LoadFailure::OutOfMemory().Text());
        return ExitFileFailed;
    }
}

// Loads one file ("-": standard input), its texts in `codePage`; on failure tells the user which
// file and why, in the loader's own words and the system's.
std::optional<CPlotStyleTable> Load(const std::string& file, std::istream& in, std::ostream& err,
                                    unsigned codePage) {
    CPlotStyleTable table;
    cli::LoadFailure failure{};
    if (!cli::LoadTable(PathFromArgument(file), in, table, failure, codePage)) {
        Report(err, ShownName(file), cli::TerminalText(failure.Text()));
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

void ReportWriteFailure(const fs::path& target, const CTextFile& file, std::ostream& err) {
    const std::error_code error = file.LastError();
    std::error_code notFifo;
    const bool unreadFifo =
        error == std::errc::no_such_device_or_address && fs::is_fifo(target, notFifo);
    // Without an error from the system, what failed was making the output, not writing it: a
    // chart's page too large for the memory there is.
    const std::string reason = unreadFifo ? "no program is reading from it"
                               : !error   ? "there was not enough memory to draw it"
                                          : error.message();
    Report(err, PathText(target), "cannot write: " + cli::TerminalText(reason));
}

// Writes what `produce` makes into `file`, opened to replace `target`, and closes it: with `sync`,
// the target is replaced once all of it is on the disk; without, the replacement waits for a
// Commit().
bool WriteReplacing(CTextFile& file, const fs::path& target,
                    const std::function<bool(const cli::TextSink&)>& produce, bool sync) {
    return file.OpenReplacing(target) == FileErrorCause::None &&
           produce([&file](std::string_view bytes) { return file.WriteString(bytes); }) &&
           (sync ? file.Close() : file.CloseUnsynced());
}

// Writes what `produce` makes into `target`, which is replaced only once all of it is there.
int WriteFile(const fs::path& target, const std::function<bool(const cli::TextSink&)>& produce,
              std::ostream& err) {
    CTextFile file;
    if (!WriteReplacing(file, target, produce, true)) {
        ReportWriteFailure(target, file, err);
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
                    file == cli::StandardInputName ? std::nullopt
                                                   : cli::IdentifyFile(PathFromArgument(file)))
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

// Writes one table in the chosen CSV format; false when the write failed.
using CsvWriter = std::function<bool(const CPlotStyleTable&, const cli::TextSink&)>;

// `choice`, when given, picks and orders the styles of the data formats; the viewer's format is
// always the whole table.
CsvWriter CsvWriterFor(const std::string& format, content::CellTexts texts,
                       std::optional<cli::RowChoice> choice = std::nullopt) {
    if (format == "rfc4180" || format == "tsv") {
        const content::DataFormat data =
            format == "tsv" ? content::DataFormat::Tsv : content::DataFormat::Rfc4180;
        if (choice)
            return [data, texts, choice = *choice](const CPlotStyleTable& table,
                                                   const cli::TextSink& write) {
                return content::WriteTableData(table, cli::ChosenRows(table, choice), data, write,
                                               texts);
            };
        return [data, texts](const CPlotStyleTable& table, const cli::TextSink& write) {
            return content::WriteTableData(table, data, write, texts);
        };
    }
    return [texts](const CPlotStyleTable& table, const cli::TextSink& write) {
        return content::WriteTableCsv(table, write, texts);
    };
}

int CsvToFile(const std::string& file, const fs::path& target, const CsvWriter& writeCsv,
              unsigned codePage, std::istream& in, std::ostream& err) {
    return WithinMemory(file, err, [&] {
        const std::optional<CPlotStyleTable> table = Load(file, in, err, codePage);
        if (!table)
            return ExitFileFailed;
        return WriteFile(
            target, [&](const cli::TextSink& write) { return writeCsv(*table, write); }, err);
    });
}

// A batch frees a table's memory and takes as much again for the next: glibc would hand the
// memory back to the system after each file and fault it in anew, which costs more than the
// loads themselves. The process is short, so it keeps what it freed for the next file.
void KeepFreedMemory() {
#ifdef __GLIBC__
    constexpr int kKept = 32 << 20; // the most that glibc takes for the mapping threshold
    ::mallopt(M_MMAP_THRESHOLD, kKept);
    ::mallopt(M_TRIM_THRESHOLD, kKept * 2);
#endif
}

// Where writing `target` lands: the file that its chain of symbolic links ends at, whether that
// exists yet or not (a batch puts its outputs in place only at its end).
fs::path WrittenPath(fs::path target) {
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
        const fs::path link = fs::read_symlink(target, error);
        if (error)
            break;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    const fs::path resolved = fs::weakly_canonical(target, error);
    return error ? target.lexically_normal() : resolved;
}

// Removes what a batch killed part-way left in `folder`: its hidden temporary files
// (".dovadude-" and 16 hex digits, ".tmp") that no batch has touched for a minute. Nothing else,
// and nothing that another batch may still be writing.
void RemoveLeftTemporaryFiles(const fs::path& folder) {
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const bool ours = name.size() == 30 && name.rfind(".dovadude-", 0) == 0 &&
                          name.compare(26, 4, ".tmp") == 0 &&
                          name.find_first_not_of("0123456789abcdef", 10) == 26;
        std::error_code ignored;
        if (ours && entry->is_regular_file(ignored) && !entry->is_symlink(ignored) &&
            now - fs::last_write_time(entry->path(), ignored) > std::chrono::minutes(1))
            fs::remove(entry->path(), ignored);
    }
}

// The name of a file's output in a batch: its own without the extension; standard input's is
// "stdin".
fs::path OutputStem(const std::string& file) {
    return file == cli::StandardInputName ? fs::path("stdin") : PathFromArgument(file).stem();
}

// Every file is tried even after one fails. An output name is taken only by a file that was
// written, so that a failed input never blocks a later one; two inputs with the same stem would
// write the same output, and the later one is refused rather than replacing the earlier result.
// The outputs are made durable together: every one is written to its temporary file, one pass
// puts them all on the disk, and only then are they renamed into place, so a crash at any moment
// leaves each output as it was or complete, at the cost of one flush instead of one per file.
int CsvBatch(const std::vector<std::string>& files, const fs::path& outDir,
             const InputFiles& inputs, const CsvWriter& writeCsv, unsigned codePage,
             std::istream& in, std::ostream& err) {
    std::error_code error;
    fs::create_directories(outDir, error);
    if (error) {
        Report(err, PathText(outDir), cli::TerminalText(error.message()));
        return ExitFileFailed;
    }
    struct Pending {
        std::unique_ptr<CTextFile> file;
        fs::path target;
    };
    std::vector<Pending> pending;
    int status = ExitSuccess;
    std::map<fs::path, std::string> claimed; // where an output lands -> the input it came from
    std::map<cli::FileIdentity, std::string> claimedFiles; // the same, for outputs that exist
    RemoveLeftTemporaryFiles(outDir);
    KeepFreedMemory();
#ifdef SIGPIPE
    // A batch writes files; its messages go to standard error, and a reader of them that has gone
    // away must not end the batch half-way, with outputs left unwritten.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::vector<fs::path> paths;
    for (const std::string& file : files)
        paths.push_back(PathFromArgument(file));
    cli::CLoadAhead ahead(std::move(paths), cli::CLoadAhead::kMemoryShare, codePage);
    textfile::CEarlyWriteback writeback;
    for (const std::string& file : files) {
        std::optional<CPlotStyleTable> table = ahead.TakeNext();
        const fs::path target = outDir / OutputStem(file).concat(".csv");
        const int result = WithinMemory(file, err, [&] {
            if (inputs.Refuse(target, err))
                return ExitFileFailed;
            if (!table) // not loaded ahead: standard input, or a file that failed there
                table = Load(file, in, err, codePage);
            if (!table)
                return ExitFileFailed;
            const std::optional<cli::FileIdentity> existing = cli::IdentifyFile(target);
            const fs::path written = WrittenPath(target);
            auto earlier = claimed.find(written);
            if (earlier == claimed.end() && existing) {
                const auto same = claimedFiles.find(*existing);
                earlier = same == claimedFiles.end() ? claimed.end() : claimed.find(same->second);
            }
            if (earlier != claimed.end()) {
                Report(err, file,
                       "skipped: " + cli::TerminalText(PathText(target)) +
                           " was already written from " + cli::TerminalText(earlier->second));
                return ExitFileFailed;
            }
            auto output = std::make_unique<CTextFile>();
            if (!WriteReplacing(
                    *output, target,
                    [&](const cli::TextSink& write) { return writeCsv(*table, write); }, false)) {
                ReportWriteFailure(target, *output, err);
                return ExitFileFailed;
            }
            claimed.emplace(written, file);
            if (existing)
                claimedFiles.emplace(*existing, written.string());
            writeback.Start(output->PendingPath());
            pending.push_back({std::move(output), target});
            return ExitSuccess;
        });
        if (result != ExitSuccess)
            status = ExitFileFailed;
    }
    writeback.Stop();
    if (pending.empty())
        return status;
    if (!textfile::SyncFileSystem(outDir)) {
        const std::string reason =
            cli::TerminalText(std::error_code(errno, std::generic_category()).message());
        for (const Pending& output : pending)
            Report(err, PathText(output.target), "cannot write: " + reason);
        return ExitFileFailed; // the temporary files go with their objects
    }
    for (const Pending& output : pending) {
        if (!output.file->Commit()) {
            ReportWriteFailure(output.target, *output.file, err);
            status = ExitFileFailed;
        }
    }
    textfile::SyncFolder(outDir);
    return status;
}

// Loads `file` and prints it to standard output with `print`; standard output must take all of it.
int PrintTable(const std::string& file, unsigned codePage, std::istream& in, std::ostream& out,
               std::ostream& err, const std::function<bool(const CPlotStyleTable&)>& print) {
    const int status = WithinMemory(file, err, [&] {
        const std::optional<CPlotStyleTable> table = Load(file, in, err, codePage);
        if (!table)
            return ExitFileFailed;
        return print(*table) ? ExitSuccess : ExitFileFailed;
    });
    if (!out.flush()) {
        err << ProgramName << ": cannot write standard output\n";
        return ExitFileFailed;
    }
    return status;
}

// --codepage, on every command that reads tables: an unknown number is a usage error that names
// the ones there are.
void AddCodePageOption(CLI::App* command, unsigned& codePage) {
    command
        ->add_option_function<std::string>(
            "--codepage",
            [&codePage](const std::string& value) {
                codePage =
                    plotstyle::ParseAnsiCodePageChoice(value).value_or(plotstyle::UserAnsiCodePage);
            },
            "Read the tables' texts in Windows code page N (" + plotstyle::AnsiCodePageNumbers() +
                "); auto, the default, takes the one of the user's locale")
        ->type_name("N|auto")
        ->check(CLI::Validator(
            [](const std::string& value) {
                return plotstyle::ParseAnsiCodePageChoice(value)
                           ? std::string()
                           : "unknown code page; the supported ones are auto, " +
                                 plotstyle::AnsiCodePageNumbers();
            },
            "", "CodePage"));
}

// A usage error found after parsing, in the form of the parser's own.
int CommandUsageError(std::string_view command, std::string_view error, std::ostream& err) {
    err << ProgramName << ": " << command << ": " << error << "\nRun '" << ProgramName << ' '
        << command << " --help' for more information.\n";
    return ExitUsage;
}

// Each subcommand registers its options and says how to run once they are parsed.
struct Subcommand {
    CLI::App* app;
    std::function<int(std::ostream& out, std::ostream& err)> run;
};

Subcommand AddCsv(CLI::App& program, std::istream& in) {
    struct Options {
        std::vector<std::string> files;
        std::string output;
        std::string outDir;
        std::string format = "viewer";
        bool rawText = false;
        unsigned codePage = plotstyle::UserAnsiCodePage;
        std::string where;
        std::string sort;
    };
    const auto options = std::make_shared<Options>();
    CLI::App* csv = program.add_subcommand(
        "csv", "Write the viewer's CSV export of the list. FILE goes to standard output, to OUT "
               "with -o, or, with several files, each to DIR/<name>.csv with --out-dir.");
    csv->add_option("FILE", options->files, "Plot style table file(s); - for standard input")
        ->type_name("")
        ->required();
    CLI::Option* output =
        csv->add_option("-o,--output", options->output,
                        "Write to OUT (created, or replaced once the whole file is written)")
            ->type_name("OUT")
            ->check(cli::NotEmpty());
    CLI::Option* outDir =
        csv->add_option("--out-dir", options->outDir,
                        "Write each FILE to DIR/<its name>.csv (standard input to DIR/stdin.csv)")
            ->type_name("DIR")
            ->check(cli::NotEmpty())
            ->excludes(output);
    csv->add_option("--format", options->format,
                    "viewer: the viewer's Output, byte for byte (the default); rfc4180: CSV for "
                    "spreadsheets and scripts (UTF-8, quoted where needed, CR LF); tsv: "
                    "tab-separated")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"viewer", "rfc4180", "tsv"}));
    csv->add_flag("--raw-text", options->rawText,
                  "Write every text as it is: without it, a text that a spreadsheet would run as "
                  "a formula (it begins with =, +, - or @ and is no number) gets a leading "
                  "apostrophe");
    AddCodePageOption(csv, options->codePage);
    csv->add_option("--where", options->where,
                    "Only the styles that match EXPR (as show --where); rfc4180 and tsv only: the "
                    "viewer's format is always the whole table")
        ->type_name("EXPR");
    csv->add_option("--sort", options->sort,
                    "Styles in the order of COLUMN, ascending or with :desc descending (as show "
                    "--sort); rfc4180 and tsv only")
        ->type_name("COLUMN[:desc]");
    csv->footer(
        "Examples:\n"
        "  dovadude-cli csv acad.ctb > acad.csv\n"
        "  dovadude-cli csv --format=rfc4180 --where 'lineweight>=0.5' -o thick.csv acad.ctb\n"
        "  dovadude-cli csv --out-dir csv *.ctb *.stb");
    csv->callback([options, outDir] {
        if (options->files.size() > 1 && outDir->count() == 0)
            throw CLI::ValidationError("FILE", "several files need --out-dir DIR");
        if (options->files.size() > 1 &&
            std::count(options->files.begin(), options->files.end(), cli::StandardInputName) > 0)
            throw CLI::ValidationError("FILE", "- (standard input) must be the only file");
        if ((!options->where.empty() || !options->sort.empty()) && options->format == "viewer")
            throw CLI::ValidationError("--where/--sort",
                                       "need --format=rfc4180 or tsv: the viewer's format is "
                                       "always the whole table");
    });
    return {csv, [options, output, outDir, &in](std::ostream& out, std::ostream& err) {
                const InputFiles inputs(options->files);
                std::string error;
                const std::optional<cli::RowChoice> choice =
                    cli::ParseRowChoice(options->where, options->sort, error);
                if (!choice)
                    return CommandUsageError("csv", error, err);
                const CsvWriter writeCsv = CsvWriterFor(
                    options->format,
                    options->rawText ? content::CellTexts::AsTheyAre : content::CellTexts::Guarded,
                    options->where.empty() && options->sort.empty() ? std::nullopt : choice);
                if (outDir->count() > 0)
                    return CsvBatch(options->files, PathFromArgument(options->outDir), inputs,
                                    writeCsv, options->codePage, in, err);
                const std::string& file = options->files.front();
                if (output->count() == 0)
                    return PrintTable(file, options->codePage, in, out, err,
                                      [&](const CPlotStyleTable& table) {
                                          writeCsv(table, StreamSink(out));
                                          return true;
                                      });
                const fs::path target = PathFromArgument(options->output);
                if (inputs.Refuse(target, err))
                    return ExitFileFailed;
                return CsvToFile(file, target, writeCsv, options->codePage, in, err);
            }};
}

// Show and diff write text for a person: where the locale's character set is not UTF-8, it is
// converted on its way out.
int WithLocaleText(std::ostream& out, const cli::TerminalOutput& terminal,
                   const std::function<int(std::ostream&)>& write) {
    const std::unique_ptr<std::streambuf> converter = cli::LocaleConverter(out, terminal);
    if (!converter)
        return write(out);
    std::ostream converted(converter.get());
    const int status = write(converted);
    converted.flush();
    return status;
}

Subcommand AddShow(CLI::App& program, std::istream& in) {
    const auto file = std::make_shared<std::string>();
    const auto options = std::make_shared<cli::ShowOptions>();
    const auto codePage = std::make_shared<unsigned>(plotstyle::UserAnsiCodePage);
    CLI::App* show = program.add_subcommand(
        "show", "Print the 13 columns of every plot style, one block per style.");
    show->add_option("FILE", *file, "Plot style table file; - for standard input")
        ->type_name("")
        ->required();
    show->add_option("--style", options->styles,
                     "Only the style named NAME (exactly), or, in a colour-dependent table, the "
                     "style of colour NUMBER; repeat for more")
        ->type_name("NAME|NUMBER")
        ->allow_extra_args(false);
    show->add_option("--columns", options->columns,
                     "Only these columns, in this order: titles, short names (name, description, "
                     "color, dithering, grayscale, pen, virtual, screening, linetype, adaptive, "
                     "lineweight, end, join) or numbers 1-13, comma-separated")
        ->type_name("LIST");
    show->add_option(
            "--where", options->where,
            "Only the styles that match EXPR: words that some cell contains; "
            "COLUMN=VALUE (numeric columns by value: lineweight=0.35), COLUMN~PART (contains), and "
            "COLUMN<, >, <=, >= VALUE for numbers; all terms must hold; quotes group "
            "words")
        ->type_name("EXPR");
    show->add_option("--sort", options->sort,
                     "Styles in the order of COLUMN (numbers by value, names naturally), "
                     "ascending, or descending with :desc")
        ->type_name("COLUMN[:desc]");
    show->add_flag("--table", options->table,
                   "One aligned line per style, Name first; --columns defaults to Name, Color, "
                   "Screening, Lineweight, End, Join");
    show->add_flag("--no-pager", options->noPager,
                   "Write directly, even on a terminal (otherwise output longer than the screen "
                   "goes through $PAGER, or less -FRX)");
    show->add_option("--color", options->color,
                     "Colour the titles: auto (on a terminal, unless NO_COLOR is set), always or "
                     "never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));
    AddCodePageOption(show, *codePage);
    show->footer("Examples:\n"
                 "  dovadude-cli show acad.ctb\n"
                 "  dovadude-cli show --style 7 --columns Name,Color,Lineweight acad.ctb\n"
                 "  dovadude-cli show --table --where 'lineweight=0.35' --sort name acad.ctb");
    return {show, [file, options, codePage, &in](std::ostream& out, std::ostream& err) {
                std::string error;
                std::vector<std::size_t> columns(StyleColumns.size());
                for (std::size_t i = 0; i < columns.size(); ++i)
                    columns[i] = i;
                if (options->table)
                    columns = cli::DefaultTableColumns();
                if (!options->columns.empty()) {
                    const auto parsed = cli::ParseColumns(options->columns, error);
                    if (!parsed)
                        return CommandUsageError("show", "--columns: " + error, err);
                    columns = *parsed;
                }
                const std::optional<cli::RowChoice> choice =
                    cli::ParseRowChoice(options->where, options->sort, error);
                if (!choice)
                    return CommandUsageError("show", error, err);
                const cli::TerminalOutput terminal = cli::DescribeOutput(out, options->color);
                const std::unique_ptr<std::streambuf> pager =
                    options->noPager ? nullptr : cli::PagerBuffer(out, terminal);
                std::ostream paged(pager ? pager.get() : out.rdbuf());
                return WithLocaleText(paged, terminal, [&](std::ostream& text) {
                    return PrintTable(
                        *file, *codePage, in, text, err, [&](const CPlotStyleTable& table) {
                            return cli::ShowTable(ShownName(*file), table, *options, *choice,
                                                  columns, terminal, text, err);
                        });
                });
            }};
}

Subcommand AddJson(CLI::App& program, std::istream& in) {
    const auto file = std::make_shared<std::string>();
    const auto codePage = std::make_shared<unsigned>(plotstyle::UserAnsiCodePage);
    CLI::App* json = program.add_subcommand(
        "json", "Print the whole table as JSON, with what the list does not show.");
    json->add_option("FILE", *file, "Plot style table file; - for standard input")
        ->type_name("")
        ->required();
    AddCodePageOption(json, *codePage);
    json->footer("Examples:\n"
                 "  dovadude-cli json acad.ctb > acad.json\n"
                 "  dovadude-cli json acad.ctb | jq '.plot_styles[0]'");
    return {json, [file, codePage, &in](std::ostream& out, std::ostream& err) {
                return PrintTable(*file, *codePage, in, out, err,
                                  [&](const CPlotStyleTable& table) {
                                      cli::WriteTableJson(table, StreamSink(out));
                                      return true;
                                  });
            }};
}

Subcommand AddDiff(CLI::App& program, std::istream& in) {
    const auto options = std::make_shared<cli::DiffOptions>();
    options->input = &in;
    CLI::App* diff = cli::AddDiffCommand(program, *options);
    AddCodePageOption(diff, options->codePage);
    // diff has exit statuses of its own, for a failed write too.
    return {diff, [options](std::ostream& out, std::ostream& err) {
                if (options->json)
                    return cli::RunDiff(PathFromArgument(options->first),
                                        PathFromArgument(options->second), *options, out, err);
                const cli::TerminalOutput terminal = cli::DescribeOutput(out, options->color);
                options->colored = terminal.m_bColor;
                return WithLocaleText(out, terminal, [&](std::ostream& text) {
                    return cli::RunDiff(PathFromArgument(options->first),
                                        PathFromArgument(options->second), *options, text, err);
                });
            }};
}

Subcommand AddChart(CLI::App& program, std::istream& in) {
    const auto options = std::make_shared<cli::ChartOptions>();
    CLI::App* chart = cli::AddChartCommand(program, *options);
    const auto codePage = std::make_shared<unsigned>(plotstyle::UserAnsiCodePage);
    AddCodePageOption(chart, *codePage);
    return {chart, [options, codePage, &in](std::ostream& out, std::ostream& err) {
                const InputFiles inputs({options->file});
                const cli::ChartFiles files{
                    [&] { return Load(options->file, in, err, *codePage); },
                    [&](const fs::path& target,
                        const std::function<bool(const cli::TextSink&)>& produce) {
                        return inputs.Refuse(target, err) ? ExitFileFailed
                                                          : WriteFile(target, produce, err);
                    },
                    [&](const fs::path& file, std::string_view message) {
                        Report(err, PathText(file), message);
                    }};
                const fs::path target = cli::ChartOutput(
                    *options, PathFromArgument(options->output), PathFromArgument(options->file));
                const int status = WithinMemory(
                    options->file, err, [&] { return cli::RunChart(*options, target, files); });
                // Without -o the user has not named the file: say which it is.
                if (status == ExitSuccess && options->output.empty())
                    out << "Wrote " << cli::TerminalText(PathText(target)) << '\n';
                return status;
            }};
}

// Help goes out wrapped at the terminal's width (or COLUMNS), as the rest of the output does.
int ExitWithHelp(CLI::App& app, const CLI::Error& request, std::ostream& out, std::ostream& err) {
    std::ostringstream help;
    const int status = app.exit(request, help, err);
    const std::size_t width = cli::DescribeOutput(out, "never").m_nWidth;
    out << (width == 0 ? help.str() : cli::WrapHelp(help.str(), width));
    return status;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
    CLI::App app("Reads AutoCAD plot style tables (.ctb, .stb) and writes what the Dovadude "
                 "viewer shows of them.",
                 ProgramName);
    app.set_version_flag("-V,--version", std::string(ProgramName) + " " + DOVADUDE_VERSION);
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Print the help of every command and exit");
    app.formatter(cli::HelpFormatter());
    app.footer("Exit status: 0 success, 1 a file could not be read or written, 2 a usage "
               "error (diff: 0 same, 1 different, 2 trouble).\n\n"
               "Examples:\n"
               "  dovadude-cli show acad.ctb\n"
               "  dovadude-cli csv --out-dir csv *.ctb\n"
               "  dovadude-cli diff old/ new/\n\n"
               "Run 'dovadude-cli COMMAND --help' for a command's options.");

    const Subcommand subcommands[] = {
        AddCsv(app, in), AddShow(app, in), AddJson(app, in), AddDiff(app, in), AddChart(app, in),
    };

    // No command, `help`, or a word that is no command: the list of commands, as git gives it.
    if (args.size() == 2 && args.front() == "help" && args.back() != "help")
        return RunCli({args.back(), "--help"}, in, out, err);
    if (args.empty() || args.front() == "help") {
        (args.empty() ? err : out) << cli::ShortUsage(app);
        return args.empty() ? ExitUsage : ExitSuccess;
    }
    // Before a command only the program's own options may come.
    static const std::set<std::string> ProgramOptions = {"-h", "--help", "--help-all", "-V",
                                                         "--version"};
    if (!args.front().empty() && args.front().front() == '-' &&
        ProgramOptions.count(args.front()) == 0) {
        err << ProgramName << ": unknown option '" << cli::TerminalText(args.front())
            << "'; options follow the command\n\n"
            << cli::ShortUsage(app);
        return ExitUsage;
    }
    if (args.front().empty() || args.front().front() != '-') {
        std::vector<std::string> names;
        for (const Subcommand& subcommand : subcommands)
            names.push_back(subcommand.app->get_name());
        if (std::find(names.begin(), names.end(), args.front()) == names.end()) {
            err << ProgramName << ": '" << cli::TerminalText(args.front()) << "' is not a command";
            const std::string closest = cli::ClosestCommand(args.front(), names);
            if (!closest.empty())
                err << "; did you mean '" << closest << "'?";
            err << "\n\n" << cli::ShortUsage(app);
            return ExitUsage;
        }
    }

    try {
        // CLI11 takes its arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp& request) {
        return ExitWithHelp(app, request, out, err);
    } catch (const CLI::CallForAllHelp& request) {
        return ExitWithHelp(app, request, out, err);
    } catch (const CLI::CallForVersion& request) {
        return app.exit(request, out, err);
    } catch (const CLI::ParseError& error) {
        err << cli::UsageErrorText(app, error);
        return ExitUsage;
    }

    for (const Subcommand& subcommand : subcommands)
        if (subcommand.app->parsed())
            return subcommand.run(out, err);
    return ExitSuccess;
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunCli(args, std::cin, out, err);
}
