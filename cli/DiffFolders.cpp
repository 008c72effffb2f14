/*
 * Compares two folders of plot style tables the way diff(1) compares folders. DiffFolders lists
 * each side's .ctb and .stb files with ListTables and walks the sorted union of their relative
 * names. A name found on one side only is reported; a name found on both goes to DiffOneName,
 * which loads, compares and writes that pair. Output is either text or one JSON object:
 * DiffFolders opens its "files" array and writes the separators, and DiffOneName writes each
 * element. A read or memory failure anywhere sets a shared trouble flag, which outranks a
 * difference in the exit status.
 */
#include "DiffFolders.h"

#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "DiffJson.h"
#include "DiffShared.h"
#include "TerminalText.h"

namespace fs = std::filesystem;

namespace cli::diff {

namespace {

// Matches the extension without regard to ASCII case, so "A.CTB" and "b.Stb" count. extension()
// takes only the part after the last dot, so "a.ctb.bak" does not count.
bool IsTableName(const fs::path& path) {
    std::string extension = PathBytes(path.extension());
    for (char& ch : extension)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return extension == ".ctb" || extension == ".stb";
}

// The plot style files below `root`, by their path relative to it. Folders that cannot be read
// are reported and the rest is still listed. Linked folders are not followed, so a link that
// points back up cannot make the walk endless. Without `recursive`, the subfolders passed by go
// to `skipped`.
std::set<fs::path> ListTables(const fs::path& root, bool recursive, bool& trouble,
                              std::ostream& err, std::set<fs::path>& skipped) {
    std::set<fs::path> found;
    // A stack of folders still to read, relative to `root`; the empty path stands for `root`
    // itself, which keeps every name in `found` relative. The order of visits does not matter
    // because `found` is a sorted set.
    std::vector<fs::path> pending = {fs::path()};
    while (!pending.empty()) {
        const fs::path relative = std::move(pending.back());
        pending.pop_back();
        const fs::path folder = relative.empty() ? root : root / relative;
        std::error_code error;
        fs::directory_iterator it(folder, error);
        // increment(error) is used instead of ++ so that a folder failing partway is reported
        // below rather than throwing; the entries read before the failure stay in `found`.
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const fs::directory_entry& entry = *it;
            std::error_code statusError;
            const fs::path name = relative / entry.path().filename();
            // is_directory follows a link, so a link to a folder lands here; with `recursive` the
            // is_symlink test passes it over. An error from is_directory reads as false and sends
            // the entry on to the name check.
            if (entry.is_directory(statusError)) {
                if (!recursive)
                    skipped.insert(name);
                else if (!entry.is_symlink(statusError))
                    pending.push_back(name);
            } else if (IsTableName(name)) {
                found.insert(name);
            }
        }
        // Reported once for each folder that could not be opened or read to the end; the walk then
        // goes on with the folders still pending.
        if (error) {
            err << ProgramName << ": " << Shown(folder) << ": " << TerminalText(error.message())
                << '\n';
            trouble = true;
        }
    }
    return found;
}

// Example: root "x" and name "a/b.ctb" give "Only in x/a: b.ctb"; a name at the top gives "Only in
// x: b.ctb".
void WriteOnlyIn(const fs::path& root, const fs::path& name, std::ostream& out) {
    out << "Only in " << Shown(name.has_parent_path() ? root / name.parent_path() : root) << ": "
        << Shown(name.filename()) << '\n';
}

// A name in a list of names: the name alone, or where it is not UTF-8, the name and its bytes.
Json NameJson(const fs::path& name) {
    const std::optional<std::string> bytes = BytesUnlessUtf8(name);
    if (!bytes)
        return PathBytes(name);
    return {{"name", PathBytes(name)}, {"name_bytes", *bytes}};
}

// Failed covers a load failure and running out of memory in any comparing step; DiffFolders turns
// it into the trouble status.
enum class FileOutcome { Failed, Same, Different };

// Compares the two files of one name and writes what the options ask for: as text, a line for a
// file that differs (its details too with --verbose); as JSON, one element of "files". A summary
// that comes before the details costs a counting pass first; nothing is held either way.
FileOutcome DiffOneName(const fs::path& firstRoot, const fs::path& secondRoot, const fs::path& name,
                        const DiffOptions& options, std::ostream& out, std::ostream& err) {
    const fs::path firstPath = firstRoot / name, secondPath = secondRoot / name;
    CPlotStyleTable first, second;
    // LoadBoth loads both tables even when the first fails, so each failure is reported; after a
    // failure `compared` is false and nothing is compared.
    const bool loaded = LoadBoth(firstPath, secondPath, first, second, err, options.codePage);
    std::optional<compare::CDiffSummary> summary;
    bool same = true;
    const bool compared = loaded && WithinMemory(firstPath, secondPath, err, [&] {
                              // --brief needs only a yes or no, so the cheaper SameTables is used
                              // and `summary` stays empty. From here on, an empty `summary` means
                              // no summary and no details are written.
                              if (options.brief) {
                                  same = compare::SameTables(first, second);
                              } else {
                                  summary = compare::SummarizeTableDiff(first, second);
                                  same = summary->Same();
                              }
                          });
    FileOutcome outcome = !compared ? FileOutcome::Failed
                          : same    ? FileOutcome::Same
                                    : FileOutcome::Different;
    if (options.json) {
        // Depth 2 puts the element's members inside the "files" array that DiffFolders opened. An
        // element is written for every outcome, so "files" lists each name found on both sides,
        // including the same ones.
        JsonObjectWriter file(out, 2);
        file.PathMember("name", name);
        file.Member("status", outcome == FileOutcome::Failed ? "failed"
                              : outcome == FileOutcome::Same ? "same"
                                                             : "different");
        if (summary)
            file.Member("summary", SummaryJson(*summary));
        // The details go under "diff" at depth 3, nested in this element. Passing `same` spares
        // WriteDiffJson its own look ahead. Running out of memory while writing them still makes
        // the outcome Failed.
        if (summary && options.verbose) {
            file.Key("diff");
            if (!WithinMemory(firstPath, secondPath, err, [&] {
                    WriteDiffJson(firstPath, secondPath, first, second, out, 3, same);
                }))
                outcome = FileOutcome::Failed;
        }
        file.End();
    } else if (outcome == FileOutcome::Different) {
        if (options.brief) {
            WriteFilesDiffer(firstPath, secondPath, out);
        } else {
            // Without --brief, a differing pair gets one line: its relative name, then the summary
            // text.
            out << Shown(name) << ": " << Summary(*summary) << '\n';
            if (options.verbose && !WithinMemory(firstPath, secondPath, err, [&] {
                    WriteDetails(first, second, out, "  ", DetailsFor(options));
                }))
                outcome = FileOutcome::Failed;
        }
    }
    return outcome;
}

} // namespace

int DiffFolders(const fs::path& firstRoot, const fs::path& secondRoot, const DiffOptions& options,
                std::ostream& out, std::ostream& err) {
    bool trouble = false, different = false;
    std::set<fs::path> firstFolders, secondFolders;
    const std::set<fs::path> firstNames =
        ListTables(firstRoot, options.recursive, trouble, err, firstFolders);
    const std::set<fs::path> secondNames =
        ListTables(secondRoot, options.recursive, trouble, err, secondFolders);
    std::set<fs::path> names = firstNames;
    names.insert(secondNames.begin(), secondNames.end());
    // As diff(1) says it: the subfolders in both that were not compared, in order among the files.
    std::set<fs::path> commonFolders;
    // Only a run without --recursive gives commonFolders any entries, because only then does
    // ListTables put subfolders into the `skipped` sets.
    for (const fs::path& folder : firstFolders)
        if (secondFolders.count(folder) != 0)
            commonFolders.insert(folder);
    auto nextFolder = commonFolders.begin();
    // Writes each common folder that sorts before `name`, advancing a shared iterator so that each
    // folder is written once; nullptr writes the rest after the last file. Example: folder "b"
    // with files "a.ctb" and "c.ctb" gives a.ctb's line, then "Common subdirectories", then
    // c.ctb's. With JSON the iterator still advances but nothing is written.
    const auto writeFoldersBefore = [&](const fs::path* name) {
        for (; nextFolder != commonFolders.end() && (name == nullptr || *nextFolder < *name);
             ++nextFolder)
            if (!options.json)
                out << "Common subdirectories: " << Shown(firstRoot / *nextFolder) << " and "
                    << Shown(secondRoot / *nextFolder) << '\n';
    };

    std::vector<fs::path> onlyFirst, onlySecond;
    std::optional<JsonObjectWriter> object;
    bool firstFile = true;
    if (options.json)
        object.emplace(out, 0);
    // "files" is opened by hand rather than with BeginArray, because each element is a whole
    // object written by DiffOneName's own writer; the "\n    " and ",\n" below follow the writer's
    // layout at depth 0.
    if (object) {
        object->PathMember("first", firstRoot);
        object->PathMember("second", secondRoot);
        object->Key("files") << '[';
    }
    for (const fs::path& name : names) {
        writeFoldersBefore(&name);
        const bool inFirst = firstNames.count(name) != 0;
        const bool inSecond = secondNames.count(name) != 0;
        // A name on one side only counts as a difference, not as trouble. In text it is reported
        // in place; for JSON it is kept for the "only_in_first" and "only_in_second" arrays
        // written after "files".
        if (!inFirst || !inSecond) {
            different = true;
            (inFirst ? onlyFirst : onlySecond).push_back(name);
            if (!object)
                WriteOnlyIn(inFirst ? firstRoot : secondRoot, name, out);
            continue;
        }
        if (object) {
            out << (firstFile ? "\n" : ",\n") << "    ";
            firstFile = false;
        }
        switch (DiffOneName(firstRoot, secondRoot, name, options, out, err)) {
        case FileOutcome::Failed:
            trouble = true;
            break;
        case FileOutcome::Different:
            different = true;
            break;
        case FileOutcome::Same:
            break;
        }
    }
    writeFoldersBefore(nullptr);
    if (object) {
        // An empty array closes as "[]" on the key's line; otherwise "]" goes on its own line at
        // the member indent.
        out << (firstFile ? "]" : "\n  ]");
        object->Array("only_in_first", onlyFirst, NameJson);
        object->Array("only_in_second", onlySecond, NameJson);
        // "same" is true only when no pair differed, no name was on one side only and nothing
        // failed.
        object->Member("same", !different && !trouble);
        object->End();
        out << '\n';
    }
    // Trouble outranks a difference: a folder that could not be read gives 2 even if other files
    // differed.
    return trouble ? ExitTrouble : different ? ExitDifferent : ExitSame;
}

} // namespace cli::diff
