/*
 * Tests the diff command from the outside by passing arguments to RunCli and capturing both output
 * streams in memory. Tables are written as text through Table and sample::MakeFile into a
 * temporary folder that the DiffCli fixture creates once for the whole suite. The tests cover each
 * report form: the default grouped lines, --by-style, --stat, --visible, --brief and --json, as
 * well as colour output. They also check the exit status, which is 0 when the tables are the same,
 * 1 when they differ and 2 on any trouble. DiffStatus runs a table of cases over the same files,
 * and DiffFolders adds two folder trees to compare whole folders, recursion, odd file names and
 * damaged files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "SampleTables.h"

namespace fs = std::filesystem;

namespace {

// The outcome of one run: the exit status and everything written to standard output and standard
// error.
struct DiffRun {
    int status;
    std::string out;
    std::string err;
};

// Puts "diff" before the given arguments, so callers pass only the options and paths.
DiffRun DiffWith(std::vector<std::string> args) {
    args.insert(args.begin(), "diff");
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

// Builds the text of a table around its style records and lineweight entries; the table-level
// description is "office", the display units are 1, and colorDependent fills aci_table_available,
// where "FALSE" gives a named table.
std::string Table(const std::string& styles, const std::string& lineweights,
                  const char* colorDependent = "TRUE") {
    return std::string("description=\"office\naci_table_available=") + colorDependent +
           "\ncustom_lineweight_display_units=1\nplot_style{\n" + styles +
           "}\ncustom_lineweight_table{\n" + lineweights + "}\n";
}

// The first table; the second renumbers the lineweights around the same values, so two styles
// change where no cell shows it, and changes one colour's top byte along with its colour.
const std::string Before = Table(" 0{\n  name=\"Color_1\n  color=16711680\n  lineweight=1\n }\n"
                                 " 1{\n  name=\"Color_2\n  color_policy=1\n  lineweight=2\n }\n"
                                 " 2{\n  name=\"Color_3\n  description=\"pen\n }\n",
                                 " 0=0.25\n 1=0.35\n");
// Besides the changes described above, style 2's description gains an escape character, a fourth
// style appears, and the lineweight table gains a third entry of 0.5.
const std::string After = Table(" 0{\n  name=\"Color_1\n  color=-16711936\n  lineweight=2\n }\n"
                                " 1{\n  name=\"Color_2\n  color_policy=5\n  lineweight=1\n }\n"
                                " 2{\n  name=\"Color_3\n  description=\"pen \x1b[2J\n }\n"
                                " 3{\n  name=\"Color_4\n }\n",
                                " 0=0.35\n 1=0.25\n 2=0.5\n");
// Holds only "Color_2", with the same values as in Before, in a table that is not
// colour-dependent.
const std::string Named = Table(" 0{\n  name=\"Color_2\n  color_policy=1\n  lineweight=2\n }\n",
                                " 0=0.25\n 1=0.35\n", "FALSE");

class DiffCli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#ifndef _WIN32
        setenv("LC_ALL", "C.UTF-8", 1); // a UTF-8 terminal: the report as it is written
#endif
        dir = fs::path(::testing::TempDir()) / "dovadude_diff_test";
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("before.ctb", Before);
        Write("after.ctb", After);
        Write("named.stb", Named);
        // Three bytes that are not a table, for the failure cases.
        ASSERT_TRUE(sample::WriteFile(Path("broken.ctb"), {1, 2, 3}));
    }
    static void TearDownTestSuite() {
        fs::remove_all(dir);
    }

    static std::string Path(const fs::path& name) {
        return (dir / name).string();
    }
    // diff with `options` of before.ctb and after.ctb.
    static DiffRun BeforeAfter(std::vector<std::string> options) {
        // The two paths are appended after the options, so the options always come first.
        options.insert(options.end(), {Path("before.ctb"), Path("after.ctb")});
        return DiffWith(options);
    }
    static void Write(const fs::path& name, const std::string& text) {
        // Creates the parent folders first, so names such as "one/sub/deep.ctb" can be written
        // directly.
        fs::create_directories((dir / name).parent_path());
        ASSERT_TRUE(sample::WriteFile(Path(name), sample::MakeFile(text)));
    }

    static inline fs::path dir;
};

TEST_F(DiffCli, ListsEveryDifferenceForAPerson) {
    const DiffRun run = DiffWith({"--by-style", Path("before.ctb"), Path("after.ctb")});
    // Status 1 means the tables differ and nothing went wrong.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    // Lineweight n is the nth entry of the table, counting from 1. Color_1 goes from 1 to 2, which
    // is 0.25 before (entry 0) and 0.25 after (entry 1), so the list shows nothing. The colour
    // -16711936 read as unsigned 32 bits is 4278255360, which gives rgb #00FF00 and top byte 255.
    // The escape character in the description reaches the output as U+FFFD.
    EXPECT_EQ(run.out, "custom_lineweights, lineweight 1: 0.25 → 0.35\n"
                       "custom_lineweights, lineweight 2: 0.35 → 0.25\n"
                       "custom_lineweights, lineweight 3: added 0.5\n"
                       "Style \"Color_1\" (color 1) changed:\n"
                       "  Color: Red → Green\n"
                       "  color: 16711680 (#FF0000, top byte 0) → 4278255360 (#00FF00, top byte "
                       "255) (not all visible in the list)\n"
                       "  lineweight: 1 → 2 (not visible in the list)\n"
                       "Style \"Color_2\" (color 2) changed:\n"
                       "  color_policy: 1 → 5 (not visible in the list)\n"
                       "  lineweight: 2 → 1 (not visible in the list)\n"
                       "Style \"Color_3\" (color 3) changed:\n"
                       "  Description: \"pen\" → \"pen \xEF\xBF\xBD[2J\"\n"
                       "Style \"Color_4\" (color 4) added\n"
                       "3 styles changed, 1 added, 0 removed; lineweight table changed\n");
}

TEST_F(DiffCli, EqualChangesAreTogetherTheTablesOwnFirstTheSummaryLast) {
    // The three lineweight-table lines that open the full report.
    const std::string lineweights = "custom_lineweights, lineweight 1: 0.25 → 0.35\n"
                                    "custom_lineweights, lineweight 2: 0.35 → 0.25\n"
                                    "custom_lineweights, lineweight 3: added 0.5\n";
    const std::string summary = "3 styles changed, 1 added, 0 removed; lineweight table changed\n";
    // clang-format off
    const struct {
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {{}, lineweights +
             "Style \"Color_4\" (color 4) added\n"
             "Style \"Color_3\" (color 3): Description: \"pen\" → \"pen \xEF\xBF\xBD[2J\"\n"
             "Style \"Color_1\" (color 1): Color: Red → Green\n"
             "Style \"Color_1\" (color 1): color: 16711680 (#FF0000, top byte 0) → 4278255360 "
             "(#00FF00, top byte 255) (not all in the list)\n"
             "Style \"Color_2\" (color 2): color_policy: 1 → 5 (not in the list)\n"
             "Style \"Color_1\" (color 1): lineweight: 1 → 2 (not in the list)\n"
             "Style \"Color_2\" (color 2): lineweight: 2 → 1 (not in the list)\n" + summary},
        {{"--visible"},
             "Style \"Color_4\" (color 4) added\n"
             "Style \"Color_3\" (color 3): Description: \"pen\" → \"pen \xEF\xBF\xBD[2J\"\n"
             "Style \"Color_1\" (color 1): Color: Red → Green\n"
             "and 7 changes not visible in the list\n" + summary},
        {{"--stat"},
             "custom_lineweights: 3 entries changed\n"
             "1 style added\n"
             "Description: 1 style\n"
             "Color: 1 style\n"
             "color: 1 style (not all in the list)\n"
             "color_policy: 1 style (not in the list)\n"
             "lineweight: 2 styles (not in the list)\n" + summary},
        {{"--stat", "--visible"},
             "1 style added\n"
             "Description: 1 style\n"
             "Color: 1 style\n"
             "and 7 changes not visible in the list\n" + summary},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        const DiffRun run = BeforeAfter(c.options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out);
    }
}

// A full-size and a half-size version of one colour-dependent standard: most styles change their
// lineweight the same way, a few change otherwise, and the lineweight table gains an entry.
TEST_F(DiffCli, OneLinePerGroupInsteadOfOneBlockPerStyle) {
    std::string full, half;
    for (int i = 0; i < 255; ++i) {
        std::string head = " ";
        head.append(std::to_string(i)).append("{\n  name=\"Color_");
        head.append(std::to_string(i + 1)).append("\n  lineweight=");
        // Only i = 7, 57, 107, 157 and 207 satisfy i % 50 == 7 in the range 0 to 254, which gives
        // the five styles Color_8, Color_58, Color_108, Color_158 and Color_208.
        const bool other = i % 50 == 7;
        full.append(head).append(other ? "2" : "1").append("\n }\n");
        // The other 250 styles move from lineweight 1 to 3, that is from entry 0 (0.2032) to entry
        // 2 (0.127); the five keep lineweight 2 and gain screen=50.
        half.append(head).append(other ? "2\n  screen=50" : "3").append("\n }\n");
    }
    const auto millimetres = [](std::string text) {
        // Replaces the 7 characters "units=1" with "units=0", which sets the display units to 0.
        return text.replace(text.find("units=1"), 7, "units=0");
    };
    Write("full.ctb", millimetres(Table(full, " 0=0.2032\n 1=0.35\n")));
    Write("half.ctb", millimetres(Table(half, " 0=0.2032\n 1=0.35\n 2=0.127\n")));
    const DiffRun grouped = DiffWith({Path("full.ctb"), Path("half.ctb")});
    const DiffRun byStyle = DiffWith({"--by-style", Path("full.ctb"), Path("half.ctb")});
    EXPECT_EQ(grouped.status, 1);
    const auto lines = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    };
    // The grouped form fits in four lines, while --by-style needs a header and at least one field
    // line for each of the 255 styles, so more than 500 lines.
    EXPECT_EQ(lines(grouped.out), 4) << grouped.out;
    EXPECT_GT(lines(byStyle.out), 500) << byStyle.out;
    EXPECT_NE(grouped.out.find("Lineweight: 0.2032 → 0.1270 in 250 styles: \"Color_1\", "
                               "\"Color_2\", \"Color_3\", \"Color_4\", \"Color_5\", \"Color_6\", "
                               "\"Color_7\", \"Color_9\","),
              std::string::npos)
        << grouped.out;
    EXPECT_NE(grouped.out.find("Screening: 0 → 50 in 5 styles: \"Color_8\", \"Color_58\", "
                               "\"Color_108\", \"Color_158\", \"Color_208\"\n"),
              std::string::npos)
        << grouped.out;
    // Searching back from the character before the final newline finds the start of the last line,
    // which must be the summary.
    EXPECT_EQ(grouped.out.substr(grouped.out.rfind('\n', grouped.out.size() - 2) + 1),
              "255 styles changed, 0 added, 0 removed; lineweight table changed\n");
}

TEST_F(DiffCli, OnlyChangesTheListDoesNotShowSayItInOneLine) {
    // Another colour policy in every style (the same dithering and grayscale) and another
    // description of the table.
    const std::string style = " 0{\n  name=\"Color_1\n  color_policy=";
    Write("policy1.ctb", Table(style + "1\n }\n", " 0=0.25\n"));
    // The second table differs only in the color_policy of its one style and in its description.
    std::string other = Table(style + "5\n }\n", " 0=0.25\n");
    other.replace(other.find("office"), 6, "other");
    Write("policy5.ctb", other);
    const DiffRun run = DiffWith({"--visible", Path("policy1.ctb"), Path("policy5.ctb")});
    EXPECT_EQ(run.status, 1);
    // With --visible and nothing the list shows, the whole report is one line that counts the 2
    // hidden changes; the status is still 1.
    EXPECT_EQ(run.out, "No difference that the list shows; 2 changes not visible in the list\n");
}

TEST_F(DiffCli, MixedKindsPairByNameAndSaySoOnce) {
    // Color_2 carries the same values on both sides, so pairing by name leaves it unchanged and
    // reports only Color_1 and Color_3 as removed.
    const DiffRun run = DiffWith({"--by-style", Path("before.ctb"), Path("named.stb")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "The first table is colour-dependent, the second named; styles are paired by name\n"
              "Style \"Color_1\" (color 1) removed\n"
              "Style \"Color_3\" (color 3) removed\n"
              "0 styles changed, 0 added, 2 removed; lineweight table unchanged; kinds differ\n");
}

TEST_F(DiffCli, JsonHoldsTheSameDataUnderTheJsonCommandsKeys) {
    const DiffRun run = DiffWith({"--json", Path("before.ctb"), Path("after.ctb")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    // ordered_json keeps the keys in the order they were written, so the comparison below also
    // checks their order.
    const auto json = nlohmann::ordered_json::parse(run.out);
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "first", "second", "same", "pairing", "aci_table_available",
                        "custom_lineweight_display_units", "description", "scale_factor",
                        "apply_factor", "custom_lineweights", "plot_styles", "groups", "summary"}));
    EXPECT_EQ(json["first"], Path("before.ctb"));
    EXPECT_EQ(json["same"], false);
    EXPECT_EQ(json["pairing"], "position");
    // Both tables have aci_table_available=TRUE, and here that setting comes out as null.
    EXPECT_EQ(json["aci_table_available"], nullptr);
    // An added lineweight entry has null as its old value.
    EXPECT_EQ(json["custom_lineweights"], nlohmann::ordered_json::parse(R"([
        {"lineweight": 1, "old": 0.25, "new": 0.35},
        {"lineweight": 2, "old": 0.35, "new": 0.25},
        {"lineweight": 3, "old": null, "new": 0.5}])"));
    EXPECT_EQ(json["plot_styles"][0], nlohmann::ordered_json::parse(R"({
        "change": "changed", "name": "Color_1", "first_position": 0, "second_position": 0,
        "color_number": 1, "fields": [
          {"key": "color", "old": 16711680, "new": -16711936,
           "old_parts": {"value": 16711680, "rgb": "#FF0000", "top_byte": 0},
           "new_parts": {"value": 4278255360, "rgb": "#00FF00", "top_byte": 255},
           "visible": "partly",
           "columns": [{"title": "Color", "old": "Red", "new": "Green"}]},
          {"key": "lineweight", "old": 1, "new": 2, "visible": "no", "columns": []}]})"));
    // JSON keeps the escape character as it is, while the text report replaces it.
    EXPECT_EQ(json["plot_styles"][2]["fields"][0]["new"], "pen \x1b[2J");
    // An added style has no first_position member.
    EXPECT_EQ(json["plot_styles"][3], nlohmann::ordered_json::parse(R"({
        "change": "added", "name": "Color_4", "second_position": 3, "color_number": 4})"));
    // The groups as the text shows them: the list's cells first, then the fields it does not show.
    EXPECT_EQ(json["groups"].size(), 6u);
    EXPECT_EQ(json["groups"][1], nlohmann::ordered_json::parse(R"({"key": "color",
        "title": "Color", "visible": "yes", "old": "Red", "new": "Green", "count": 1,
        "styles": ["Color_1"]})"));
    EXPECT_EQ(json["groups"][3], nlohmann::ordered_json::parse(R"({"key": "color_policy",
        "visible": "no", "old": 1, "new": 5, "count": 1, "styles": ["Color_2"]})"));
    EXPECT_EQ(json["summary"], nlohmann::ordered_json::parse(R"({"changed": 3, "added": 1,
        "removed": 0, "lineweight_table_changed": true, "kinds_differ": false,
        "table_settings_changed": false})"));
}

// The table's description, scale_factor and apply_factor are read outside every section only;
// they change no style, and diff reports them as the table's own.
TEST_F(DiffCli, TheTablesOwnSettingsAreReadAtItsLevelOnly) {
    // A style section that holds the three table-level keys; they must neither change the table's
    // settings nor count as style fields.
    const std::string style = " 0{\n  name=\"Color_1\n  description=\"inner\n  scale_factor=9\n"
                              "  apply_factor=TRUE\n }\n";
    const std::string plain = Table(style, " 0=0.25\n");
    // clang-format off
    const struct {
        const char* label;
        std::string text;
        const char* json;       // the three members `json` writes
        const char* diffLines;  // what `diff` says against `plain`
    } cases[] = {
        {"at the table's level",
         "description=\"office\naci_table_available=TRUE\nscale_factor=2.5\napply_factor=TRUE\n"
         "custom_lineweight_display_units=1\nplot_style{\n" + style + "}\ncustom_lineweight_table{\n 0=0.25\n}\n",
         R"({"description": "office", "scale_factor": 2.5, "apply_factor": true})",
         "scale_factor: 1.0 → 2.5\napply_factor: 0 → 1\n"
         "0 styles changed, 0 added, 0 removed; lineweight table unchanged; table settings changed\n"},
        {"absent",
         "aci_table_available=TRUE\ncustom_lineweight_display_units=1\nplot_style{\n" + style +
         "}\ncustom_lineweight_table{\n 0=0.25\n}\n",
         R"({"description": "", "scale_factor": 1.0, "apply_factor": false})",
         "description: \"office\" → \"\"\n"
         "0 styles changed, 0 added, 0 removed; lineweight table unchanged; table settings changed\n"},
        {"only inside a style", plain,
         R"({"description": "office", "scale_factor": 1.0, "apply_factor": false})", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Write("settings.ctb", c.text);
        Write("plain.ctb", plain);
        std::ostringstream out, err;
        // ASSERT stops this case at once if json fails, because nothing after it could be parsed.
        ASSERT_EQ(RunCli({"json", Path("settings.ctb")}, out, err), 0) << err.str();
        const auto json = nlohmann::ordered_json::parse(out.str());
        const auto expected = nlohmann::ordered_json::parse(c.json);
        // Compares only the three members named in the case, not the whole document.
        for (const auto& item : expected.items())
            EXPECT_EQ(json[item.key()], item.value()) << item.key();
        EXPECT_EQ(json["plot_styles"][0]["description"], "inner");
        const DiffRun run = DiffWith({Path("plain.ctb"), Path("settings.ctb")});
        // An empty diffLines means the tables count as the same, which gives status 0.
        EXPECT_EQ(run.status, *c.diffLines == '\0' ? 0 : 1);
        EXPECT_EQ(run.out, c.diffLines);
        // The list and the CSV do not change.
        std::ostringstream plainCsv, settingsCsv;
        // A CSV failure would put text on err, which is only shared between the two runs and is
        // not checked.
        RunCli({"csv", Path("plain.ctb")}, plainCsv, err);
        RunCli({"csv", Path("settings.ctb")}, settingsCsv, err);
        EXPECT_EQ(plainCsv.str(), settingsCsv.str());
    }
}

TEST_F(DiffCli, DisplayUnitsAreNamedForWhatTheListShows) {
    // 1 shows inches; every other value millimetres, so 0 and 2 look alike in the list.
    const std::string styles = " 0{\n  name=\"Color_1\n }\n";
    const auto tableIn = [&](int units) {
        std::string text = Table(styles, " 0=0.25\n");
        const std::string from = "custom_lineweight_display_units=1";
        // Replaces the whole key and value, so the units take the given number while everything
        // else stays as Table wrote it.
        text.replace(text.find(from), from.size(),
                     "custom_lineweight_display_units=" + std::to_string(units));
        return text;
    };
    Write("units0.ctb", tableIn(0));
    Write("units1.ctb", tableIn(1));
    Write("units2.ctb", tableIn(2));
    const std::string unchangedStyles =
        "0 styles changed, 0 added, 0 removed; lineweight table changed\n";
    // clang-format off
    const struct {
        const char* first;
        const char* second;
        std::string out;
    } cases[] = {
        {"units0.ctb", "units1.ctb", "custom_lineweight_display_units: 0 → 1 (millimetres → inches)\n"},
        {"units1.ctb", "units2.ctb", "custom_lineweight_display_units: 1 → 2 (inches → millimetres)\n"},
        {"units0.ctb", "units2.ctb", "custom_lineweight_display_units: 0 → 2 (not visible in the list)\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const DiffRun run = DiffWith({Path(c.first), Path(c.second)});
        EXPECT_EQ(run.status, 1);
        // Each pair changes only the units, and the lineweight table still counts as changed.
        EXPECT_EQ(run.out, c.out + unchangedStyles);
    }
}

// One row of the exit-status table that drives DiffStatus.
struct StatusCase {
    const char* label;
    std::vector<std::string> args; // file names are in the test's folder
    int status;
    std::string out; // "" or, for --brief, the line; file names written as {first}, {second}
    bool errors;     // whether the loader's message reaches standard error
};

// Gets the fixture's shared files from DiffCli and its cases from the parameter.
class DiffStatus : public DiffCli, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(DiffStatus, ExitsAsDiffDoes) {
    const StatusCase& c = GetParam();
    std::vector<std::string> args;
    std::vector<std::string> files;
    for (const std::string& arg : c.args) {
        // Any argument that contains a dot is treated as a file name and placed in the test
        // folder; options never contain one.
        const bool file = arg.find('.') != std::string::npos;
        args.push_back(file ? Path(arg) : arg);
        if (file)
            files.push_back(Path(arg));
    }
    const DiffRun run = DiffWith(args);
    EXPECT_EQ(run.status, c.status);
    std::string out = c.out;
    // Only whether the expected text is empty matters; a non-empty one is replaced by the --brief
    // line built from the two real paths.
    if (!out.empty())
        out = "Files " + files[0] + " and " + files[1] + " differ\n";
    EXPECT_EQ(run.out, out);
    // Only checks whether anything reached standard error, not what it says.
    EXPECT_EQ(run.err.empty(), !c.errors) << run.err;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DiffStatus, ::testing::Values(
    StatusCase{"ItselfIsTheSame",        {"after.ctb", "after.ctb"},              0, "",        false},
    StatusCase{"BriefSame",              {"-q", "before.ctb", "before.ctb"},      0, "",        false},
    StatusCase{"BriefDifferent",         {"--brief", "before.ctb", "after.ctb"},  1, "differ",  false},
    StatusCase{"DamagedSecond",          {"before.ctb", "broken.ctb"},            2, "",        true},
    StatusCase{"MissingFirstAsJson",     {"--json", "missing.ctb", "after.ctb"},  2, "",        true},
    StatusCase{"BriefWithDamaged",       {"-q", "broken.ctb", "before.ctb"},      2, "",        true},
    StatusCase{"JsonAndBriefAreOneTooMany", {"--json", "-q", "before.ctb", "after.ctb"}, 2, "", true},
    StatusCase{"TwoFormsAreOneTooMany",  {"--by-style", "--stat", "before.ctb", "after.ctb"}, 2, "", true},
    StatusCase{"VisibleHasNoJson",       {"--visible", "--json", "before.ctb", "after.ctb"}, 2, "", true}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST_F(DiffCli, ItselfAsJsonSaysSame) {
    // Comparing a file with itself gives status 0 and an empty plot_styles array.
    const DiffRun run = DiffWith({"--json", Path("after.ctb"), Path("after.ctb")});
    EXPECT_EQ(run.status, 0);
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["same"], true);
    EXPECT_EQ(json["plot_styles"], nlohmann::json::array());
}

TEST_F(DiffCli, DamagedFileGetsTheLoadersMessageAndNothingOnStandardOutput) {
    // The first file is damaged, but the second is still loaded and reported, in argument order,
    // before the run ends with 2.
    const DiffRun run = DiffWith({Path("broken.ctb"), Path("missing.ctb")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "dovadude-cli: " + Path("broken.ctb") +
                           ": The file is not a valid plot style table. (no plot style table "
                           "header)\n"
                           "dovadude-cli: " +
                           Path("missing.ctb") +
                           ": Could not open file to read. (No such file or directory)\n");
}

TEST_F(DiffCli, AFailedWriteIsTroubleNotADifference) {
    std::ostringstream out, err;
    // With badbit set, every write to out fails, so the report cannot be written and the run ends
    // with status 2 and a message on err.
    out.setstate(std::ios::badbit);
    EXPECT_EQ(RunCli({"diff", Path("before.ctb"), Path("after.ctb")}, out, err), 2);
    EXPECT_EQ(err.str(), "dovadude-cli: cannot write standard output\n");
}

// Adds two folder trees to the base files: one pair equal, one pair different, a name found on one
// side only, a damaged file, a pair of non-table files, and a subfolder.
class DiffFolders : public DiffCli {
protected:
    static void SetUpTestSuite() {
        // The base set-up has to run first, because it creates the folder and the files of the
        // DiffCli fixture.
        DiffCli::SetUpTestSuite();
        Write("one/same.ctb", Before);
        Write("two/same.ctb", Before);
        Write("one/office.ctb", Before);
        Write("two/office.ctb", After);
        Write("one/old.STB", Named);
        Write("two/new.ctb", Named);
        ASSERT_TRUE(sample::WriteFile(Path("one/broken.ctb"), {1, 2, 3}));
        Write("two/broken.ctb", Before);
        Write("one/notes.txt", Before);
        Write("two/notes.txt", After);
        Write("one/sub/deep.ctb", Before);
        Write("two/sub/deep.ctb", Named);
    }
};

TEST_F(DiffFolders, SummarisesEachFileAndGoesOnPastOneThatFails) {
    // The expected lines follow name order. notes.txt is not mentioned, same.ctb is not mentioned
    // because it is equal, and the damaged file goes to standard error and makes the status 2.
    const DiffRun run = DiffWith({Path("one"), Path("two")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "Only in " + Path("two") + ": new.ctb\n" +
                           "office.ctb: 3 styles changed, 1 added, 0 removed; lineweight table "
                           "changed\n" +
                           "Only in " + Path("one") + ": old.STB\n" +
                           "Common subdirectories: " + Path(fs::path("one") / "sub") + " and " +
                           Path(fs::path("two") / "sub") + "\n");
    EXPECT_EQ(run.err, "dovadude-cli: " + Path(fs::path("one") / "broken.ctb") +
                           ": The file is not a valid plot style table. (no plot style table "
                           "header)\n");
}

TEST_F(DiffFolders, CommonSubdirectoriesAreOnlyThoseOnBothSides) {
    // "both" is a folder on each side; "left" and "right" on one side only; "clash" a folder on
    // one side and a file on the other.
    for (const char* folder :
         {"lone1/both", "lone2/both", "lone1/left", "lone2/right", "lone1/clash"})
        fs::create_directories(dir / folder);
    // Makes "clash" a file on the second side while it is a folder on the first.
    Write("lone2/clash", Before);
    Write("lone1/same.ctb", Before);
    Write("lone2/same.ctb", Before);
    const DiffRun run = DiffWith({Path("lone1"), Path("lone2")});
    EXPECT_EQ(run.out, "Common subdirectories: " + Path(fs::path("lone1") / "both") + " and " +
                           Path(fs::path("lone2") / "both") + "\n");
    // Folders found on one side only, and the folder-file clash, leave the status at 0.
    EXPECT_EQ(run.status, 0);
}

TEST_F(DiffFolders, RecursiveVerboseGivesDetailsOfSubfolders) {
#ifndef _WIN32
    // A link back up would make the walk endless if it were followed.
    std::error_code error;
    // Inside one/sub, "up" points back to "one", so following it would walk the same folders again
    // forever.
    fs::create_directory_symlink("..", dir / "one" / "sub" / "up", error);
    ASSERT_FALSE(error) << error.message();
#endif
    // With -r the walk goes into subfolders, and --verbose adds each file's details, indented by
    // two spaces, under its summary line.
    const DiffRun run = DiffWith({"-r", "--verbose", Path("one"), Path("two")});
    EXPECT_EQ(run.status, 2);
    const std::string deep = (fs::path("sub") / "deep.ctb").string();
    EXPECT_NE(run.out.find("office.ctb: 3 styles changed"), std::string::npos);
    EXPECT_NE(run.out.find("\n  Style \"Color_4\" (color 4) added\n  Style \"Color_3\" (color 3): "
                           "Description:"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(deep + ": 0 styles changed, 0 added, 2 removed; lineweight table "
                                  "unchanged; kinds differ\n  The first table is colour-dependent"),
              std::string::npos)
        << run.out;
    // The link itself must not show up in the report.
    EXPECT_EQ(run.out.find((fs::path("sub") / "up").string()), std::string::npos) << run.out;
}

TEST_F(DiffFolders, JsonListsEveryCommonFile) {
    const DiffRun run = DiffWith({"--json", "--verbose", Path("one"), Path("two")});
    EXPECT_EQ(run.status, 2);
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["only_in_first"], nlohmann::json::parse(R"(["old.STB"])"));
    EXPECT_EQ(json["only_in_second"], nlohmann::json::parse(R"(["new.ctb"])"));
    std::vector<std::string> files;
    for (const auto& file : json["files"])
        files.push_back(file["name"].get<std::string>() + " " + file["status"].get<std::string>());
    // Each common table file is listed with its status; broken.ctb reads "failed" and has no diff
    // member.
    EXPECT_EQ(files, (std::vector<std::string>{"broken.ctb failed", "office.ctb different",
                                               "same.ctb same"}));
    EXPECT_EQ(json["same"], false);
    EXPECT_EQ(json["files"][0].count("diff"), 0u);
    EXPECT_EQ(json["files"][1]["diff"]["plot_styles"][3]["name"], "Color_4");
    EXPECT_EQ(json["files"][2]["diff"]["same"], true);
}

TEST_F(DiffFolders, AFolderAndAFileCompareTheFileWithItsNamesake) {
    // When one side is a folder, diff compares the file with the file of the same name in that
    // folder, whichever side the folder is on.
    DiffRun run = DiffWith({"-q", Path("one"), Path("two/office.ctb")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Files " + (dir / "one" / "office.ctb").string() + " and " +
                           Path("two/office.ctb") + " differ\n");
    run = DiffWith({"-q", Path("one/office.ctb"), Path("two")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Files " + Path("one/office.ctb") + " and " +
                           (dir / "two" / "office.ctb").string() + " differ\n");
    // The same file compared with its namesake gives status 0 and no output.
    run = DiffWith({Path("one/same.ctb"), Path("two")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST_F(DiffFolders, TheSameDamagedFileInBothIsTroubleNotSameness) {
    fs::create_directories(dir / "damaged1");
    fs::create_directories(dir / "damaged2");
    ASSERT_TRUE(sample::WriteFile(Path("damaged1/x.ctb"), {1, 2, 3}));
    ASSERT_TRUE(sample::WriteFile(Path("damaged2/x.ctb"), {1, 2, 3}));
    // Runs the same check once with JSON output and once without.
    for (const bool json : {true, false}) {
        SCOPED_TRACE(json);
        std::vector<std::string> args = {Path("damaged1"), Path("damaged2")};
        if (json)
            args.insert(args.begin(), "--json");
        const DiffRun run = DiffWith(args);
        // Two byte-identical files that cannot be loaded still count as trouble, never as equal.
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("x.ctb: The file is not a valid plot style table."),
                  std::string::npos);
        if (json) {
            const auto parsed = nlohmann::json::parse(run.out);
            EXPECT_EQ(parsed["same"], false);
            EXPECT_EQ(parsed["files"][0]["status"], "failed");
        } else {
            EXPECT_EQ(run.out, "");
        }
    }
}

#ifndef _WIN32
TEST_F(DiffFolders, NamesThatAreNotUtf8KeepTheirBytesInJson) {
    // Two names that show alike, as "x\uFFFD.ctb": one file the same, one different, one only
    // in the second folder.
    Write("latin/one/x\xff.ctb", Before);
    Write("latin/two/x\xff.ctb", Before);
    Write("latin/one/x\xfe.ctb", Before);
    Write("latin/two/x\xfe.ctb", After);
    Write("latin/two/x\xfd.ctb", After);
    Write("latin/one/plain.ctb", Before);
    Write("latin/two/plain.ctb", Before);
    const DiffRun run = DiffWith({"--json", "--verbose", Path("latin/one"), Path("latin/two")});
    // Status 1 because one of the pairs differs.
    EXPECT_EQ(run.status, 1);
    const auto json = nlohmann::json::parse(run.out);
    std::vector<std::string> files;
    for (const auto& file : json["files"])
        files.push_back(file["name"].get<std::string>() + " " +
                        file.value("name_bytes", std::string("-")) + " " +
                        file["status"].get<std::string>());
    // name_bytes is present only for names that are not valid UTF-8, and it tells apart names that
    // print the same.
    EXPECT_EQ(files,
              (std::vector<std::string>{"plain.ctb - same", "x\uFFFD.ctb 78fe2e637462 different",
                                        "x\uFFFD.ctb 78ff2e637462 same"}));
    EXPECT_EQ(json["only_in_second"], nlohmann::json::parse(R"([
        {"name": "x\ufffd.ctb", "name_bytes": "78fd2e637462"}])"));
    // The nested diff spells its path with U+FFFD and adds first_bytes for the raw name.
    EXPECT_EQ(json["files"][1]["diff"]["first"], Path("latin/one/x\uFFFD.ctb"));
    const std::string firstBytes = json["files"][1]["diff"]["first_bytes"];
    EXPECT_EQ(firstBytes.substr(firstBytes.size() - 12), "78fe2e637462");
    // plain.ctb and the top-level document get no bytes member.
    EXPECT_EQ(json["files"][0].count("name_bytes"), 0u);
    EXPECT_EQ(json.count("first_bytes"), 0u);
}

TEST_F(DiffFolders, NamesReachTheTerminalWithoutTheirControlCharacters) {
    Write("ctl/one/a\x1b]0;x\x07.ctb", Before);
    Write("ctl/two/a\x1b]0;x\x07.ctb", After);
    const DiffRun run = DiffWith({"-q", Path("ctl/one"), Path("ctl/two")});
    EXPECT_EQ(run.status, 1);
    // The escape and bell characters in the file name become U+FFFD before the name reaches the
    // output.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_NE(run.out.find("a\xEF\xBF\xBD]0;x\xEF\xBF\xBD.ctb"), std::string::npos);
}
#endif

} // namespace

namespace {

TEST_F(DiffCli, RemovedAndAddedValuesInColourOnlyWhenAsked) {
    // The old value is wrapped in one colour sequence and the new value in another, with the arrow
    // between them left uncoloured.
    const std::string removed = "\x1b[31mRed\x1b[0m \xE2\x86\x92 \x1b[32mGreen\x1b[0m";
    // clang-format off
    const struct {
        std::vector<std::string> options;
        bool coloured;
    } cases[] = {
        {{},                 false}, // not a terminal
        {{"--color=auto"},   false},
        {{"--color=never"},  false},
        {{"--color=always"}, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        const DiffRun run = BeforeAfter(c.options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out.find(removed) != std::string::npos, c.coloured) << run.out;
        EXPECT_EQ(run.out.find('\x1b') != std::string::npos, c.coloured) << run.out;
    }
}

} // namespace
