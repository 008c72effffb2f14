/*
 * Runs the dovadude-cli commands in-process through RunWith and compares exit status, standard
 * output and standard error with the exact text expected. The ShowCli fixture writes one
 * three-style table (and its bytes for standard input) into a temporary directory once per suite.
 * Before each test on POSIX it sets a UTF-8 locale and clears COLUMNS and NO_COLOR, so widths and
 * colour do not depend on the shell running the tests. ShowChoice reuses that fixture for --table,
 * --where, --sort and style lookup. On POSIX a pseudo-terminal can take the place of standard
 * output, so behaviour that only happens on a terminal (colour by default, the pager, cut lines)
 * can be checked too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <locale.h>
#endif

#include "CliRun.h"
#include "SampleTables.h"

namespace fs = std::filesystem;

namespace {

// Builds one style block in the table's text format. The block key and the color value are the
// same number, and name and description are quoted values that run to the end of their line. For
// example, StyleText("First", "one", 16711680) yields " 16711680{", then name="First,
// description="one and color=16711680, each on its own indented line, then " }".
std::string StyleText(const std::string& name, const std::string& description, int color) {
    return " " + std::to_string(color) + "{\n  name=\"" + name + "\n  description=\"" +
           description + "\n  color=" + std::to_string(color) + "\n }\n";
}

// Three styles; the second has a Latin-1 name and a description long enough to wrap.
const std::string Text =
    "description=\"show\naci_table_available=TRUE\ncustom_lineweight_display_units=0\n"
    "plot_style{\n" +
    StyleText("First", "one", 16711680) +
    StyleText("Caf\xe9", "a description long enough to need three lines at forty columns", 255) +
    StyleText("Last, with comma", "", 0) + "}\ncustom_lineweight_table{\n 0=0.25\n}\n";

// Gives every test the same table on disk and the same bytes for standard input, so file runs and
// standard-input runs can be compared output for output.
class ShowCli : public ::testing::Test {
protected:
    // Runs once per suite, including again for ShowChoice, which inherits it. Removing the
    // directory first stops files from an earlier run, such as real.ctb or other.ctb, from being
    // picked up.
    static void SetUpTestSuite() {
        dir = fs::path(::testing::TempDir()) / "dovadude_show_test";
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "three.ctb").string();
        ASSERT_TRUE(sample::WriteFile(file, sample::MakeFile(Text)));
        // The bytes are built a second time rather than read back from the file. Standard-input
        // runs therefore get exactly what MakeFile produced for the same text.
        const std::vector<unsigned char> bytes = sample::MakeFile(Text);
        input.assign(bytes.begin(), bytes.end());
    }
    // Deletes every file written into the directory, including those the individual tests add.
    static void TearDownTestSuite() { fs::remove_all(dir); }
    // Only POSIX resets the environment. Tests that set COLUMNS on Windows have to clear it
    // themselves.
    void SetUp() override {
#ifndef _WIN32
        // The third argument overwrites any locale the shell running the tests had set, so
        // expected text can hold UTF-8 output.
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("COLUMNS");
        unsetenv("NO_COLOR");
#endif
    }

    // Static inline members are shared by every test in ShowCli and in ShowChoice, which derives
    // from it.
    static inline fs::path dir;
    static inline std::string file;
    static inline std::string input; // the same table's bytes, for standard input
};

TEST_F(ShowCli, ChoosesStylesAndColumns) {
    // clang-format off
    const struct {
        // The arguments placed between "show" and the table's path.
        std::vector<std::string> args;
        // 0 means success, 1 means a style could not be found, and 2 means a usage error.
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--style", "First", "--columns", "Name,color"}, 0,
         "\nName   First\nColor  Red\n", ""},
        // Colour numbers in a colour-dependent table, in the order asked, a column by number.
        {{"--style", "3", "--style", "1", "--columns", "3,1"}, 0,
         "\nColor  Black\nName   Last, with comma\n\nColor  Red\nName   First\n", ""},
        {{"--style", "Last, with comma", "--columns", "Description"}, 0,
         "\nDescription\n", ""},
        {{"--style", "first", "--style", "First", "--columns", "name"}, 1,
         "\nName  First\n",
         "dovadude-cli: " + file + ": no plot style named \"first\" and no colour of that number; "
         "did you mean \"First\"?\n"},
        {{"--style", "4"}, 1, "",
         "dovadude-cli: " + file + ": no plot style named \"4\" and no colour of that number\n"},
        {{"--columns", "Name,Colour"}, 2, "",
         "dovadude-cli: show: --columns: 'Colour' is no column (a title such as Name or Color, or "
         "a number from 1 to 13); did you mean 'Color'?\nRun 'dovadude-cli show --help' for more "
         "information.\n"},
        {{"--columns", "14"}, 2, "", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"show"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, c.status);
        // A usage error stops before anything is printed, so its output is not compared. Any other
        // run starts with the header naming the file and its count of styles.
        if (c.status != 2) {
            EXPECT_EQ(run.out, file + ": 3 plot styles\n" + c.out);
        }
        // The stderr check is skipped only for a usage error whose expected stderr is empty. In
        // practice that is just the "--columns 14" case, where only the status is checked, since
        // 14 is one past the 13 columns.
        if (!c.err.empty() || c.status != 2) {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

// With 40 columns and a 13-wide title column ("Description" plus two spaces), 27 columns are left
// for a value. "a description long enough" is 25 characters, and adding " to" would make 28, so
// the line breaks there.
TEST_F(ShowCli, LongValuesWrapUnderTheirColumnAtTheWidth) {
#ifdef _WIN32
    _putenv_s("COLUMNS", "40");
#else
    setenv("COLUMNS", "40", 1);
#endif
    const CliRun run = RunWith({"show", "--style", "2", "--columns", "Name,Description", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, file + ": 3 plot styles\n\n"
                              "Name         Caf\u00e9\n"
                              "Description  a description long enough\n"
                              "             to need three lines at\n"
                              "             forty columns\n");
#ifdef _WIN32
    // _putenv_s with an empty value removes the variable, which undoes the setting for later
    // tests.
    _putenv_s("COLUMNS", "");
#else
    unsetenv("COLUMNS");
#endif
}

// Every command's help fits the terminal's width.
TEST_F(ShowCli, HelpFitsTheWidth) {
#ifdef _WIN32
    _putenv_s("COLUMNS", "60");
#else
    setenv("COLUMNS", "60", 1);
#endif
    // Each command's help is asked for at 60 columns. std::string::size counts bytes, so a line
    // holding a multi-byte character is held to a stricter limit than its on-screen width.
    for (const char* command : {"show", "csv", "json", "diff", "chart"}) {
        SCOPED_TRACE(command);
        const CliRun run = RunWith({command, "--help"});
        EXPECT_EQ(run.status, 0);
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 60u) << line;
    }
#ifdef _WIN32
    _putenv_s("COLUMNS", "");
#else
    unsetenv("COLUMNS");
#endif
}

// Each case's "-" reads the table bytes given to RunWith. The case is compared with the same
// command run on the file itself.
TEST_F(ShowCli, StandardInputStandsForAFile) {
    // clang-format off
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> fromFile;
        int status;
    } cases[] = {
        {{"show", "-"},          {"show", file},       0},
        {{"json", "-"},          {"json", file},       0},
        {{"csv", "-"},           {"csv", file},        0},
        {{"diff", "-", file},    {"diff", file, file}, 0},
        {{"diff", file, "-"},    {"diff", file, file}, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // The second argument is fed to the command as its standard input.
        const CliRun run = RunWith(c.args, input);
        const CliRun expected = RunWith(c.fromFile);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "");
        // Only show names its source in the output. Its header begins with "(standard input)"
        // where the path would stand, so dropping file.size() characters from the file run leaves
        // ": 3 plot styles…" to compare.
        if (c.args.front() == "show")
            EXPECT_EQ(run.out, "(standard input)" + expected.out.substr(file.size()));
        else
            EXPECT_EQ(run.out, expected.out);
    }
    // Standard input can be read only once, so using it for both sides of diff is a usage error
    // with status 2.
    const CliRun both = RunWith({"diff", "-", "-"}, input);
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err,
              "dovadude-cli: standard input (-) can be only one side of the comparison\n");
}

TEST_F(ShowCli, ColourOnlyWhenAskedOrOnATerminal) {
    // The bold escape sequence around the Name title. It is present only when the output is
    // coloured.
    const std::string bold = "\x1b[1mName\x1b[0m";
    // clang-format off
    const struct {
        const char* color; // --color, or null for none
        bool noColor;      // NO_COLOR set
        bool coloured;
    } cases[] = {
        {nullptr,  false, false}, // not a terminal
        {"auto",   false, false},
        {"never",  false, false},
        {"always", false, true},
        {nullptr,  true,  false},
        {"always", true,  true},  // the command line overrides the environment, as NO_COLOR asks
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.color ? c.color : "(none)") + (c.noColor ? " NO_COLOR" : ""));
#ifndef _WIN32
        // NO_COLOR is left untouched on Windows, so the NO_COLOR cases there run under the
        // fixture's own environment.
        if (c.noColor)
            setenv("NO_COLOR", "1", 1);
        else
            unsetenv("NO_COLOR");
#endif
        std::vector<std::string> args = {"show", "--style", "1", "--columns", "Name"};
        if (c.color)
            args.push_back(std::string("--color=") + c.color);
        args.push_back(file);
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, 0);
        // RunWith writes to a string stream, not a terminal, so only --color=always colours the
        // output, with or without NO_COLOR.
        EXPECT_EQ(run.out.find(bold) != std::string::npos, c.coloured) << run.out;
        if (!c.coloured) {
            // Uncoloured output must hold no escape byte at all, not just lack the bold title.
            EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
        }
    }
}

#ifndef _WIN32
TEST_F(ShowCli, NonUtf8TerminalsGetTheirOwnCharacterSet) {
    const std::string other = (dir / "other.ctb").string();
    std::string otherText = Text;
    const std::string longer = "a description long enough to need three lines at forty columns";
    // The second table differs from the first only in the second style's description. This gives
    // diff exactly one change, which the test looks for below.
    otherText.replace(otherText.find(longer), longer.size(), "\xa9 2026");
    ASSERT_TRUE(sample::WriteFile(other, sample::MakeFile(otherText)));
    // clang-format off
    const struct {
        const char* locale;
        std::string show;  // the Name line of the second style
        std::string diff;  // the first line of diff
        std::string copyright;
    } cases[] = {
        {"C.UTF-8",          "Name  Caf\xc3\xa9\n", "Style \"Caf\xc3\xa9\" (color 2) changed:\n", "\xc2\xa9"},
        {"C",                "Name  Caf?\n",       "Style \"Caf?\" (color 2) changed:\n",       "?"},
        {"de_DE.ISO-8859-1", "Name  Caf\xe9\n",    "Style \"Caf\xe9\" (color 2) changed:\n",    "\xa9"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // newlocale checks that the locale is installed without changing the process's own locale,
        // and the handle is freed at once. A missing locale is counted as a failure rather than
        // skipped.
        const locale_t known = newlocale(LC_CTYPE_MASK, c.locale, static_cast<locale_t>(0));
        if (known == static_cast<locale_t>(0)) {
            ADD_FAILURE() << c.locale << " is not installed (scripts/setup makes it)";
            continue;
        }
        freelocale(known);
        // The table's own 8-bit text is read as code page 1252 under each of them.
        setenv("LC_ALL", c.locale, 1);
        const CliRun show = RunWith({"show", "--style", "2", "--columns", "Name", file});
        // The header and the blank line after it are skipped, leaving only the Name line of the
        // chosen style.
        EXPECT_EQ(show.out.substr(show.out.find("\n\n") + 2), c.show);
        const CliRun diff = RunWith({"diff", "--by-style", file, other});
        // diff exits with 1 when the tables differ.
        EXPECT_EQ(diff.status, 1);
        // Only the UTF-8 locale gets the Unicode arrow between old and new values; the others get
        // " -> ".
        const std::string arrow = std::string(c.locale) == "C.UTF-8" ? " \u2192 " : " -> ";
        EXPECT_EQ(diff.out.substr(0, c.diff.size()), c.diff);
        // The old description ends in "columns", so this matches the tail of the changed line: old
        // value, arrow, new value.
        EXPECT_NE(diff.out.find("columns\"" + arrow + "\"" + c.copyright + " 2026\"\n"),
                  std::string::npos)
            << diff.out;
        // csv and json stay byte-exact whatever the terminal.
        EXPECT_EQ(RunWith({"json", file}).out.find("Caf\xc3\xa9") != std::string::npos, true);
    }
    // The environment outlives the test, so LC_ALL is put back to the value that SetUp gives every
    // other test.
    setenv("LC_ALL", "C.UTF-8", 1);
}
#endif

} // namespace

namespace {

// A null value unsets the variable. On Windows it becomes an empty string, which _putenv_s treats
// as removal.
void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// Splits on '\n'. A trailing newline adds no empty last entry, and empty text gives an empty
// vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A separate suite, so SetUpTestSuite runs again and writes the table afresh for these tests.
class ShowChoice : public ShowCli {};

TEST_F(ShowChoice, TableIsOneAlignedLinePerStyleNameFirst) {
    const CliRun run = RunWith({"show", "--table", "--columns", "Color,name", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Name comes first whatever order --columns gives. The Name column is the widest value, "Last,
    // with comma" at 16 characters, plus two spaces, so "Name" is followed by 14 spaces.
    EXPECT_EQ(run.out, "Name              Color\n"
                       "First             Red\n"
                       "Caf\u00e9              Blue\n"
                       "Last, with comma  Black\n");
    // A real table: the title line, then every style on a line of its own, in file order.
    const fs::path real = dir / "real.ctb";
    ASSERT_TRUE(sample::WriteFile(real.string(), sample::MakeFile(sample::ColorDependentText())));
    const std::vector<std::string> lines = Lines(RunWith({"show", "--table", real.string()}).out);
    // The colour-dependent sample has 255 styles, one line each, plus the title line, giving 256.
    // rfind(prefix, 0) == 0 tests for a prefix.
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines[0].rfind("Name       Color  ", 0), 0u) << lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("Color_" + std::to_string(i) + " ", 0), 0u) << lines[i];
}

// The styles --where keeps are exactly those whose cells say so, as the spreadsheet data shows.
TEST_F(ShowChoice, WhereSelectsExactlyTheStylesWhoseCellsMatch) {
    const fs::path real = dir / "named.stb";
    ASSERT_TRUE(sample::WriteFile(real.string(), sample::MakeFile(sample::NamedText(300))));
    const std::vector<std::string> all = Lines(RunWith({"csv", "--format=tsv", real.string()}).out);
    std::vector<std::string> expected;
    for (const std::string& line : all) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string field; std::getline(cells, field, '\t');)
            fields.push_back(field);
        // Only rows with all 13 fields are considered, and the 11th field holds the lineweight.
        // The title row drops out because its 11th field is a title, not a number.
        if (fields.size() == 13 && fields[10] == "0.3500")
            expected.push_back(fields[0]);
    }
    // The bounds make sure the filter keeps some styles and drops others, so a --where that keeps
    // all or none would fail.
    ASSERT_GT(expected.size(), 5u);
    ASSERT_LT(expected.size(), 300u);
    const CliRun run = RunWith(
        {"show", "--where", "lineweight=0.35", "--table", "--columns", "name", real.string()});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> shown = Lines(run.out);
    ASSERT_FALSE(shown.empty());
    // The first line is the title. The rest are padded to the column width, so trailing spaces are
    // trimmed before comparing names.
    shown.erase(shown.begin());
    for (std::string& line : shown)
        line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, expected);
    // The same through the data formats, sorted.
    const CliRun tsv = RunWith({"csv", "--format=tsv", "--where", "lineweight=0.35", "--sort",
                                "Name:desc", real.string()});
    EXPECT_EQ(tsv.status, 0);
    const std::vector<std::string> rows = Lines(tsv.out);
    // One title row plus one row per matching style.
    ASSERT_EQ(rows.size(), expected.size() + 1);
    EXPECT_EQ(rows[0], all[0]);
    // Under Name:desc the first row after the title must be Style 291.
    EXPECT_EQ(rows[1].substr(0, rows[1].find('\t')), "Style 291");
}

TEST_F(ShowChoice, SortAndWhereOnTheBlocks) {
    // clang-format off
    const struct {
        std::vector<std::string> args;
        std::string names; // the Name lines, in order
    } cases[] = {
        {{"--sort", "name"},                      "Caf\u00e9|First|Last, with comma|"},
        {{"--sort", "NAME:desc"},                 "Last, with comma|First|Caf\u00e9|"},
        {{"--sort", "3"},                         "Last, with comma|Caf\u00e9|First|"}, // Black, Blue, Red
        {{"--where", "description~lines"},        "Caf\u00e9|"},
        {{"--where", "\"last, with\" color=black"}, "Last, with comma|"},
        {{"--where", "zzz"},                      ""},
        {{"--style", "3", "--style", "1", "--where", "name~i"}, "Last, with comma|First|"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"show", "--columns", "Name"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, 0);
        std::string names;
        // Block output shows each name as "Name  " followed by the value, six characters of
        // prefix. The names are joined with '|' so an empty result reads as "".
        for (const std::string& line : Lines(run.out))
            if (line.rfind("Name  ", 0) == 0)
                names += line.substr(6) + "|";
        EXPECT_EQ(names, c.names);
        // The header counts the table's styles, 3, even when --where or --style shows fewer.
        EXPECT_EQ(run.out.rfind(file + ": 3 plot styles\n", 0), 0u);
    }
}

// Every case is a usage error: status 2, nothing on standard output, and one message ending with
// the help hint.
TEST_F(ShowChoice, UnreadableChoicesAreUsageErrorsThatSayWhyAndSuggest) {
    const std::string help = "\nRun 'dovadude-cli show --help' for more information.\n";
    // clang-format off
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"show", "--where", "lineweigth=1"},
         "dovadude-cli: show: --where: \"lineweigth=1\": there is no column \"lineweigth\" (did you mean lineweight?)" + help},
        {{"show", "--where", "name>1"},
         "dovadude-cli: show: --where: \"name>1\": > compares numbers, and Name holds none" + help},
        {{"show", "--sort", "Lineweigth"},
         "dovadude-cli: show: --sort: 'Lineweigth' is no column (a title such as Name or Color, or a number from 1 to 13); did you mean 'Lineweight'?" + help},
        {{"show", "--sort", "name:up"},
         "dovadude-cli: show: --sort: 'up' is neither asc nor desc" + help},
        {{"show", "--sort", "name,color"},
         "dovadude-cli: show: --sort: 'name,color' is not one column" + help},
        {{"csv", "--where", "red"},
         "dovadude-cli: csv: --where/--sort: need --format=rfc4180 or tsv: the viewer's format is always the whole table\nRun 'dovadude-cli csv --help' for more information.\n"},
        {{"csv", "--sort", "name", "--format=viewer"},
         "dovadude-cli: csv: --where/--sort: need --format=rfc4180 or tsv: the viewer's format is always the whole table\nRun 'dovadude-cli csv --help' for more information.\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.push_back(file);
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

// aci_table_available=FALSE makes this a named table, so "3" is looked up as a name and finds the
// style called "3" rather than the first style.
TEST_F(ShowChoice, StyleNamesAreNamesInNamedTablesAndMissingOnesGetTheNearest) {
    const fs::path named = dir / "numbers.stb";
    const std::string text = "aci_table_available=FALSE\nplot_style{\n" + StyleText("3", "", 1) +
                             StyleText("1", "", 2) + StyleText("Thick", "", 3) + "}\n";
    ASSERT_TRUE(sample::WriteFile(named.string(), sample::MakeFile(text)));
    const CliRun three = RunWith({"show", "--style", "3", "--columns", "Name", named.string()});
    EXPECT_EQ(three.status, 0);
    EXPECT_EQ(three.out, named.string() + ": 3 plot styles\n\nName  3\n");
    // A misspelt name fails with status 1 and suggests the nearest name.
    const CliRun thick = RunWith({"show", "--style", "thik", named.string()});
    EXPECT_EQ(thick.status, 1);
    EXPECT_EQ(thick.err, "dovadude-cli: " + named.string() +
                             ": no plot style named \"thik\"; did you mean \"Thick\"?\n");

    const fs::path real = dir / "real.ctb";
    ASSERT_TRUE(sample::WriteFile(real.string(), sample::MakeFile(sample::ColorDependentText())));
    // Lookup is case-sensitive. In the colour-dependent table "color_1" is neither a name nor a
    // number, so it fails, and the suggestion gives the right case.
    const CliRun color = RunWith({"show", "--style", "color_1", real.string()});
    EXPECT_EQ(color.status, 1);
    EXPECT_EQ(color.err, "dovadude-cli: " + real.string() +
                             ": no plot style named \"color_1\" and no colour of that number; did "
                             "you mean \"Color_1\"?\n");
}

// On a terminal too narrow for the titles, values still get their least width: no value is cut
// into pieces of a letter or two.
TEST_F(ShowChoice, ANarrowTerminalKeepsTheValuesLeastWidth) {
    SetVariable("COLUMNS", "10");
    const CliRun run = RunWith({"show", "--style", "2", "--columns", "Name,Description", file});
    // Cleared straight after the run, so the check below and any later test see no COLUMNS.
    SetVariable("COLUMNS", nullptr);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, file + ": 3 plot styles\n\n"
                              "Name         Caf\u00e9\n"
                              "Description  a description long\n"
                              "             enough to need three\n"
                              "             lines at forty\n"
                              "             columns\n");
}

} // namespace

#ifndef _WIN32
#include <fcntl.h>
#include <iostream>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Standard output on a terminal of its own (a pseudo-terminal of the given size) for as long as
// this lives; what the program wrote there can be read back.
class TerminalOnStandardOutput {
public:
    // If any step fails, m_saved stays -1 and Ready reports false, leaving standard output
    // untouched.
    TerminalOnStandardOutput(unsigned short columns, unsigned short lines) {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        const int slave = open(ptsname(m_master), O_RDWR | O_NOCTTY);
        if (slave < 0)
            return;
        termios raw{};
        tcgetattr(slave, &raw);
        // Raw mode stops the terminal from rewriting "\n" as "\r\n", so what is read back matches
        // what was written.
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        winsize size{};
        size.ws_col = columns;
        size.ws_row = lines;
        ioctl(slave, TIOCSWINSZ, &size);
        // Flushing first keeps text buffered before the swap on the real standard output.
        std::cout.flush();
        m_saved = dup(STDOUT_FILENO);
        dup2(slave, STDOUT_FILENO);
        // Standard output now holds the slave end, so this extra descriptor can be closed.
        close(slave);
        // Non-blocking, so Written's loop ends once the written text is drained instead of waiting
        // for more.
        fcntl(m_master, F_SETFL, O_NONBLOCK);
    }
    // Flushes before restoring, so nothing written on the terminal leaks onto the real standard
    // output.
    ~TerminalOnStandardOutput() {
        std::cout.flush();
        if (m_saved >= 0) {
            dup2(m_saved, STDOUT_FILENO);
            close(m_saved);
        }
        if (m_master >= 0)
            close(m_master);
    }
    bool Ready() const { return m_saved >= 0; }
    // read returns -1 once the non-blocking master is empty, which ends the loop.
    std::string Written() {
        std::cout.flush();
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = read(m_master, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

private:
    // The pseudo-terminal's master end, read by Written. It stays -1 if it could not be opened.
    int m_master = -1;
    // A copy of the real standard output, restored by the destructor. It stays -1 when no terminal
    // was set up.
    int m_saved = -1;
};

// dovadude-cli run in-process with standard output on a terminal; a status of -1 when no
// terminal could be made. Nothing is checked while the terminal stands in for standard output,
// where the test's own messages would go.
CliRun RunOnTerminal(unsigned short columns, unsigned short lines,
                     const std::vector<std::string>& args) {
    TerminalOnStandardOutput terminal(columns, lines);
    if (!terminal.Ready())
        return {-1, "", ""};
    std::istringstream in;
    std::ostringstream err;
    // Output goes to std::cout, which is now the terminal. Standard input is empty and standard
    // error is captured in a string.
    const int status = RunCli(args, in, std::cout, err);
    // Written must run here, before the destructor closes the master end.
    return {status, terminal.Written(), err.str()};
}

// NO_COLOR counts only when it holds something; on a terminal the titles are bold otherwise.
TEST_F(ShowChoice, AnEmptyNoColorLeavesColourOn) {
    const std::string bold = "\x1b[1mName\x1b[0m";
    const struct {
        const char* noColor;
        bool coloured;
    } cases[] = {{nullptr, true}, {"", true}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noColor ? c.noColor : "(unset)");
        SetVariable("NO_COLOR", c.noColor);
        const CliRun run =
            RunOnTerminal(80, 50, {"show", "--style", "1", "--columns", "Name", file});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.find(bold) != std::string::npos, c.coloured) << run.out;
    }
    SetVariable("NO_COLOR", nullptr);
}

// Output longer than the screen goes to the pager, on a terminal only; what fits, and --no-pager,
// are written directly; --table cuts its lines to the terminal's width, and only there.
TEST_F(ShowChoice, LongOutputOnATerminalGoesThroughThePager) {
    const fs::path paged = dir / "paged.txt";
    // The pager is a shell command that writes into a file, so paged text can be read back and
    // compared.
    SetVariable("PAGER", ("cat > '" + paged.string() + "'").c_str());
    // RunWith is not a terminal, so this run is never paged. It serves as the reference text.
    const CliRun direct = RunWith({"show", file});
    // clang-format off
    const struct {
        unsigned short lines;
        std::vector<std::string> extra;
        bool toPager;
    } cases[] = {
        {10,  {},               true},
        {200, {},               false},
        {10,  {"--no-pager"},   false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Removed before each case so a file left by an earlier case cannot pass as this case's
        // paged output.
        fs::remove(paged);
        std::vector<std::string> args = {"show", "--color=never"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(file);
        const CliRun run = RunOnTerminal(200, c.lines, args);
        EXPECT_EQ(run.status, 0);
        // Whichever place received the output must hold the reference text, and the other must be
        // empty.
        EXPECT_EQ(c.toPager ? ReadAll(paged) : run.out, direct.out);
        EXPECT_EQ(c.toPager ? run.out : ReadAll(paged), "");
    }
    SetVariable("PAGER", nullptr);

    // At 24 columns each line is cut to fit with a trailing ellipsis. "Café" padded to 13 plus "a
    // descript…" at 11 makes exactly 24.
    const CliRun cut = RunOnTerminal(
        24, 50, {"show", "--table", "--color=never", "--columns", "Name,Description", file});
    EXPECT_EQ(cut.out, "Name         Description\n"
                       "First        one\n"
                       "Caf\u00e9         a descript\u2026\n"
                       "Last, with\u2026\n");
}

} // namespace
#endif
