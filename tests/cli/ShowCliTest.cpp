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

class ShowCli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::path(::testing::TempDir()) / "dovadude_show_test";
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "three.ctb").string();
        ASSERT_TRUE(sample::WriteFile(file, sample::MakeFile(Text)));
        const std::vector<unsigned char> bytes = sample::MakeFile(Text);
        input.assign(bytes.begin(), bytes.end());
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    void SetUp() override {
#ifndef _WIN32
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("COLUMNS");
        unsetenv("NO_COLOR");
#endif
    }

    static inline fs::path dir;
    static inline std::string file;
    static inline std::string input; // the same table's bytes, for standard input
};

TEST_F(ShowCli, ChoosesStylesAndColumns) {
    // clang-format off
    const struct {
        std::vector<std::string> args;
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
         "dovadude-cli: " + file + ": no plot style named \"first\" and no colour of that number\n"},
        {{"--style", "4"}, 1, "",
         "dovadude-cli: " + file + ": no plot style named \"4\" and no colour of that number\n"},
        {{"--columns", "Name,Colour"}, 2, "",
         "dovadude-cli: show: --columns: 'Colour' is no column (a title such as Name or Color, or "
         "a number from 1 to 13)\nRun 'dovadude-cli show --help' for more information.\n"},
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
        if (c.status != 2) {
            EXPECT_EQ(run.out, file + ": 3 plot styles\n" + c.out);
        }
        if (!c.err.empty() || c.status != 2) {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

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
        const CliRun run = RunWith(c.args, input);
        const CliRun expected = RunWith(c.fromFile);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "");
        if (c.args.front() == "show")
            EXPECT_EQ(run.out, "(standard input)" + expected.out.substr(file.size()));
        else
            EXPECT_EQ(run.out, expected.out);
    }
    const CliRun both = RunWith({"diff", "-", "-"}, input);
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err,
              "dovadude-cli: standard input (-) can be only one side of the comparison\n");
}

TEST_F(ShowCli, ColourOnlyWhenAskedOrOnATerminal) {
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
        EXPECT_EQ(run.out.find(bold) != std::string::npos, c.coloured) << run.out;
        if (!c.coloured) {
            EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
        }
    }
}

#ifndef _WIN32
TEST_F(ShowCli, NonUtf8TerminalsGetTheirOwnCharacterSet) {
    const std::string other = (dir / "other.ctb").string();
    std::string otherText = Text;
    const std::string longer = "a description long enough to need three lines at forty columns";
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
        const locale_t known = newlocale(LC_CTYPE_MASK, c.locale, static_cast<locale_t>(0));
        if (known == static_cast<locale_t>(0)) {
            ADD_FAILURE() << c.locale << " is not installed (scripts/setup makes it)";
            continue;
        }
        freelocale(known);
        // The table's own 8-bit text is read as code page 1252 under each of them.
        setenv("LC_ALL", c.locale, 1);
        const CliRun show = RunWith({"show", "--style", "2", "--columns", "Name", file});
        EXPECT_EQ(show.out.substr(show.out.find("\n\n") + 2), c.show);
        const CliRun diff = RunWith({"diff", "--by-style", file, other});
        EXPECT_EQ(diff.status, 1);
        const std::string arrow = std::string(c.locale) == "C.UTF-8" ? " \u2192 " : " -> ";
        EXPECT_EQ(diff.out.substr(0, c.diff.size()), c.diff);
        EXPECT_NE(diff.out.find("columns\"" + arrow + "\"" + c.copyright + " 2026\"\n"),
                  std::string::npos)
            << diff.out;
        // csv and json stay byte-exact whatever the terminal.
        EXPECT_EQ(RunWith({"json", file}).out.find("Caf\xc3\xa9") != std::string::npos, true);
    }
    setenv("LC_ALL", "C.UTF-8", 1);
}
#endif

} // namespace
