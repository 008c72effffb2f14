#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "CsvContent.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"
#include "StyleColumns.h"

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun RunWith(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One style that exercises what the list hides: infinities, a stored-only name, control
// characters and a Latin-1 letter in the file's 8-bit text.
const char* const OneStyleText = "description=\"tiny\n"
                                 "aci_table_available=TRUE\n"
                                 "custom_lineweight_display_units=0\n"
                                 "plot_style{\n"
                                 " 0{\n"
                                 "  name=\"Caf\xe9\n"
                                 "  localized_name=\"Kaffee\n"
                                 "  description=\"a \x1b[31m b\n"
                                 "  color=-1023475457\n"
                                 "  mode_color=5\n"
                                 "  color_policy=3\n"
                                 "  physical_pen_number=0\n"
                                 "  virtual_pen_number=-2\n"
                                 "  screen=100\n"
                                 "  linepattern_size=-1e999\n"
                                 "  linetype=31\n"
                                 "  adaptive_linetype=TRUE\n"
                                 "  lineweight=2\n"
                                 "  fill_style=73\n"
                                 "  end_style=7\n"
                                 "  join_style=2\n"
                                 " }\n"
                                 "}\n"
                                 "custom_lineweight_table{\n"
                                 " 0=0.25\n"
                                 " 1=1e999\n"
                                 "}\n";

class Cli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#ifndef _WIN32
        // The file's 8-bit text is read in the ANSI code page of the locale; pin it to 1252.
        setenv("LC_ALL", "C", 1);
#endif
        dir = fs::path(::testing::TempDir()) / "dovadude_cli_test";
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(
            sample::WriteFile(Path("acad.ctb"), sample::MakeFile(sample::ColorDependentText(255))));
        ASSERT_TRUE(sample::WriteFile(Path("named.stb"), sample::MakeFile(sample::NamedText(40))));
        ASSERT_TRUE(sample::WriteFile(Path("one.ctb"), sample::MakeFile(OneStyleText)));
        ASSERT_TRUE(sample::WriteFile(Path("broken.ctb"), {1, 2, 3}));
    }
    static void TearDownTestSuite() {
        fs::remove_all(dir);
    }

    static std::string Path(const std::string& name) {
        return (dir / name).string();
    }

    // What the content rules make of the file, independently of the command.
    static std::string ExpectedCsv(const std::string& name) {
        CPlotStyleTable table;
        EXPECT_EQ(plotstyle::LoadPlotStyleFile(Path(name), table), plotstyle::LoadOutcome::Loaded);
        std::vector<std::vector<std::u16string>> rows;
        for (const CColorStyle& style : table.m_arrStyles)
            rows.push_back(FormatStyleRow(style, table));
        return content::CsvFile(StyleColumnTitles(), rows);
    }

    static inline fs::path dir;
};

TEST_F(Cli, CsvWritesTheContentRulesBytesToStandardOutput) {
    const CliRun run = RunWith({"csv", Path("acad.ctb")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.size(), 256u * 353u);
    EXPECT_EQ(run.out, ExpectedCsv("acad.ctb"));
}

TEST_F(Cli, CsvToAFileReplacesIt) {
    const fs::path target = dir / "replaced.csv";
    std::ofstream(target) << std::string(200000, 'x');
    const CliRun run = RunWith({"csv", Path("named.stb"), "-o", target.string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadAll(target), ExpectedCsv("named.stb"));
}

TEST_F(Cli, CsvOfAFileThatFailsToLoadLeavesTheTargetAlone) {
    const fs::path target = dir / "untouched.csv";
    const CliRun run = RunWith({"csv", Path("broken.ctb"), "-o", target.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dovadude-cli: " + Path("broken.ctb") +
                           ": The file is not a valid plot style table.\n");
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(Cli, BatchGoesOnPastFilesThatFail) {
    const fs::path out = dir / "batch";
    const CliRun run = RunWith({"csv", Path("acad.ctb"), Path("broken.ctb"), Path("missing.ctb"),
                                Path("named.stb"), "--out-dir", out.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "dovadude-cli: " + Path("broken.ctb") +
                           ": The file is not a valid plot style table.\n" + "dovadude-cli: " +
                           Path("missing.ctb") + ": Could not open file to read.\n");
    EXPECT_EQ(ReadAll(out / "acad.csv"), ExpectedCsv("acad.ctb"));
    EXPECT_EQ(ReadAll(out / "named.csv"), ExpectedCsv("named.stb"));
    EXPECT_FALSE(fs::exists(out / "broken.csv"));
    EXPECT_FALSE(fs::exists(out / "missing.csv"));
}

TEST_F(Cli, BatchRefusesToOverwriteItsOwnOutput) {
    const fs::path out = dir / "twins";
    fs::create_directories(dir / "other");
    fs::copy_file(Path("one.ctb"), dir / "other" / "acad.stb");
    const CliRun run = RunWith({"csv", Path("acad.ctb"), (dir / "other" / "acad.stb").string(),
                                "--out-dir", out.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("acad.stb: skipped"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(out / "acad.csv"), ExpectedCsv("acad.ctb"));
}

TEST_F(Cli, ExitStatuses) {
    // clang-format off
    const struct {
        std::vector<std::string> args;
        int status;
        bool outEmpty;
        const char* errHas;
    } cases[] = {
        {{},                                          2, true,  "A subcommand is required"},
        {{"frobnicate"},                              2, true,  "subcommand"},
        {{"csv"},                                     2, true,  "FILE is required"},
        {{"csv", "a.ctb", "b.ctb"},                   2, true,  "--out-dir"},
        {{"csv", "a.ctb", "-o", "x", "--out-dir", "d"}, 2, true, "excludes"},
        {{"show", "a.ctb", "b.ctb"},                  2, true,  "b.ctb"},
        {{"--help"},                                  0, false, ""},
        {{"csv", "--help"},                           0, false, ""},
        {{"--version"},                               0, false, ""},
        {{"show", "missing.ctb"},                     1, true,  "missing.ctb: Could not open file to read."},
        {{"json", "missing.ctb"},                     1, true,  "missing.ctb: Could not open file to read."},
        {{"csv", "missing.ctb"},                      1, true,  "missing.ctb: Could not open file to read."},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliRun run = RunWith(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out.empty(), c.outEmpty) << run.out;
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
    }
    EXPECT_EQ(RunWith({"--version"}).out, "dovadude-cli " DOVADUDE_TEST_VERSION "\n");
    EXPECT_NE(RunWith({"--help"}).out.find("Usage: dovadude-cli"), std::string::npos);
}

TEST_F(Cli, ShowPrintsEveryColumnInUtf8) {
    const CliRun run = RunWith({"show", Path("one.ctb")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Path("one.ctb") + ": 1 plot style\n"
                                         "\n"
                                         "Name                  Caf\u00e9\n"
                                         "Description           a \ufffd[31m b\n"
                                         "Color                 Magenta\n"
                                         "Enable dithering      yes\n"
                                         "Convert to grayscale  yes\n"
                                         "Use assigned pen #    Automatic\n"
                                         "Virtual pen #         -2\n"
                                         "Screening             100\n"
                                         "Linetype              Use object linetype\n"
                                         "Adaptive adjustment   yes\n"
                                         "Lineweight            inf\n"
                                         "Line End Style        Use object end style\n"
                                         "Line Join Style       Round\n");
}

TEST_F(Cli, JsonHoldsTheWholeTable) {
    const CliRun run = RunWith({"json", Path("one.ctb")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, R"({
  "aci_table_available": true,
  "custom_lineweight_display_units": 0,
  "custom_lineweights": [
    0.25,
    "inf"
  ],
  "plot_styles": [
    {
      "name": "Café",
      "localized_name": "Kaffee",
      "description": "a \u001b[31m b",
      "color": -1023475457,
      "mode_color": 5,
      "color_policy": 3,
      "physical_pen_number": 0,
      "virtual_pen_number": -2,
      "screen": 100,
      "linepattern_size": "-inf",
      "linetype": 31,
      "adaptive_linetype": true,
      "lineweight": 2,
      "fill_style": 73,
      "end_style": 7,
      "join_style": 2
    }
  ]
}
)");
}

} // namespace
