/*
 * Implements the diff subcommand. AddDiffCommand binds the command line to DiffOptions, and
 * RunDiff then checks which report forms were combined before calling Diff. Diff settles standard
 * input and folders, handing two folders to DiffFolders and anything else to DiffFiles. DiffFiles
 * loads both tables and writes one of three reports: JSON, brief or detailed. Each path ends in
 * ExitSame, ExitDifferent or ExitTrouble, and a failed flush of out turns any result into trouble.
 */
#include "Diff.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <system_error>

#include "DiffFolders.h"
#include "DiffJson.h"
#include "DiffShared.h"
#include "TableInput.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

using namespace diff;

// Each report is written as the comparison goes, so that no more than the two tables is held;
// -q stops at the first difference.
int DiffFiles(const fs::path& firstPath, const fs::path& secondPath, const DiffOptions& options,
              std::ostream& out, std::ostream& err) {
    CPlotStyleTable first, second;
    // If either table fails to load, the trouble status is returned before anything reaches out.
    if (!LoadBoth(firstPath, secondPath, first, second, err, options.codePage, options.input))
        return ExitTrouble;
    // The lambda sets this flag, but it only counts when WithinMemory reports that the comparison
    // ran.
    bool same = true;
    const bool compared = WithinMemory(firstPath, secondPath, err, [&] {
        if (options.json) {
            // The summary of the JSON that was written decides the status, and the newline ends
            // the document.
            same = WriteDiffJson(firstPath, secondPath, first, second, out, 0).Same();
            out << '\n';
        } else if (options.brief) {
            same = compare::SameTables(first, second);
            if (!same)
                WriteFilesDiffer(firstPath, secondPath, out);
        } else {
            // DetailsFor turns the options into the report form; the summary line is printed last,
            // and only when the tables differ and the report asks for one.
            const Details details = WriteDetails(first, second, out, "", DetailsFor(options));
            same = details.summary.Same();
            if (!same && details.summaryLine)
                out << Summary(details.summary) << '\n';
        }
    });
    if (!compared)
        return ExitTrouble;
    return same ? ExitSame : ExitDifferent;
}

int Diff(fs::path first, fs::path second, const DiffOptions& options, std::ostream& out,
         std::ostream& err) {
    // "-" is standard input, even where a folder of that name exists.
    if (IsStandardInput(first) && IsStandardInput(second)) {
        err << ProgramName << ": standard input (-) can be only one side of the comparison\n";
        return ExitTrouble;
    }
    // Using the error_code overload means a missing or unreadable path is not a folder, so it
    // falls through to loading as a file, where the failure is reported.
    std::error_code error;
    const bool firstFolder = !IsStandardInput(first) && fs::is_directory(first, error);
    const bool secondFolder = !IsStandardInput(second) && fs::is_directory(second, error);
    // A folder needs a name on the other side to look up, which standard input lacks.
    if ((firstFolder && IsStandardInput(second)) || (secondFolder && IsStandardInput(first))) {
        err << ProgramName << ": cannot compare standard input (-) with a folder\n";
        return ExitTrouble;
    }
    if (firstFolder && secondFolder)
        return DiffFolders(first, second, options, out, err);
    // As diff(1) does: a folder and a file compare the file with its namesake in the folder.
    if (firstFolder)
        first /= second.filename();
    else if (secondFolder)
        second /= first.filename();
    return DiffFiles(first, second, options, out, err);
}

} // namespace

CLI::App* AddDiffCommand(CLI::App& app, DiffOptions& options) {
    CLI::App* diff = app.add_subcommand(
        "diff", "Compare two tables, or the tables of the same name in two folders: equal changes "
                "together (one line for the same change in many styles), the summary last. Exit "
                "status: 0 same, 1 "
                "different, 2 trouble.");
    // Both positionals are required, so parsing fails before RunDiff if either is missing.
    diff->add_option("FIRST", options.first,
                     "Plot style table file or folder; - for standard input")
        ->type_name("")
        ->required();
    diff->add_option("SECOND", options.second, "Plot style table file or folder")
        ->type_name("")
        ->required();
    // The json option is kept only so that -q can name it in excludes.
    CLI::Option* json = diff->add_flag(
        "--json", options.json, "Print the differences as JSON: each style's, then the groups");
    diff->add_flag("-q,--brief", options.brief, "Say only whether they differ")->excludes(json);
    // Which of these go together is checked when diff runs, so that --help lists no
    // "Excludes:" whose order could change between two runs.
    diff->add_flag(
        "--by-style", options.byStyle,
        "Each changed style with its changes, in table order, instead of equal changes together");
    diff->add_flag("--stat", options.stat, "One line per field: how many styles changed it");
    diff->add_flag("--visible", options.visible,
                   "Leave out the changes that the list does not show, and say how many");
    diff->add_flag("--verbose", options.verbose,
                   "With folders: each differing file's details, in the form asked for");
    diff->add_flag("-r,--recursive", options.recursive, "With folders: descend into subfolders");
    // Any value other than the three listed is rejected while parsing.
    diff->add_option("--color", options.color,
                     "Colour removed and added values: auto (on a terminal, unless NO_COLOR is "
                     "set), always or never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));
    diff->footer("Examples:\n"
                 "  dovadude-cli diff old/acad.ctb new/acad.ctb\n"
                 "  dovadude-cli diff -r --verbose old/ new/\n"
                 "  dovadude-cli diff --json a.stb b.stb | jq .summary");
    return diff;
}

int RunDiff(fs::path first, fs::path second, const DiffOptions& options, std::ostream& out,
            std::ostream& err) {
    // Counts the report forms asked for; --json with --stat gives 2 and is refused, while
    // --visible with --stat alone passes.
    const int forms =
        int{options.json} + int{options.brief} + int{options.byStyle} + int{options.stat};
    if (forms > 1 || (options.visible && (options.json || options.brief || options.byStyle))) {
        err << ProgramName
            << ": diff: --json, -q, --by-style and --stat go alone, and --visible goes only with "
               "--stat or the grouped report\n";
        return ExitTrouble;
    }
    const int status = Diff(std::move(first), std::move(second), options, out, err);
    // Flushing here lets a write failure that was buffered until the end still change the exit
    // status to trouble.
    if (!out.flush()) {
        err << ProgramName << ": cannot write standard output\n";
        return ExitTrouble;
    }
    return status;
}

} // namespace cli
