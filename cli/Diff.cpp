#include "Diff.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cmath>
#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "PlotStyleFile.h"
#include "StyleColumns.h"
#include "StyleFields.h"
#include "TableDiff.h"
#include "TerminalText.h"
#include "Utf8.h"

namespace fs = std::filesystem;

using compare::CFieldChange;
using compare::CStyleDiff;
using compare::CStyleField;
using compare::CTableDiff;
using compare::FieldKind;
using compare::FieldValue;
using compare::StyleChange;
using compare::StyleFields;
using compare::Visibility;

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

constexpr int ExitSame = 0;
constexpr int ExitDifferent = 1;
constexpr int ExitTrouble = 2;

constexpr const char* ProgramName = "dovadude-cli";
constexpr std::string_view Arrow = " \xE2\x86\x92 "; // U+2192

// A path's bytes as the user gave them: UTF-8 on Windows, the file system's own bytes elsewhere
// (where u8string() does not convert).
std::string PathBytes(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string Shown(const fs::path& path) {
    return TerminalText(PathBytes(path));
}

// A name in another encoding must not stop the JSON: its broken bytes become U+FFFD.
std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A table too large for the memory there is fails as any other file that cannot be read.
bool Load(const fs::path& path, CPlotStyleTable& table, std::ostream& err) {
    plotstyle::LoadOutcome outcome = plotstyle::LoadOutcome::NotPlotStyleTable;
    try {
        outcome = plotstyle::LoadPlotStyleFile(path, table);
    } catch (const std::bad_alloc&) {
        table = CPlotStyleTable();
    }
    if (outcome == plotstyle::LoadOutcome::Loaded)
        return true;
    err << ProgramName << ": " << Shown(path) << ": " << plotstyle::LoadOutcomeMessageUtf8(outcome)
        << '\n';
    return false;
}

// Loads both files, each telling the user why it failed, and compares them. Nothing is left for
// standard output when either file or the comparison fails.
std::optional<CTableDiff> LoadAndCompare(const fs::path& firstPath, const fs::path& secondPath,
                                         CPlotStyleTable& first, CPlotStyleTable& second,
                                         std::ostream& err) {
    const bool firstLoaded = Load(firstPath, first, err);
    const bool secondLoaded = Load(secondPath, second, err);
    if (!firstLoaded || !secondLoaded)
        return std::nullopt;
    try {
        return compare::CompareTables(first, second);
    } catch (const std::bad_alloc&) {
        err << ProgramName << ": " << Shown(firstPath) << ", " << Shown(secondPath)
            << ": not enough memory to compare them\n";
        return std::nullopt;
    }
}

// ---- values ----

// JSON has no infinities; they read as the strings `dovadude-cli json` writes.
std::string_view NonFiniteText(double value) {
    return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
}

Json RealJson(double value) {
    return std::isfinite(value) ? Json(value) : Json(NonFiniteText(value));
}

// The shortest text that reads back as the same double.
std::string RealText(double value) {
    return std::isfinite(value) ? Dump(value) : std::string(NonFiniteText(value));
}

Json ValueJson(const CStyleField& field, const FieldValue& value) {
    switch (field.m_kind) {
    case FieldKind::Text:
        return ToUtf8(std::get<std::u16string>(value));
    case FieldKind::Real:
        return RealJson(std::get<double>(value));
    case FieldKind::Flag:
        return std::get<std::int32_t>(value) != 0;
    case FieldKind::Integer:
        break;
    }
    return std::get<std::int32_t>(value);
}

bool IsColorValue(const CStyleField& field) {
    return field.m_strKey == "color" || field.m_strKey == "mode_color";
}

std::string Quoted(std::u16string_view text) {
    return '"' + TerminalText(text) + '"';
}

std::string ValueText(const CStyleField& field, const FieldValue& value) {
    switch (field.m_kind) {
    case FieldKind::Text:
        return Quoted(std::get<std::u16string>(value));
    case FieldKind::Real:
        return RealText(std::get<double>(value));
    case FieldKind::Flag:
        return std::get<std::int32_t>(value) != 0 ? "true" : "false";
    case FieldKind::Integer:
        break;
    }
    const std::int32_t number = std::get<std::int32_t>(value);
    if (!IsColorValue(field))
        return std::to_string(number);
    // Colours read best as 0xAARRGGBB: the top byte apart, then red, green, blue.
    char hex[11];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(number));
    return hex;
}

std::string CellText(const CStyleField& field, std::u16string_view text) {
    return field.m_kind == FieldKind::Text ? Quoted(text) : TerminalText(text);
}

std::string_view VisibilityName(Visibility visibility) {
    static constexpr std::array<std::string_view, 3> Names = {"yes", "partly", "no"};
    return Names[static_cast<std::size_t>(visibility)];
}

std::string_view ChangeName(StyleChange change) {
    static constexpr std::array<std::string_view, 3> Names = {"changed", "removed", "added"};
    return Names[static_cast<std::size_t>(change)];
}

// The style's colour, for the table it comes from when that table is colour-dependent.
std::optional<std::size_t> ColorNumber(const CStyleDiff& style, const CPlotStyleTable& first,
                                       const CPlotStyleTable& second) {
    if (style.m_change != StyleChange::Added && compare::IsColorDependent(first))
        return style.m_nFirst + 1;
    if (style.m_change != StyleChange::Removed && compare::IsColorDependent(second))
        return style.m_nSecond + 1;
    return std::nullopt;
}

std::string Count(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

// "3 styles changed, 1 added, 0 removed; lineweight table unchanged"
std::string Summary(const CTableDiff& diff) {
    std::string text = Count(diff.m_nChanged, "style", "styles") + " changed, " +
                       std::to_string(diff.m_nAdded) + " added, " +
                       std::to_string(diff.m_nRemoved) + " removed; lineweight table " +
                       (diff.LineweightTableChanged() ? "changed" : "unchanged");
    if (diff.m_bKindsDiffer)
        text += "; kinds differ";
    return text;
}

// ---- text for a person ----

std::string_view KindName(const CPlotStyleTable& table) {
    return compare::IsColorDependent(table) ? "colour-dependent" : "named";
}

std::string_view UnitsName(std::int32_t units) {
    return units == 1 ? "inches" : "millimetres";
}

void WriteTableLines(const CTableDiff& diff, const CPlotStyleTable& first,
                     const CPlotStyleTable& second, std::ostream& out, std::string_view indent) {
    if (diff.m_bKindsDiffer)
        out << indent << "The first table is " << KindName(first) << ", the second "
            << KindName(second) << "; styles are paired by name\n";
    else if (const auto& aci = diff.m_aciTableAvailable)
        out << indent << "aci_table_available: " << aci->m_old << Arrow << aci->m_new << '\n';
    if (const auto& units = diff.m_lineweightDisplayUnits) {
        out << indent << "custom_lineweight_display_units: " << units->m_old << Arrow
            << units->m_new;
        if (UnitsName(units->m_old) != UnitsName(units->m_new))
            out << " (" << UnitsName(units->m_old) << Arrow << UnitsName(units->m_new) << ')';
        else
            out << " (not visible in the list)";
        out << '\n';
    }
    for (const compare::CLineweightChange& change : diff.m_lineweights) {
        out << indent << "custom_lineweights, lineweight " << change.m_nLineweight << ": ";
        if (!change.m_old)
            out << "added " << RealText(*change.m_new);
        else if (!change.m_new)
            out << "removed " << RealText(*change.m_old);
        else
            out << RealText(*change.m_old) << Arrow << RealText(*change.m_new);
        out << '\n';
    }
}

void WriteFieldLines(const CFieldChange& change, std::ostream& out, std::string_view indent) {
    const CStyleField& field = StyleFields[change.m_nField];
    for (const compare::CCellChange& cell : change.m_cells)
        out << indent << ToUtf8(StyleColumns[cell.m_nColumn].m_strTitle) << ": "
            << CellText(field, cell.m_strOld) << Arrow << CellText(field, cell.m_strNew) << '\n';
    if (change.m_visibility == Visibility::Visible)
        return;
    out << indent << field.m_strKey << ": " << ValueText(field, change.m_old) << Arrow
        << ValueText(field, change.m_new)
        << (change.m_visibility == Visibility::NotVisible ? " (not visible in the list)\n"
                                                          : " (not all visible in the list)\n");
}

// Everything but the summary, in table order: the tables' own settings, then the styles.
void WriteDetails(const CTableDiff& diff, const CPlotStyleTable& first,
                  const CPlotStyleTable& second, std::ostream& out, std::string_view indent) {
    WriteTableLines(diff, first, second, out, indent);
    const std::string fieldIndent = std::string(indent) + "  ";
    for (const CStyleDiff& style : diff.m_styles) {
        out << indent << "Style " << Quoted(style.m_strName);
        if (const std::optional<std::size_t> number = ColorNumber(style, first, second))
            out << " (color " << *number << ')';
        out << ' ' << ChangeName(style.m_change) << (style.m_fields.empty() ? "\n" : ":\n");
        for (const CFieldChange& change : style.m_fields)
            WriteFieldLines(change, out, fieldIndent);
    }
}

// ---- JSON ----

// Writes an object member by member, so that a diff of a hundred thousand styles is never held
// as one document. Arrays put one element on each line.
class JsonObjectWriter {
public:
    JsonObjectWriter(std::ostream& out, int depth) : m_out(out), m_depth(depth) { m_out << '{'; }
    JsonObjectWriter(const JsonObjectWriter&) = delete;
    JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;

    std::ostream& Key(std::string_view key) {
        m_out << (m_bEmpty ? "\n" : ",\n") << Pad(m_depth + 1) << Dump(std::string(key)) << ": ";
        m_bEmpty = false;
        return m_out;
    }
    void Member(std::string_view key, const Json& value) { Key(key) << Dump(value); }
    template <typename Range, typename ToJson>
    void Array(std::string_view key, const Range& items, ToJson toJson) {
        std::ostream& out = Key(key);
        bool empty = true;
        for (const auto& item : items) {
            out << (empty ? "[\n" : ",\n") << Pad(m_depth + 2) << Dump(toJson(item));
            empty = false;
        }
        out << (empty ? "[]" : "\n" + Pad(m_depth + 1) + "]");
    }
    void End() { m_out << '\n' << Pad(m_depth) << '}'; }

private:
    static std::string Pad(int depth) {
        return std::string(static_cast<std::size_t>(depth) * 2, ' ');
    }

    std::ostream& m_out;
    int m_depth;
    bool m_bEmpty = true;
};

template <typename T, typename ToJson>
Json ValueChangeJson(const std::optional<compare::CValueChange<T>>& change, ToJson toJson) {
    if (!change)
        return nullptr;
    return {{"old", toJson(change->m_old)}, {"new", toJson(change->m_new)}};
}

Json OptionalReal(const std::optional<double>& value) {
    return value ? RealJson(*value) : Json(nullptr);
}

Json FieldJson(const CFieldChange& change) {
    const CStyleField& field = StyleFields[change.m_nField];
    Json columns = Json::array();
    for (const compare::CCellChange& cell : change.m_cells)
        columns.push_back({{"title", ToUtf8(StyleColumns[cell.m_nColumn].m_strTitle)},
                           {"old", ToUtf8(cell.m_strOld)},
                           {"new", ToUtf8(cell.m_strNew)}});
    return {{"key", field.m_strKey},
            {"old", ValueJson(field, change.m_old)},
            {"new", ValueJson(field, change.m_new)},
            {"visible", VisibilityName(change.m_visibility)},
            {"columns", std::move(columns)}};
}

Json StyleJson(const CStyleDiff& style, const CPlotStyleTable& first,
               const CPlotStyleTable& second) {
    Json json = {{"change", ChangeName(style.m_change)}, {"name", ToUtf8(style.m_strName)}};
    if (style.m_change != StyleChange::Added)
        json["first_position"] = style.m_nFirst;
    if (style.m_change != StyleChange::Removed)
        json["second_position"] = style.m_nSecond;
    if (const std::optional<std::size_t> number = ColorNumber(style, first, second))
        json["color_number"] = *number;
    if (style.m_change == StyleChange::Changed) {
        Json fields = Json::array();
        for (const CFieldChange& change : style.m_fields)
            fields.push_back(FieldJson(change));
        json["fields"] = std::move(fields);
    }
    return json;
}

Json SummaryJson(const CTableDiff& diff) {
    return {{"changed", diff.m_nChanged},
            {"added", diff.m_nAdded},
            {"removed", diff.m_nRemoved},
            {"lineweight_table_changed", diff.LineweightTableChanged()},
            {"kinds_differ", diff.m_bKindsDiffer}};
}

void WriteDiffJson(const fs::path& firstPath, const fs::path& secondPath, const CTableDiff& diff,
                   const CPlotStyleTable& first, const CPlotStyleTable& second, std::ostream& out,
                   int depth) {
    JsonObjectWriter object(out, depth);
    object.Member("first", PathBytes(firstPath));
    object.Member("second", PathBytes(secondPath));
    object.Member("same", diff.Same());
    object.Member("pairing", diff.m_pairing == compare::Pairing::ByPosition ? "position" : "name");
    object.Member("aci_table_available",
                  ValueChangeJson(diff.m_aciTableAvailable, [](std::int32_t v) { return v != 0; }));
    object.Member("custom_lineweight_display_units",
                  ValueChangeJson(diff.m_lineweightDisplayUnits, [](std::int32_t v) { return v; }));
    object.Array("custom_lineweights", diff.m_lineweights,
                 [](const compare::CLineweightChange& change) {
                     return Json{{"lineweight", change.m_nLineweight},
                                 {"old", OptionalReal(change.m_old)},
                                 {"new", OptionalReal(change.m_new)}};
                 });
    object.Array("plot_styles", diff.m_styles,
                 [&](const CStyleDiff& style) { return StyleJson(style, first, second); });
    object.Member("summary", SummaryJson(diff));
    object.End();
}

// ---- two files ----

int DiffFiles(const fs::path& firstPath, const fs::path& secondPath, const DiffOptions& options,
              std::ostream& out, std::ostream& err) {
    CPlotStyleTable first, second;
    const std::optional<CTableDiff> diff =
        LoadAndCompare(firstPath, secondPath, first, second, err);
    if (!diff)
        return ExitTrouble;
    if (options.json) {
        WriteDiffJson(firstPath, secondPath, *diff, first, second, out, 0);
        out << '\n';
    } else if (!diff->Same()) {
        if (options.brief) {
            out << "Files " << Shown(firstPath) << " and " << Shown(secondPath) << " differ\n";
        } else {
            WriteDetails(*diff, first, second, out, "");
            out << Summary(*diff) << '\n';
        }
    }
    return diff->Same() ? ExitSame : ExitDifferent;
}

// ---- two folders ----

bool IsTableName(const fs::path& path) {
    std::string extension = PathBytes(path.extension());
    for (char& ch : extension)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return extension == ".ctb" || extension == ".stb";
}

// The plot style files below `root`, by their path relative to it. Folders that cannot be read
// are reported and the rest is still listed. Linked folders are not followed, so a link that
// points back up cannot make the walk endless.
std::set<fs::path> ListTables(const fs::path& root, bool recursive, bool& trouble,
                              std::ostream& err) {
    std::set<fs::path> found;
    std::vector<fs::path> pending = {fs::path()};
    while (!pending.empty()) {
        const fs::path relative = std::move(pending.back());
        pending.pop_back();
        const fs::path folder = relative.empty() ? root : root / relative;
        std::error_code error;
        fs::directory_iterator it(folder, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const fs::directory_entry& entry = *it;
            std::error_code statusError;
            const fs::path name = relative / entry.path().filename();
            if (entry.is_directory(statusError)) {
                if (recursive && !entry.is_symlink(statusError))
                    pending.push_back(name);
            } else if (IsTableName(name)) {
                found.insert(name);
            }
        }
        if (error) {
            err << ProgramName << ": " << Shown(folder) << ": " << TerminalText(error.message())
                << '\n';
            trouble = true;
        }
    }
    return found;
}

void WriteOnlyIn(const fs::path& root, const fs::path& name, std::ostream& out) {
    out << "Only in " << Shown(name.has_parent_path() ? root / name.parent_path() : root) << ": "
        << Shown(name.filename()) << '\n';
}

int DiffFolders(const fs::path& firstRoot, const fs::path& secondRoot, const DiffOptions& options,
                std::ostream& out, std::ostream& err) {
    bool trouble = false, different = false;
    const std::set<fs::path> firstNames = ListTables(firstRoot, options.recursive, trouble, err);
    const std::set<fs::path> secondNames = ListTables(secondRoot, options.recursive, trouble, err);
    std::set<fs::path> names = firstNames;
    names.insert(secondNames.begin(), secondNames.end());

    std::vector<fs::path> onlyFirst, onlySecond;
    std::optional<JsonObjectWriter> object;
    bool firstFile = true;
    if (options.json)
        object.emplace(out, 0);
    if (object) {
        object->Member("first", PathBytes(firstRoot));
        object->Member("second", PathBytes(secondRoot));
        object->Key("files") << '[';
    }
    for (const fs::path& name : names) {
        const bool inFirst = firstNames.count(name) != 0;
        const bool inSecond = secondNames.count(name) != 0;
        if (!inFirst || !inSecond) {
            different = true;
            (inFirst ? onlyFirst : onlySecond).push_back(name);
            if (!object)
                WriteOnlyIn(inFirst ? firstRoot : secondRoot, name, out);
            continue;
        }
        const fs::path firstPath = firstRoot / name, secondPath = secondRoot / name;
        CPlotStyleTable first, second;
        const std::optional<CTableDiff> diff =
            LoadAndCompare(firstPath, secondPath, first, second, err);
        if (!diff)
            trouble = true;
        if (diff && !diff->Same())
            different = true;
        if (object) {
            out << (firstFile ? "\n" : ",\n") << "    ";
            firstFile = false;
            JsonObjectWriter file(out, 2);
            file.Member("name", PathBytes(name));
            file.Member("status", !diff ? "failed" : diff->Same() ? "same" : "different");
            if (diff)
                file.Member("summary", SummaryJson(*diff));
            if (diff && options.verbose) {
                file.Key("diff");
                WriteDiffJson(firstPath, secondPath, *diff, first, second, out, 3);
            }
            file.End();
        } else if (diff && !diff->Same()) {
            if (options.brief) {
                out << "Files " << Shown(firstPath) << " and " << Shown(secondPath) << " differ\n";
            } else {
                out << Shown(name) << ": " << Summary(*diff) << '\n';
                if (options.verbose)
                    WriteDetails(*diff, first, second, out, "  ");
            }
        }
    }
    if (object) {
        out << (firstFile ? "]" : "\n  ]");
        const auto toJson = [](const fs::path& name) { return Json(PathBytes(name)); };
        object->Array("only_in_first", onlyFirst, toJson);
        object->Array("only_in_second", onlySecond, toJson);
        object->Member("same", !different && !trouble);
        object->End();
        out << '\n';
    }
    return trouble ? ExitTrouble : different ? ExitDifferent : ExitSame;
}

int Diff(fs::path first, fs::path second, const DiffOptions& options, std::ostream& out,
         std::ostream& err) {
    std::error_code error;
    const bool firstFolder = fs::is_directory(first, error);
    const bool secondFolder = fs::is_directory(second, error);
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
        "diff", "Compare two tables, or the tables of the same name in two folders. Exit "
                "status: 0 same, 1 different, 2 trouble.");
    diff->add_option("FIRST", options.first, "Plot style table file or folder")->required();
    diff->add_option("SECOND", options.second, "Plot style table file or folder")->required();
    CLI::Option* json = diff->add_flag("--json", options.json, "Print the differences as JSON");
    diff->add_flag("-q,--brief", options.brief, "Say only whether they differ")->excludes(json);
    diff->add_flag("--verbose", options.verbose, "With folders: each differing file's details");
    diff->add_flag("-r,--recursive", options.recursive, "With folders: descend into subfolders");
    return diff;
}

int RunDiff(fs::path first, fs::path second, const DiffOptions& options, std::ostream& out,
            std::ostream& err) {
    const int status = Diff(std::move(first), std::move(second), options, out, err);
    if (!out.flush()) {
        err << ProgramName << ": cannot write standard output\n";
        return ExitTrouble;
    }
    return status;
}

} // namespace cli
