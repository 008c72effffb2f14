/*
 * Tests dovadude-cli's csv, show, json, diff and chart commands. They run either in-process
 * through RunWith or as the built program in a forked child through InChild, RunInChild and
 * RunProgram, and compare statuses, streams and files with what the table library itself produces.
 * A temporary folder shared by the suite holds four tables made once in SetUpTestSuite. Tests that
 * write make a subfolder there and clear it first, since the folder outlives each test. The
 * POSIX-only part forks children to impose file-size, address-space, control-group and user limits
 * and to kill a batch part-way, keeping those limits out of the test process. Snapshot and Listing
 * show that a failed command changed no file and left no temporary one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

#include "AddressSanitizer.h"
#include "Cli.h"
#include "CliRun.h"
#include "CsvContent.h"
#include "MemoryBudget.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"
#include "StyleColumns.h"

namespace fs = std::filesystem;

namespace {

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
    // Runs once for the whole suite, so the four tables are shared by every test and none of the
    // tests rewrite them.
    static void SetUpTestSuite() {
#ifndef _WIN32
        // The file's 8-bit text is read in the ANSI code page of the locale; pin it to 1252, and
        // the terminal to UTF-8.
        setenv("LC_ALL", "C.UTF-8", 1);
#endif
        // Cleared first, so the suite starts empty even after an aborted run.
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
        // EXPECT rather than ASSERT, since ASSERT needs a void function. A failed load yields the
        // CSV of an empty table, which then fails the caller's comparison.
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
    // 256 × 353 = 90,368 bytes for the title row and 255 style rows. This is the size the
    // small-disk cases below cannot fit.
    EXPECT_EQ(run.out.size(), 256u * 353u);
    EXPECT_EQ(run.out, ExpectedCsv("acad.ctb"));
}

TEST_F(Cli, CsvToAFileReplacesIt) {
    const fs::path target = dir / "replaced.csv";
    // 200,000 x's, far more than the CSV, so an equal read afterwards shows the file was replaced
    // rather than overwritten with a tail left.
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
    EXPECT_EQ(run.err,
              "dovadude-cli: " + Path("broken.ctb") +
                  ": The file is not a valid plot style table. (no plot style table header)\n");
    // The failed load stops before the output is created.
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(Cli, BatchGoesOnPastFilesThatFail) {
    const fs::path out = dir / "batch";
    const CliRun run = RunWith({"csv", Path("acad.ctb"), Path("broken.ctb"), Path("missing.ctb"),
                                Path("named.stb"), "--out-dir", out.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "dovadude-cli: " + Path("broken.ctb") +
                  ": The file is not a valid plot style table. (no plot style table header)\n" +
                  "dovadude-cli: " + Path("missing.ctb") +
                  ": Could not open file to read. (No such file or directory)\n");
    EXPECT_EQ(ReadAll(out / "acad.csv"), ExpectedCsv("acad.ctb"));
    EXPECT_EQ(ReadAll(out / "named.csv"), ExpectedCsv("named.stb"));
    // Failed inputs leave no output at all, not even an empty one.
    EXPECT_FALSE(fs::exists(out / "broken.csv"));
    EXPECT_FALSE(fs::exists(out / "missing.csv"));
}

TEST_F(Cli, BatchRefusesToOverwriteItsOwnOutput) {
    const fs::path out = dir / "twins";
    fs::create_directories(dir / "other");
    // A second input with stem acad from another folder, whose output would again be acad.csv.
    fs::copy_file(Path("one.ctb"), dir / "other" / "acad.stb");
    const CliRun run = RunWith({"csv", Path("acad.ctb"), (dir / "other" / "acad.stb").string(),
                                "--out-dir", out.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("acad.stb: skipped"), std::string::npos) << run.err;
    // The first file to be written keeps the name.
    EXPECT_EQ(ReadAll(out / "acad.csv"), ExpectedCsv("acad.ctb"));
}

// 2 for usage, 0 for help and version, 1 for an input that cannot be opened. Several csv files
// need --out-dir, -o excludes --out-dir, and show takes one file.
TEST_F(Cli, ExitStatuses) {
    // clang-format off
    const struct {
        std::vector<std::string> args;
        int status;
        // Whether standard output is expected to be empty.
        bool outEmpty;
        // Text standard error must contain; the empty string matches any error, since find("")
        // returns 0.
        const char* errHas;
    } cases[] = {
        {{},                                          2, true,  "Usage: dovadude-cli COMMAND"},
        {{"frobnicate"},                              2, true,  "'frobnicate' is not a command"},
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
    // The version macro is a string literal joined to the surrounding text at compile time.
    EXPECT_EQ(RunWith({"--version"}).out, "dovadude-cli " DOVADUDE_TEST_VERSION "\n");
    EXPECT_NE(RunWith({"--help"}).out.find("Usage: dovadude-cli"), std::string::npos);
}

// The load's memory budget reaches the command line unchanged: a file that would take more is a
// failed file, and the batch goes on with the next.
TEST_F(Cli, AFileBeyondTheMemoryBudgetIsAFailedFile) {
    std::string text = "plot_style{\n";
    // A million empty records at 3 bytes each in the text, taking far more once loaded.
    for (int i = 0; i < 1'000'000; ++i)
        text += "0{\n";
    ASSERT_TRUE(sample::WriteFile(Path("records.stb"), sample::MakeFile(text)));
    const fs::path out = dir / "budget";
    // 16u << 20 = 16 MiB, restored to 0 right after the run and before any check.
    plotstyle::SetLoadMemoryBudgetForTesting(16u << 20); // the records would take 100 MB
    const CliRun run =
        RunWith({"csv", Path("records.stb"), Path("named.stb"), "--out-dir", out.string()});
    plotstyle::SetLoadMemoryBudgetForTesting(0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dovadude-cli: " + Path("records.stb") +
                           ": The file is not a valid plot style table. (the table needs more "
                           "memory than allowed)\n");
    // The over-budget file leaves no output, while named.stb after it is exported in full.
    EXPECT_FALSE(fs::exists(out / "records.csv"));
    EXPECT_EQ(ReadAll(out / "named.csv"), ExpectedCsv("named.stb"));
}

TEST_F(Cli, ShowPrintsEveryColumnInUtf8) {
    const CliRun run = RunWith({"show", Path("one.ctb")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Titles are padded to 22 columns. The file's 0xE9 comes out as UTF-8 é, and the ESC in the
    // description becomes U+FFFD, so nothing reaches the terminal as a control sequence.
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
  "description": "tiny",
  "scale_factor": 1.0,
  "apply_factor": false,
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
      "color_parts": {
        "value": 3271491839,
        "rgb": "#FF00FF",
        "top_byte": 194
      },
      "mode_color": 5,
      "mode_color_parts": {
        "value": 5,
        "rgb": "#000005",
        "top_byte": 0
      },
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

// The names in a folder, to show that no temporary file was left behind.
std::vector<std::string> Listing(const fs::path& folder) {
    // Sorted so one vector literal can be compared whatever order the directory returns.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Cli, EmptyOutputNamesAreUsageErrors) {
    // clang-format off
    const struct {
        std::vector<std::string> args;
        const char* errStart;
    } cases[] = {
        {{"csv", Path("acad.ctb"), "-o", ""},                         "dovadude-cli: csv: --output: "},
        {{"csv", Path("acad.ctb"), "--output="},                      "dovadude-cli: csv: --output: "},
        {{"csv", Path("acad.ctb"), Path("named.stb"), "--out-dir", ""}, "dovadude-cli: csv: --out-dir: "},
        {{"csv", Path("acad.ctb"), Path("named.stb"), "--out-dir="},    "dovadude-cli: csv: --out-dir: "},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliRun run = RunWith(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // rfind from position 0 matches only at the start, so this checks that the error begins
        // with the prefix.
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << run.err;
    }
}

TEST_F(Cli, BatchNamesAreTakenOnlyByFilesThatWereWritten) {
    fs::create_directories(dir / "good");
    fs::create_directories(dir / "bad");
    fs::copy_file(Path("acad.ctb"), dir / "good" / "x.ctb", fs::copy_options::overwrite_existing);
    fs::copy_file(Path("broken.ctb"), dir / "bad" / "x.ctb", fs::copy_options::overwrite_existing);
    const std::string good = (dir / "good" / "x.ctb").string();
    const std::string bad = (dir / "bad" / "x.ctb").string();
    // A path inside a folder that does not exist.
    const std::string missing = (dir / "typo" / "x.ctb").string();
    const std::string invalid =
        ": The file is not a valid plot style table. (no plot style table header)\n";
    // clang-format off
    const struct {
        const char* what;
        std::vector<std::string> files;
        std::string err;
    } cases[] = {
        {"bad first",     {bad, good},     "dovadude-cli: " + bad + invalid},
        {"bad last",      {good, bad},     "dovadude-cli: " + bad + invalid},
        {"missing first", {missing, good}, "dovadude-cli: " + missing + ": Could not open file to read. (No such file or directory)\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An export from an earlier run is there: it is no output of this batch, so the good
        // file replaces it whatever failed before.
        const fs::path out = dir / "stems";
        fs::remove_all(out);
        fs::create_directories(out);
        std::ofstream(out / "x.csv") << "old export";
        std::vector<std::string> args = {"csv"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        args.insert(args.end(), {"--out-dir", out.string()});
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(ReadAll(out / "x.csv"), ExpectedCsv("acad.ctb"));
        // Only x.csv: the failed file claimed no name and left no temporary file.
        EXPECT_EQ(Listing(out), std::vector<std::string>{"x.csv"});
    }

    // Two good files of one stem: the second must not replace what the first wrote.
    const fs::path out = dir / "stems";
    // out is removed but not recreated, so the batch must create the folder itself.
    fs::remove_all(out);
    const std::string twin = (dir / "bad" / "x.stb").string();
    // named.stb under stem x, a different table from good's.
    fs::copy_file(Path("named.stb"), twin, fs::copy_options::overwrite_existing);
    const CliRun run = RunWith({"csv", good, twin, "--out-dir", out.string()});
    EXPECT_EQ(run.status, 1);
    // The second good file of the same stem is skipped with a message naming the output and the
    // file that wrote it.
    EXPECT_EQ(run.err, "dovadude-cli: " + twin + ": skipped: " + (out / "x.csv").string() +
                           " was already written from " + good + "\n");
    EXPECT_EQ(ReadAll(out / "x.csv"), ExpectedCsv("acad.ctb"));
}

TEST_F(Cli, NamesFromOutsideReachTheTerminalDefused) {
    // A missing file whose name would clear the screen and forge a second line of ours.
    const std::string forged = "a\x1b[2J\ndovadude-cli: b.ctb";
    // ESC and the newline each become U+FFFD, so the forged text stays on the one real error line.
    CliRun run = RunWith({"csv", forged});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dovadude-cli: a\uFFFD[2J\uFFFDdovadude-cli: b.ctb: Could not open file "
                       "to read. (No such file or directory)\n");
    // A name that would show reversed after a right-to-left override.
    run = RunWith({"json", "x\u202Ebtc.exe"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err,
        "dovadude-cli: x\uFFFDbtc.exe: Could not open file to read. (No such file or directory)\n");
    // The parser quotes what it did not expect.
    run = RunWith({"show", "a.ctb", "\x1b]0;title\x07\nx"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err;
    // ESC, BEL and the newline each become one U+FFFD in the parser's message.
    EXPECT_NE(run.err.find("\uFFFD]0;title\uFFFD\uFFFDx"), std::string::npos) << run.err;
}

// What a file holds now, to show that a command left it as it was.
struct Snapshot {
    fs::file_type type;
    // Holds bytes only for a regular file; a link, device or missing path records its type alone.
    std::string bytes;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const fs::path& path) {
    // symlink_status does not follow links, so a link replaced by a file shows up as a changed
    // type.
    const fs::file_type type = fs::symlink_status(path).type();
    return {type, type == fs::file_type::regular ? ReadAll(path) : std::string()};
}

TEST_F(Cli, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    const fs::path folder = dir / "self";
    fs::create_directories(folder);
    const fs::path input = folder / "t.ctb";
    const fs::path tableNamedCsv = folder / "t.csv"; // a table, whatever its name says
    fs::copy_file(Path("acad.ctb"), input, fs::copy_options::overwrite_existing);
    fs::copy_file(Path("named.stb"), tableNamedCsv, fs::copy_options::overwrite_existing);
    // create_hard_link fails on an existing name, so the link is removed first for repeated runs.
    fs::remove(folder / "hard.ctb");
    // A hard link is the input's own file under another name, and writing to it must be refused as
    // well.
    fs::create_hard_link(input, folder / "hard.ctb");
    const std::string in = input.string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        fs::path target;
        fs::path input;
    };
    // clang-format off
    std::vector<Case> cases = {
        {"directly",           {"csv", in, "-o", in},                              input, input},
        {"by a hard link",     {"csv", in, "-o", (folder / "hard.ctb").string()},  folder / "hard.ctb", input},
        {"in a batch",         {"csv", tableNamedCsv.string(), "--out-dir", folder.string()},
                                                                                   tableNamedCsv, tableNamedCsv},
    };
    // clang-format on
#ifndef _WIN32 // Windows lets only administrators make symbolic links
    fs::remove(folder / "link.ctb");
    fs::create_symlink(input, folder / "link.ctb");
    cases.push_back({"through a link",
                     {"csv", in, "-o", (folder / "link.ctb").string()},
                     folder / "link.ctb",
                     input});
#endif
    // Taken once, before the cases run; every case must leave both tables exactly as they were.
    const Snapshot before = Take(input);
    const Snapshot csvBefore = Take(tableNamedCsv);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = RunWith(c.args);
        EXPECT_EQ(run.status, 1);
        // The message names the target as given and the input it turned out to be. In the batch
        // case, folder/t.csv is both.
        EXPECT_EQ(run.err, "dovadude-cli: " + c.target.string() +
                               ": not written: it is the input file " + c.input.string() + "\n");
        EXPECT_EQ(Take(input), before);
        EXPECT_EQ(Take(tableNamedCsv), csvBefore);
    }
}

#ifndef _WIN32

TEST_F(Cli, ShowDefusesTheFileName) {
    // clang-format off
    const struct {
        const char* what;
        std::string name;
        std::string shown;
    } cases[] = {
        {"DEL",                 "n\x7f.ctb",          "n\uFFFD.ctb"},
        {"C1 CSI as UTF-8",     "n\xc2\x9b" "2J.ctb", "n\uFFFD2J.ctb"},
        {"C1 CSI as one byte",  "n\x9b" "2J.ctb",     "n\uFFFD2J.ctb"},
        {"ESC and BEL",         "n\x1b]0;t\x07.ctb",  "n\uFFFD]0;t\uFFFD.ctb"},
        {"right-to-left",       "n\u202E" "btc.ctb",  "n\uFFFDbtc.ctb"},
        {"isolate",             "n\u2067" "x.ctb",    "n\uFFFDx.ctb"},
        {"UTF-8 stays",         "Caf\xc3\xa9.ctb",    "Caf\u00e9.ctb"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each odd name becomes a real file, so show succeeds and prints the name on its first
        // line.
        const fs::path file = dir / "names" / c.name;
        fs::create_directories(file.parent_path());
        fs::copy_file(Path("one.ctb"), file, fs::copy_options::overwrite_existing);
        const CliRun run = RunWith({"show", file.string()});
        EXPECT_EQ(run.status, 0);
        // Only the first line is checked: the folder, a slash, the defused name and then the
        // count.
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
                  (dir / "names").string() + "/" + c.shown + ": 1 plot style");
    }
}

TEST_F(Cli, ReplacingKeepsTheTargetsLinkAndPermissions) {
    const fs::path folder = dir / "replace";
    fs::remove_all(folder);
    fs::create_directories(folder / "real");
    const fs::path real = folder / "real" / "out.csv";
    std::ofstream(real) << "old";
    // Owner read-write and group read, 0640, which the replaced file must keep.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, folder / "link.csv");

    // Writing through the link must update the file it names, keep the link itself, keep 0640 and
    // leave no temporary file in real.
    const CliRun run = RunWith({"csv", Path("named.stb"), "-o", (folder / "link.csv").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(folder / "link.csv"));
    EXPECT_EQ(ReadAll(real), ExpectedCsv("named.stb"));
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Listing(folder / "real"), std::vector<std::string>{"out.csv"});
}

// Runs `child` in a child process, which must end there (by _exit or exec), and returns its exit
// status with what it wrote to the descriptor it was given. Limits set there, and memory it
// takes, leave the test's own process alone.
CliRun InChild(const std::function<void(int reportFd)>& child) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {-1, "", "pipe failed"};
    const pid_t pid = ::fork();
    // The child closes the read end. The parent closes its write end too, so end of file arrives
    // once the child and anything it execs have closed theirs.
    if (pid == 0) {
        ::close(pipeEnds[0]);
        // child must end the process itself; if it returns, 127 is the exit status.
        child(pipeEnds[1]);
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    CliRun run{0, "", ""};
    char buffer[4096];
    // Reads to end of file before waiting, so a child writing more than the pipe holds is never
    // left blocked.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int waitStatus = 0;
    ::waitpid(pid, &waitStatus, 0);
    // A child ended by a signal reports 128 plus the signal number, as a shell does; SIGKILL gives
    // 137.
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    return run;
}

// A command run in a child process under limits set there, so that running out of disk shows
// what the program does.
CliRun RunInChild(const std::vector<std::string>& args, const std::function<void()>& limit) {
    // Runs in the forked child. Only standard error is sent back, and 101 marks a report that
    // could not be written.
    return InChild([&](int reportFd) {
        limit();
        std::ostringstream out, err;
        const int status = RunCli(args, out, err);
        const std::string text = err.str();
        if (::write(reportFd, text.data(), text.size()) < 0)
            ::_exit(101);
        ::_exit(status);
    });
}

TEST_F(Cli, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    // 10,000 bytes of 'o', the older export each target starts with.
    const std::string old(10000, 'o');
    const fs::path folder = dir / "full";
    fs::remove_all(folder);
    fs::create_directories(folder);

    // A small disk that the table's 90 KB cannot fit on, holding an older export.
    const fs::path disk = folder / "disk";
    fs::create_directories(disk);
    // A 64 KiB tmpfs, smaller than the 90,368-byte CSV. Mounting needs privileges; without them
    // only the full-disk case is dropped.
    const bool mounted = ::mount("dovadude-test", disk.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (mounted)
        std::ofstream(disk / "out.csv") << old;
    else
        std::cout
            << "[ NOTE     ] no tmpfs could be mounted here; the full disk case is left out\n";

    // The same failure without privileges: a process that may not write files that large.
    fs::create_directories(folder / "limited");
    std::ofstream(folder / "limited" / "out.csv") << old;
    // Runs in the child. SIGXFSZ is ignored, so a write past 20,000 bytes fails with EFBIG ("File
    // too large") instead of killing the process.
    const auto fileSizeLimit = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {20000, 20000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };

    struct Case {
        const char* what;
        fs::path target;
        std::function<void()> limit;
        std::string reason;
    };
    // /dev/full opens normally and fails every write with ENOSPC.
    std::vector<Case> cases = {
        {"file size limit", folder / "limited" / "out.csv", fileSizeLimit, "File too large"},
        {"/dev/full", "/dev/full", [] {}, "No space left on device"},
    };
    if (mounted)
        cases.push_back({"full disk", disk / "out.csv", [] {}, "No space left on device"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Snapshot before = Take(c.target);
        const CliRun run = RunInChild({"csv", Path("acad.ctb"), "-o", c.target.string()}, c.limit);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "dovadude-cli: " + c.target.string() + ": cannot write: " + c.reason + "\n");
        // The target's type and bytes are unchanged, so the old export was not cut short.
        EXPECT_EQ(Take(c.target), before);
        // /dev holds other files, so the check for leftover files is made only in the test's
        // folders.
        if (c.target.parent_path() != "/dev") {
            EXPECT_EQ(Listing(c.target.parent_path()), std::vector<std::string>{"out.csv"});
        }
    }
    if (mounted)
        ::umount(disk.c_str());
}

TEST_F(Cli, TargetsThatAreNotFilesAreWrittenDirectlyAndNeverReplaced) {
    const fs::path fifo = dir / "fifo";
    fs::remove(fifo);
    // A FIFO that nothing has opened yet.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // Nobody reads: the command fails at once instead of waiting for a reader.
    CliRun run = RunWith({"csv", Path("acad.ctb"), "-o", fifo.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dovadude-cli: " + fifo.string() +
                           ": cannot write: no program is reading "
                           "from it\n");
    // Still a FIFO: the command did not replace it with a regular file.
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A reader gets the whole CSV through the FIFO, more than its buffer holds. The test holds a
    // writing end of its own until the command is done, so that the reader cannot meet the end
    // of the stream before the command has even opened the FIFO.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets this open return with no writer present. It is cleared after the holder
    // opens, so reads then wait for data.
    ASSERT_GE(reader, 0);
    const int holder = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(holder, 0);
    ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    std::string received;
    std::thread reading([&] {
        // The reader starts late, so the command meets a full FIFO and must wait for room
        // rather than fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        char buffer[4096];
        // read returns 0 only once both the holder and the command have closed their ends;
        // negative results are skipped.
        for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) != 0;)
            if (got > 0)
                received.append(buffer, static_cast<std::size_t>(got));
    });
    run = RunWith({"csv", Path("acad.ctb"), "-o", fifo.string()});
    ::close(holder);
    // The holder is closed after the command has finished, which lets the reader reach end of file
    // so the join returns.
    reading.join();
    ::close(reader);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received, ExpectedCsv("acad.ctb"));
    EXPECT_TRUE(fs::is_fifo(fifo));

    // /dev/null is written directly and remains a character device.
    run = RunWith({"csv", Path("acad.ctb"), "-o", "/dev/null"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A socket refuses to be opened with the same error as an unread FIFO, but it is no FIFO.
    const fs::path socketPath = dir / "socket";
    fs::remove(socketPath);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path has a fixed size, and this check keeps strcpy within it.
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // bind creates the socket file; without listen, opening it still fails with ENXIO.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    run = RunWith({"csv", Path("acad.ctb"), "-o", socketPath.string()});
    ::close(socketFd);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dovadude-cli: " + socketPath.string() +
                           ": cannot write: No such device or address\n");
    // The failed write left the socket in place.
    EXPECT_TRUE(fs::is_socket(socketPath));
}

// The program itself, in a process of its own, its standard output going to `output`; under an
// address-space limit, as `ulimit -v` would run it: a fresh process, so that the limit counts
// what the command takes and nothing else.
CliRun RunProgram(const std::vector<std::string>& args, const char* output = "/dev/null",
                  rlim_t addressSpace = RLIM_INFINITY) {
    // In the child, standard output becomes output and standard error the report pipe. The limit
    // is set between fork and exec, so it binds only the new program; RLIM_INFINITY means no
    // limit.
    return InChild([&](int reportFd) {
        ::dup2(::open(output, O_WRONLY), 1);
        ::dup2(reportFd, 2);
        const rlimit limit = {addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
        // argv holds the program path, the arguments and the null pointer execv needs. The strings
        // belong to the captured args and stay valid until exec.
        std::vector<char*> argv = {const_cast<char*>(DOVADUDE_CLI)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(DOVADUDE_CLI, argv.data());
    });
}

TEST_F(Cli, AFullStandardOutputIsAFailureWithAMessage) {
    // clang-format off
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"csv", Path("acad.ctb")},                     1},
        {{"show", Path("acad.ctb")},                    1},
        {{"json", Path("acad.ctb")},                    1},
        {{"diff", Path("acad.ctb"), Path("named.stb")}, 2},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // /dev/full as standard output fails every write. Each command must report it with the one
        // same line.
        const CliRun run = RunProgram(c.args, "/dev/full");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "dovadude-cli: cannot write standard output\n");
    }
}

TEST_F(Cli, AReadOnlyFileIsNotReplaced) {
    // Renaming over a file needs only the folder's permission, which the user has here; the
    // file itself says no. Root may write anything, so the command runs as nobody.
    const fs::path folder = dir / "readonly";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "out.csv";
    std::ofstream(target) << "kept";
    // Read-only for everyone: 0444.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root ignores file permissions, so as root the folder and file go to uid 65534 and the child
    // drops to it.
    const bool root = ::geteuid() == 0;
    constexpr uid_t Nobody = 65534;
    if (root) {
        ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(target.c_str(), Nobody, Nobody), 0);
    }
    constexpr int CannotReach = 102;
    const CliRun run = RunInChild({"csv", Path("acad.ctb"), "-o", target.string()}, [&] {
        // Groups, then group, then user: once setuid gives up root, the other two can no longer be
        // changed.
        if (root &&
            (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(CannotReach);
        // The child must be able to read the table and write in the folder, or the case cannot
        // show anything and is skipped.
        if (::access(Path("acad.ctb").c_str(), R_OK) != 0 ||
            ::access(folder.c_str(), W_OK | X_OK) != 0)
            ::_exit(CannotReach);
    });
    if (run.status == CannotReach)
        GTEST_SKIP() << "an unprivileged user cannot reach " << folder;
    EXPECT_EQ(run.status, 1);
    // The folder allows a rename over the file, yet the command refuses because the file's own
    // permission decides.
    EXPECT_EQ(run.err, "dovadude-cli: " + target.string() + ": cannot write: Permission denied\n");
    EXPECT_EQ(ReadAll(target), "kept");
    EXPECT_EQ(Listing(folder), std::vector<std::string>{"out.csv"});
}

TEST_F(Cli, RunningOutOfMemoryIsAFailedFileNotACrash) {
#ifdef DOVADUDE_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so no address-space "
                    "limit can be set under it";
#endif
    // Two million empty records from a few kilobytes, which cannot load within the limit; and one
    // style whose description of 16 MB loads, and exports as CSV, within it, while the JSON text
    // needs more.
    std::string text = "description=\"\naci_table_available=FALSE\nplot_style{\n";
    // 2,000,000 × 4 = 8,000,000 bytes of record text.
    for (int i = 0; i < 2000000; ++i)
        text += " 0{\n";
    text += "}\n";
    ASSERT_TRUE(sample::WriteFile(Path("records.stb"), sample::MakeFile(text)));
    text = "description=\"\naci_table_available=FALSE\nplot_style{\n 0{\n"
           "  name=\"long\n  description=\"";
    // 16u << 20 = 16,777,216 bytes in the one description.
    text.append(16u << 20, '\xe9');
    text += "\n }\n}\n";
    ASSERT_TRUE(sample::WriteFile(Path("long.stb"), sample::MakeFile(text)));
    // Releases the buffer. The runs are separate programs started by exec, so this matters only to
    // the test's own memory.
    text = std::string();

    // 150 MiB = 157,286,400 bytes of address space for each run.
    constexpr rlim_t Limit = 150u << 20;
    const std::string invalid =
        ": The file is not a valid plot style table. (the table needs more memory than allowed)\n";
    // clang-format off
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"json", Path("records.stb")}, 1, "dovadude-cli: " + Path("records.stb") + invalid},
        {{"csv", Path("records.stb")},  1, "dovadude-cli: " + Path("records.stb") + invalid},
        {{"show", Path("records.stb")}, 1, "dovadude-cli: " + Path("records.stb") + invalid},
        {{"csv", Path("long.stb")},     0, ""},
        {{"json", Path("long.stb")},    1, "dovadude-cli: " + Path("long.stb") + invalid},
        // A page of 7,000 by 9,900 pixels needs 280 MB.
        {{"chart", Path("acad.ctb"), "--paper", "a3", "--dpi", "600", "-o", Path("big.png")}, 1,
         "dovadude-cli: " + Path("big-1.png") + ": cannot write: there was not enough memory to "
         "draw it\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Each command runs in a fresh process under the same address-space limit, with standard
        // output discarded.
        const CliRun run = RunProgram(c.args, "/dev/null", Limit);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }
}

// The text library ends the process where it cannot allocate: a page that might run short of
// memory there must fail as one too large, whatever the paper and the resolution.
TEST_F(Cli, AChartPageFailsWithAMessageWhereverMemoryRunsShort) {
#ifdef DOVADUDE_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so no address-space "
                    "limit can be set under it";
#endif
    // A one-style named table, so the page size alone decides the memory a page needs.
    ASSERT_TRUE(sample::WriteFile(Path("one.stb"), sample::MakeFile(sample::NamedText(1))));
    const std::string tooLarge = "dovadude-cli: " + Path("one.png") +
                                 ": cannot write: there was not enough memory to draw it\n";
    // 2 limits × 3 papers × 3 resolutions gives 18 runs. Each must succeed silently or fail with
    // exactly tooLarge, never with another status or by a signal.
    for (const rlim_t limit : {rlim_t{80} << 20, rlim_t{150} << 20})
        for (const char* paper : {"letter", "a4", "a3"})
            for (const char* dpi : {"600", "450", "150"}) {
                SCOPED_TRACE(std::to_string(limit >> 20) + " MiB " + paper + " " + dpi + " dpi");
                const CliRun run = RunProgram({"chart", Path("one.stb"), "--paper", paper, "--dpi",
                                               dpi, "-o", Path("one.png")},
                                              "/dev/null", limit);
                EXPECT_TRUE((run.status == 0 && run.err.empty()) ||
                            (run.status == 1 && run.err == tooLarge))
                    << run.status << ' ' << run.err;
            }
    // The page of the report: Letter at 600 dpi within 150 MiB.
    EXPECT_EQ(RunProgram({"chart", Path("one.stb"), "--paper", "letter", "--dpi", "600", "-o",
                          Path("one.png")},
                         "/dev/null", rlim_t{150} << 20)
                  .err,
              tooLarge);
}

TEST_F(Cli, DiffHoldsLittleMoreThanItsTwoTables) {
#ifdef DOVADUDE_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so no address-space "
                    "limit can be set under it";
#endif
    // Two tables of a million custom lineweights, 8 MB each once loaded, that differ in every
    // one of them: a list of the differences would take several times the tables.
    for (const auto& [name, value] :
         {std::pair{"weights1.ctb", "0.25"}, {"weights2.ctb", "0.35"}}) {
        std::string block;
        for (int i = 0; i < 256; ++i)
            block += ' ' + std::to_string(i) + '=' + value + '\n';
        std::string text = "description=\"\naci_table_available=TRUE\ncustom_lineweight_table{\n";
        for (int i = 0; i < 1000000 / 256; ++i)
            text += block;
        text += "}\n";
        ASSERT_TRUE(sample::WriteFile(Path(name), sample::MakeFile(text)));
    }
    // 70 MiB.
    constexpr rlim_t Limit = 70u << 20;
    for (const char* mode : {"--brief", "--json", "--verbose"}) {
        SCOPED_TRACE(mode);
        const CliRun run = RunProgram({"diff", mode, Path("weights1.ctb"), Path("weights2.ctb")},
                                      "/dev/null", Limit);
        // 1 means the tables differ. With standard output discarded, empty err shows that no mode
        // ran out of memory on the way.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "");
    }
}

// A memory control group of the test's own, below the one the process is in, limited to `bytes`
// without swap; empty, after saying why, where the machine does not let the test make one.
fs::path LimitedControlGroup(std::uint64_t bytes) {
    std::ifstream groups("/proc/self/cgroup");
    std::string line, v1, v2;
    // Each line of /proc/self/cgroup has the form id:controllers:path.
    while (std::getline(groups, line)) {
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        std::string controllers = ",";
        // Wrapped in commas so only a whole controller name matches. For example, 4:cpu,memory:/x
        // gives ",cpu,memory,", which holds ",memory,".
        controllers.append(line, first + 1, second - first - 1).push_back(',');
        if (controllers.find(",memory,") != std::string::npos)
            v1 = line.substr(second + 1);
        else if (line.compare(0, second + 1, "0::") == 0)
            v2 = line.substr(second + 1);
    }
    const bool version1 = !v1.empty();
    // v1 groups live under the memory hierarchy and v2 groups under the unified root. The pid in
    // the name keeps concurrent runs apart.
    const fs::path group =
        fs::path(version1 ? "/sys/fs/cgroup/memory" + v1 : "/sys/fs/cgroup" + v2) /
        ("dovadude-test-" + std::to_string(::getpid()));
    const auto write = [&](const char* file, const std::string& value) {
        std::ofstream out(group / file);
        out << value;
        out.flush();
        // True only if both the write and the flush succeeded.
        return static_cast<bool>(out);
    };
    std::error_code error;
    // create_directory with an error_code returns false instead of throwing. The limit must be
    // accepted before the group is used.
    if (::geteuid() != 0 || !fs::create_directory(group, error) ||
        !write(version1 ? "memory.limit_in_bytes" : "memory.max", std::to_string(bytes))) {
        std::cout << "[ SKIPPED  ] no memory control group can be made here (it needs root and a "
                     "writable cgroup hierarchy); the container's limit is left untested\n";
        // Removes a group made before the limit write failed; the error code absorbs a group that
        // was never made.
        fs::remove(group, error);
        return {};
    }
    // v1's memsw limit counts memory plus swap, so setting it to the same bytes leaves no room for
    // swap; v2 sets swap to 0 directly.
    if (version1)
        write("memory.memsw.limit_in_bytes", std::to_string(bytes));
    else
        write("memory.swap.max", "0");
    return group;
}

// In a container of 300 MB, a file of 30 KB that would take a gigabyte is refused with the
// message, as under an address-space limit, instead of the process being killed.
TEST_F(Cli, AContainersMemoryLimitHoldsTheBudget) {
#ifdef DOVADUDE_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer's own memory would take most of the container";
#endif
    std::string text = "plot_style{\n";
    // 10,000,000 records of 3 bytes: 30,000,000 bytes of text.
    for (int i = 0; i < 10'000'000; ++i)
        text += "0{\n";
    ASSERT_TRUE(sample::WriteFile(Path("container.stb"), sample::MakeFile(text)));
    text = std::string();
    const fs::path group = LimitedControlGroup(std::uint64_t{300} << 20);
    if (group.empty())
        GTEST_SKIP() << "no memory control group can be made here";
    const std::string procs = (group / "cgroup.procs").string();
    const CliRun run = InChild([&](int reportFd) {
        ::dup2(::open("/dev/null", O_WRONLY), 1);
        ::dup2(reportFd, 2);
        // The child joins the group by writing its own pid before exec, so the program starts
        // inside the 300 MiB limit.
        std::ofstream(procs) << ::getpid() << std::flush;
        const char* argv[] = {DOVADUDE_CLI, "csv", nullptr, nullptr};
        const std::string file = Path("container.stb");
        argv[2] = file.c_str();
        ::execv(DOVADUDE_CLI, const_cast<char**>(argv));
    });
    std::error_code error;
    // Removal succeeds only once the group is empty; the child has been reaped by now.
    fs::remove(group, error);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dovadude-cli: " + Path("container.stb") +
                           ": The file is not a valid plot style table. (the table needs more "
                           "memory than allowed)\n");
}

// A batch into a folder removes the hidden temporary files that a killed batch left there a
// while ago, and nothing else.
TEST_F(Cli, ABatchRemovesTemporaryFilesThatAKilledBatchLeft) {
    const fs::path out = dir / "left";
    fs::remove_all(out);
    fs::create_directories(out);
    // Two names of the temporary-file form with 16 hex digits, followed by one of another form and
    // one plain .tmp name.
    const std::string old = ".dovadude-0123456789abcdef.tmp",
                      recent = ".dovadude-fedcba9876543210.tmp";
    for (const std::string& name :
         {old, recent, std::string(".dovadude-notours.tmp"), std::string("x.tmp")})
        std::ofstream(out / name) << "left";
    // Backdated five minutes, so only this name of the form is old enough to remove; recent was
    // just made and must stay.
    fs::last_write_time(out / old, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    // Just as old but not of the form, so it must stay.
    fs::last_write_time(out / ".dovadude-notours.tmp",
                        fs::file_time_type::clock::now() - std::chrono::minutes(5));
    const CliRun run = RunWith({"csv", Path("acad.ctb"), "--out-dir", out.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(out / old));
    EXPECT_TRUE(fs::exists(out / recent));
    EXPECT_TRUE(fs::exists(out / ".dovadude-notours.tmp"));
    EXPECT_TRUE(fs::exists(out / "x.tmp"));
    EXPECT_EQ(ReadAll(out / "acad.csv"), ExpectedCsv("acad.ctb"));
}

// Standard error that nobody reads any more does not end a batch part-way: every output that
// can be written is.
TEST_F(Cli, ABatchOutlivesAClosedStandardError) {
    const fs::path out = dir / "closed-stderr";
    fs::remove_all(out);
    const CliRun run = InChild([&](int reportFd) {
        ::close(reportFd);
        // Standard error becomes a pipe whose read end is closed, so every write to it fails.
        int closed[2];
        if (::pipe(closed) != 0)
            ::_exit(100);
        ::close(closed[0]);
        ::dup2(closed[1], 2);
        ::dup2(::open("/dev/null", O_WRONLY), 1);
        const std::string missing = Path("missing.ctb"), acad = Path("acad.ctb"),
                          named = Path("named.stb"), folder = out.string();
        const char* argv[] = {DOVADUDE_CLI,  "csv",       missing.c_str(), acad.c_str(),
                              named.c_str(), "--out-dir", folder.c_str(),  nullptr};
        ::execv(DOVADUDE_CLI, const_cast<char**>(argv));
    });
    // Status 1 for the missing file, and both good files after it are still written.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadAll(out / "acad.csv"), ExpectedCsv("acad.ctb"));
    EXPECT_EQ(ReadAll(out / "named.csv"), ExpectedCsv("named.stb"));
}

#endif // _WIN32

} // namespace

#ifndef _WIN32
// For example, Numbered(7, ".csv") is "t7.csv".
std::string Numbered(int i, const char* extension) {
    std::string name = "t";
    name += std::to_string(i);
    name += extension;
    return name;
}

// A batch killed at any moment leaves every output as it was or complete, never cut short.
TEST_F(Cli, ABatchKilledPartWayLeavesEachOutputOldOrComplete) {
    const fs::path inputs = dir / "killed-in";
    const fs::path out = dir / "killed-out";
    fs::create_directories(inputs);
    std::vector<std::string> args = {"csv"};
    // 200 copies of the 255-style table, so the batch runs long enough to be killed in the middle.
    for (int i = 0; i < 200; ++i) {
        const fs::path input = inputs / Numbered(i, ".ctb");
        fs::copy_file(Path("acad.ctb"), input, fs::copy_options::overwrite_existing);
        args.push_back(input.string());
    }
    args.insert(args.end(), {"--out-dir", out.string()});
    const std::string complete = ExpectedCsv("acad.ctb");
    const std::string old = "the output of an earlier run\r\n";
    // Four kill times, from early in the batch to late.
    for (const int delayMs : {2, 10, 40, 120}) {
        SCOPED_TRACE(delayMs);
        fs::remove_all(out);
        fs::create_directories(out);
        // Even-numbered outputs start with the old text, and odd-numbered ones are absent.
        for (int i = 0; i < 200; i += 2) // half the outputs exist already
            std::ofstream(out / Numbered(i, ".csv"), std::ios::binary) << old;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(::open("/dev/null", O_WRONLY), 2);
            std::vector<char*> argv = {const_cast<char*>(DOVADUDE_CLI)};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(DOVADUDE_CLI, argv.data());
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        int completeCount = 0;
        for (int i = 0; i < 200; ++i) {
            const fs::path output = out / Numbered(i, ".csv");
            if (!fs::exists(output)) {
                // Only an odd, never-existing output may be absent.
                EXPECT_EQ(i % 2, 1) << output; // an output that existed is never removed
                continue;
            }
            const std::string bytes = ReadAll(output);
            // A present output is either the complete CSV or, for an even one, the untouched old
            // text, and never partial.
            EXPECT_TRUE(bytes == complete || (i % 2 == 0 && bytes == old)) << output;
            completeCount += bytes == complete;
        }
        // A run that got to its end wrote all of them.
        if (WIFEXITED(status)) {
            EXPECT_EQ(completeCount, 200);
        }
    }
}
#endif

namespace {

// A table whose one style is named as an attacker would name it, for every spreadsheet format.
TEST_F(Cli, CsvGuardsFormulasInEveryFormatUnlessAskedForRawText) {
    std::string text = OneStyleText;
    // The 10 bytes replaced are name=\"Caf plus the 0xE9 byte, so the line's newline stays and the
    // style's name becomes a formula.
    text.replace(text.find("name=\"Caf\xe9"), 10, "name=\"=HYPERLINK(\"http://x\")");
    ASSERT_TRUE(sample::WriteFile(Path("formula.ctb"), sample::MakeFile(text)));
    // clang-format off
    const struct {
        std::vector<std::string> options;
        // Default and TSV put an apostrophe before the formula. RFC 4180 also quotes the field and
        // doubles its quotes, and --raw-text drops only the apostrophe. The default format pads
        // the field with spaces before the comma.
        const char* secondLineStarts;
    } cases[] = {
        {{},                                      "'=HYPERLINK(\"http://x\")   ,"},
        {{"--raw-text"},                          "=HYPERLINK(\"http://x\")    ,"},
        {{"--format=rfc4180"},                    "\"'=HYPERLINK(\"\"http://x\"\")\","},
        {{"--format=rfc4180", "--raw-text"},      "\"=HYPERLINK(\"\"http://x\"\")\","},
        {{"--format=tsv"},                        "'=HYPERLINK(\"http://x\")\t"},
        {{"--format=tsv", "--raw-text"},          "=HYPERLINK(\"http://x\")\t"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> args{"csv", Path("formula.ctb")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, 0) << run.err;
        // The line after the titles is the one style's row.
        const std::string second = run.out.substr(run.out.find('\n') + 1);
        EXPECT_EQ(second.substr(0, std::string(c.secondLineStarts).size()), c.secondLineStarts);
    }
}

// A Japanese name (Shift JIS) reads as Japanese with --codepage 932 in every command that reads
// a table, and as the user's own page without it; an unknown page is a usage error naming the
// supported ones, before anything is read.
TEST_F(Cli, EveryReadingCommandTakesACodePage) {
    std::string text = OneStyleText;
    // The same 10 bytes are replaced by four bytes of double-byte text.
    text.replace(text.find("name=\"Caf\xe9"), 10, "name=\"\x93\xfa\x8c\xea");
    ASSERT_TRUE(sample::WriteFile(Path("japanese.ctb"), sample::MakeFile(text)));
    const std::string japanese = "\xe6\x97\xa5\xe8\xaa\x9e"; // 日語 in UTF-8
    const std::string svg = Path("japanese.svg");
    // clang-format off
    const std::vector<std::vector<std::string>> commands = {
        {"csv", "--format=rfc4180", Path("japanese.ctb")},
        {"csv", "--out-dir", Path("japanese-csv"), "--format=tsv", Path("japanese.ctb")},
        {"show", Path("japanese.ctb")},
        {"json", Path("japanese.ctb")},
        {"diff", Path("one.ctb"), Path("japanese.ctb")},
        {"chart", Path("japanese.ctb"), "-o", svg},
    };
    // clang-format on
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front());
        // Where each command puts its text: the SVG for chart, the file in the output folder for
        // the batch, and standard output for the rest.
        const auto written = [&](const CliRun& run) {
            return command.front() == "chart"  ? ReadAll(svg)
                   : command[1] == "--out-dir" ? ReadAll(dir / "japanese-csv" / "japanese.csv")
                                               : run.out;
        };
        std::vector<std::string> args = command;
        // --codepage goes right after the command name, so args[2] is its value in every later
        // run.
        args.insert(args.begin() + 1, {"--codepage", "932"});
        const CliRun chosen = RunWith(args);
        EXPECT_LE(chosen.status, 1) << chosen.err; // diff: 1, the tables differ
        EXPECT_NE(written(chosen).find(japanese), std::string::npos);

        args[2] = "auto";
        const CliRun automatic = RunWith(args);
        EXPECT_LE(automatic.status, 1) << automatic.err;
        // auto reads the same bytes in the user's code page, so the UTF-8 text must not appear.
        EXPECT_EQ(written(automatic).find(japanese), std::string::npos);

        // Unsupported numbers, a named page and the empty string are each a usage error listing
        // the supported pages.
        for (const char* unknown : {"1234", "65001", "-1", "cp932", ""}) {
            args[2] = unknown;
            const CliRun refused = RunWith(args);
            EXPECT_EQ(refused.status, 2) << unknown;
            EXPECT_NE(refused.err.find("874, 932, 936, 949, 950, 1250"), std::string::npos)
                << refused.err;
        }
    }
}

// A batch of standard input alone writes DIR/stdin.csv.
TEST_F(Cli, StandardInputInABatchWritesStdinCsv) {
    const fs::path out = dir / "piped";
    // The table's bytes are fed as standard input, which "-" names; its output is stdin.csv.
    const CliRun run = RunWith({"csv", "-", "--out-dir", out.string()}, ReadAll(Path("acad.ctb")));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadAll(out / "stdin.csv"), ExpectedCsv("acad.ctb"));
}

#ifndef _WIN32
// Two inputs whose outputs are one file through a symbolic link in the output folder: the second
// is refused as for two equal names, whether the file the link names exists yet or not.
TEST_F(Cli, ABatchRefusesASecondOutputThatIsTheFirstThroughALink) {
    fs::create_directories(dir / "other");
    fs::copy_file(Path("named.stb"), dir / "other" / "b.stb", fs::copy_options::overwrite_existing);
    for (const bool firstExists : {false, true}) {
        SCOPED_TRACE(firstExists);
        const fs::path out = dir / "linked";
        fs::remove_all(out);
        fs::create_directories(out);
        // b.csv is a relative link to acad.csv in the same folder, so the two outputs are one
        // file.
        fs::create_symlink("acad.csv", out / "b.csv");
        if (firstExists)
            std::ofstream(out / "acad.csv") << "old";
        const CliRun run = RunWith({"csv", Path("acad.ctb"), (dir / "other" / "b.stb").string(),
                                    "--out-dir", out.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("b.stb: skipped"), std::string::npos) << run.err;
        // acad.csv holds acad's CSV and the link is still a link: b's output was written neither
        // through it nor over it.
        EXPECT_EQ(ReadAll(out / "acad.csv"), ExpectedCsv("acad.ctb"));
        EXPECT_TRUE(fs::is_symlink(out / "b.csv"));
    }
}
#endif

} // namespace
