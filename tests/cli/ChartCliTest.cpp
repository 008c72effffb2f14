/*
 * Runs the chart command in-process through RunWith and checks its exit status, both streams and
 * the files it leaves in a temporary folder made fresh for each test. Each test starts with a
 * 255-style colour-dependent table, a one-style named table and a three-byte file that cannot
 * load. Files lists that folder so a test can show that nothing else was created. PagesOf loads a
 * table through the library and asks the chart layout for its page count, the number the page-file
 * checks are measured against. Status 2 marks a usage error, 1 a failed load or write and 0
 * success.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ChartCanvas.h"
#include "CliRun.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"

namespace fs = std::filesystem;

namespace {

class ChartCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is cleared before use as well as at teardown, so files from an earlier
        // aborted run cannot pass for output of this test.
        dir = fs::path(::testing::TempDir()) / "dovadude_chart_cli_test";
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(
            sample::WriteFile(Path("acad.ctb"), sample::MakeFile(sample::ColorDependentText(255))));
        ASSERT_TRUE(sample::WriteFile(Path("one.stb"), sample::MakeFile(sample::NamedText(1))));
        // Three bytes with no table header: the file every load-failure case uses.
        ASSERT_TRUE(sample::WriteFile(Path("broken.ctb"), {1, 2, 3}));
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Counts pages at A4. The callers pass no --paper, so the counts match the command only while
    // A4 is what it charts on without one.
    std::size_t PagesOf(const std::string& name) const {
        CPlotStyleTable table;
        EXPECT_EQ(plotstyle::LoadPlotStyleFile(Path(name), table), plotstyle::LoadOutcome::Loaded);
        return chart::CChartLayout(table, name, chart::Paper::A4).PageCount();
    }

    // Sorted, so a test can compare the whole folder with one literal vector whatever order the
    // directory returns.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// In "c.d/x" the only dot is in a folder name, so the file has no extension and is refused like
// .doc or no extension. Resolutions of 5 and 601 and every non-finite value are rejected. A build
// without DOVADUDE_CHART_CAIRO also refuses PDF and PNG as usage.
TEST_F(ChartCli, UsageErrorsComeBeforeAnythingIsRead) {
    const std::string table = Path("missing.ctb"); // never read: the usage is wrong first
    // clang-format off
    const struct { std::vector<std::string> args; const char* errHas; } cases[] = {
        {{"chart", table, "-o", Path("c.doc")},              ".pdf, .png or .svg"},
        {{"chart", table, "-o", Path("c")},                  ".pdf, .png or .svg"},
        {{"chart", table, "-o", Path("c.d/x")},              ".pdf, .png or .svg"},
        {{"chart", table, "-o", ""},                         "must not be empty"},
        {{"chart", table, "-o", "", "--format", "png"},      "must not be empty"},
        {{"chart", "-"},                                     "needs -o OUT"},
        {{"chart", table, "-o", Path("c.svg"), "--format", "gif"}, "gif"},
        {{"chart", table, "-o", Path("c.svg"), "--paper", "b5"},   "b5"},
        {{"chart", table, "-o", Path("c.svg"), "--dpi", "5"},      "5"},
        {{"chart", table, "-o", Path("c.svg"), "--dpi", "601"},    "601"},
        {{"chart", table, "-o", Path("c.svg"), "--dpi", "nan"},    "--dpi"},
        {{"chart", table, "-o", Path("c.svg"), "--dpi", "-nan"},   "--dpi"},
        {{"chart", table, "-o", Path("c.svg"), "--dpi", "inf"},    "--dpi"},
        {{"chart", table, "-o", Path("c.svg"), "--dpi", "-inf"},   "--dpi"},
        {{"chart", table, "--where", "lineweight<thin"},           "--where"},
#ifndef DOVADUDE_CHART_CAIRO
        {{"chart", table, "-o", Path("c.pdf")},              "this build writes charts as SVG only"},
        {{"chart", table, "-o", Path("c.svg"), "--format", "png"}, "this build writes charts as SVG only"},
#endif
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliRun run = RunWith(c.args);
        // Every case must fail as usage with nothing on standard output. The absence of "Could not
        // open" shows the missing table was never opened, so usage is checked before reading.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Could not open"), std::string::npos) << run.err;
    }
    // Only the three fixture files remain: no output, not even a partial one, was created.
    EXPECT_EQ(Files(), (std::vector<std::string>{"acad.ctb", "broken.ctb", "one.stb"}));
}

TEST_F(ChartCli, AFailedLoadIsReportedAndLeavesTheTargetAlone) {
    // An existing target with known bytes; after each failed load it must still read "old".
    std::ofstream(Path("old.svg")) << "old";
    for (const char* input : {"missing.ctb", "broken.ctb"}) {
        const CliRun run = RunWith({"chart", Path(input), "-o", Path("old.svg")});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(input), std::string::npos) << run.err;
        EXPECT_EQ(ReadAll(Path("old.svg")), "old");
    }
    // A good table aimed at a folder that does not exist fails as a write (1), not as usage (2).
    const CliRun run = RunWith({"chart", Path("acad.ctb"), "-o", Path("no/such/folder/c.svg")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    // --format svg lets the .stb name get past the extension check, so the refusal comes from the
    // target being the input. The file keeps the size MakeFile gave it.
    const CliRun onInput =
        RunWith({"chart", Path("one.stb"), "-o", Path("one.stb"), "--format", "svg"});
    EXPECT_EQ(onInput.status, 1);
    EXPECT_NE(onInput.err.find("not written: it is the input file"), std::string::npos)
        << onInput.err;
    EXPECT_EQ(ReadAll(Path("one.stb")).size(), sample::MakeFile(sample::NamedText(1)).size());
}

// Pages as files of their own: NAME-1 ... NAME-N, or NAME itself for a single page.
TEST_F(ChartCli, SvgAndPngWriteOneFilePerPage) {
    // The 255-style table must need several pages, or the numbered-name checks below would prove
    // nothing.
    const std::size_t pages = PagesOf("acad.ctb");
    ASSERT_GT(pages, 1u);
    std::vector<std::string> formats = {"svg"};
    // PNG is checked only where the build has it.
    if (chart::ChartFormatBuiltIn(chart::ChartFormat::Png))
        formats.push_back("png");
    for (const std::string& format : formats) {
        SCOPED_TRACE(format);
        // At 30 dpi the pages are still expected to number exactly as PagesOf counted them at A4.
        ASSERT_EQ(RunWith({"chart", Path("acad.ctb"), "-o", Path("acad." + format), "--dpi", "30"})
                      .status,
                  0);
        ASSERT_EQ(RunWith({"chart", Path("one.stb"), "-o", Path("ONE." + format)}).status, 0);
        // With several pages the bare name is never written. For pages = 3 the files are acad-1 to
        // acad-3, and acad-4 must not exist.
        EXPECT_FALSE(fs::exists(Path("acad." + format)));
        for (std::size_t page = 1; page <= pages; ++page) {
            const std::string bytes = ReadAll(Path("acad-" + std::to_string(page) + "." + format));
            // SVG must begin with the start of the XML declaration and PNG with its signature
            // bytes.
            EXPECT_EQ(bytes.substr(0, 4), format == "svg" ? "<?xm" : "\x89PNG") << page;
        }
        EXPECT_FALSE(fs::exists(Path("acad-" + std::to_string(pages + 1) + "." + format)));
        // A one-page chart takes the name as given, with no -1 suffix.
        EXPECT_TRUE(fs::exists(Path("ONE." + format)));
        EXPECT_FALSE(fs::exists(Path("ONE-1." + format)));
    }
}

TEST_F(ChartCli, PdfIsOneFileWhateverItsName) {
    if (!chart::ChartFormatBuiltIn(chart::ChartFormat::Pdf))
        GTEST_SKIP() << "this build writes SVG only";
    const CliRun run =
        RunWith({"chart", Path("acad.ctb"), "-o", Path("C.PDF"), "--paper", "Letter"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Success prints nothing on either stream.
    EXPECT_EQ(run.out + run.err, "");
    // --format PDF overrides the .out extension, and --paper accepts letter in either case. The
    // two files must then match byte for byte.
    EXPECT_EQ(RunWith({"chart", Path("acad.ctb"), "-o", Path("chart.out"), "--format", "PDF",
                       "--paper", "letter"})
                  .status,
              0);
    const std::string pdf = ReadAll(Path("C.PDF"));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(ReadAll(Path("chart.out")), pdf);
}

// Pages of a chart of several go to files of their own, which a device or a pipe cannot name.
TEST_F(ChartCli, SeveralPagesGoOnlyToRegularFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/null and no symbolic links for an unprivileged user here";
#endif
    fs::create_directory(Path("folder"));
    // A symbolic link to a device counts as the device, not as a regular file.
    fs::create_symlink("/dev/null", Path("null.svg"));
    for (const std::string& target : {std::string("/dev/null"), Path("null.svg"), Path("folder")}) {
        SCOPED_TRACE(target);
        const CliRun run = RunWith({"chart", Path("acad.ctb"), "-o", target, "--format", "svg"});
        // Refused as usage before any page is written.
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("name a regular file"), std::string::npos) << run.err;
    }
    // Only what the test made is there: no numbered page file reached the folder.
    EXPECT_EQ(Files(), (std::vector<std::string>{"acad.ctb", "broken.ctb", "folder", "null.svg",
                                                 "one.stb"}));
    // One page is one file, and may go to a device.
    EXPECT_EQ(RunWith({"chart", Path("one.stb"), "-o", "/dev/null", "--format", "svg"}).status, 0);
}

// A chart shorter than the one it replaces leaves the older pages, and says so.
TEST_F(ChartCli, PagesLeftFromALongerChartAreNamedNotRemoved) {
    // Counts pages for 255 styles, then rewrites the table with 40 styles, so the same output name
    // gets fewer pages.
    const std::size_t pages = PagesOf("acad.ctb");
    ASSERT_EQ(RunWith({"chart", Path("acad.ctb"), "-o", Path("c.svg")}).status, 0);
    ASSERT_TRUE(
        sample::WriteFile(Path("acad.ctb"), sample::MakeFile(sample::ColorDependentText(40))));
    const std::size_t fewer = PagesOf("acad.ctb");
    ASSERT_GT(fewer, 1u);
    ASSERT_LT(fewer, pages);
    const CliRun shorter = RunWith({"chart", Path("acad.ctb"), "-o", Path("c.svg")});
    EXPECT_EQ(shorter.status, 0);
    // Exactly one line, naming only the first leftover page c-(fewer+1).svg even when more remain.
    // For example, fewer = 2 names c-3.svg.
    EXPECT_EQ(shorter.err, "dovadude-cli: " + Path("c-" + std::to_string(fewer + 1) + ".svg") +
                               ": left from an earlier chart and not removed (this chart has " +
                               std::to_string(fewer) + " pages)\n");
    // The leftover pages stay on disk; the command only reports them.
    EXPECT_TRUE(fs::exists(Path("c-" + std::to_string(pages) + ".svg")));
    // A one-page chart writes c.svg itself, so c-1.svg from the earlier chart is now a leftover
    // too.
    const CliRun one = RunWith({"chart", Path("one.stb"), "-o", Path("c.svg")});
    EXPECT_EQ(one.status, 0);
    EXPECT_NE(one.err.find(Path("c-1.svg") + ": left from an earlier chart"), std::string::npos)
        << one.err;
}

// Without -o the chart is the table's name as a PDF in the current folder, never the input.
TEST_F(ChartCli, WithoutOutputTheChartIsNamedAfterTheTable) {
    const fs::path before = fs::current_path();
    // Output names without -o resolve in the current folder. The test moves into its own folder
    // and moves back before checking.
    fs::current_path(dir);
    const CliRun run = RunWith({"chart", Path("one.stb"), "--format", "svg"});
    ASSERT_TRUE(sample::WriteFile(Path("sub.pdf"), sample::MakeFile(sample::NamedText(1))));
    // sub.pdf is a table by content; its default output name in PDF is the file itself.
    const CliRun onInput = RunWith({"chart", "sub.pdf"});
    fs::current_path(before);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Wrote one.svg\n");
    EXPECT_EQ(ReadAll(Path("one.svg")).substr(0, 5), "<?xml");
    if (chart::ChartFormatBuiltIn(chart::ChartFormat::Pdf)) {
        EXPECT_EQ(onInput.status, 1);
        EXPECT_NE(onInput.err.find("not written: it is the input file"), std::string::npos)
            << onInput.err;
    } else {
        // A build without PDF refuses the default format before it looks at the name.
        EXPECT_EQ(onInput.status, 2);
    }
    // The input keeps its size in either build.
    EXPECT_EQ(ReadAll(Path("sub.pdf")).size(), sample::MakeFile(sample::NamedText(1)).size());
}

// --style and --where choose the styles as show and the viewer's filter do; a style asked for that
// is not there is said, and the others are charted.
TEST_F(ChartCli, StylesAndFilterChooseTheRows) {
    // clang-format off
    const struct { std::vector<std::string> choice; int status; const char* summary;
                   // summary is the count text the SVG must hold, names must appear in that order
                   // and err is the whole standard error. Style 300 matches no name and no colour,
                   // so that run ends with 1 yet still charts Color_2.
                   std::vector<std::string> names; std::string err; } cases[] = {
        {{"--style", "7", "--style", "Color_3"}, 0, "2 of 255 plot styles", {"Color_7", "Color_3"}, ""},
        {{"--where", "name=color_12"},           0, "1 of 255 plot styles", {"Color_12"}, ""},
        {{"--style", "300", "--style", "2"},     1, "1 of 255 plot styles", {"Color_2"},
         "dovadude-cli: " + Path("acad.ctb") +
             ": no plot style named \"300\" and no colour of that number\n"},
        {{"--where", "name=nothing"},            0, "0 of 255 plot styles", {}, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.choice));
        // Every case writes to the same c.svg, overwriting the one before.
        std::vector<std::string> args = {"chart", Path("acad.ctb"), "-o", Path("c.svg")};
        args.insert(args.end(), c.choice.begin(), c.choice.end());
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        const std::string svg = ReadAll(Path("c.svg"));
        EXPECT_NE(svg.find(c.summary), std::string::npos) << svg.substr(0, 600);
        std::size_t at = 0;
        // Each search starts at the previous match, so names must appear in the listed order.
        // Color_7 before Color_3 shows that the order follows --style, not the table.
        for (const std::string& name : c.names) {
            at = svg.find(">" + name + "</text>", at);
            EXPECT_NE(at, std::string::npos) << name;
        }
        // The closing tag in the pattern keeps names such as Color_12 from matching Color_1, which
        // no case chooses.
        EXPECT_EQ(svg.find(">Color_1</text>"), std::string::npos);
    }
}

// Tiles put 255 styles on one page; grouping joins the alike ones into one row (or tile) each.
TEST_F(ChartCli, TilesAndGroupingShortenAStockTable) {
    // 255 styles built to fall into the two alike groups that the summaries below expect.
    ASSERT_TRUE(sample::WriteFile(Path("stock.ctb"),
                                  sample::MakeFile(sample::AlikeColorDependentText(255, true))));
    // clang-format off
    const struct { std::string table; std::vector<std::string> choice; const char* summary;
                   // Tile text is matched by its start only. The dashes are U+2013, as the chart
                   // writes ranges.
                   std::vector<std::string> names; } cases[] = {
        {"acad.ctb",  {"--layout", "tiles"},            "255 plot styles,",         {"Color_1", "Color_255"}},
        {"stock.ctb", {"--layout", "TILES", "--group"}, "255 plot styles in 2 tiles", {"Colours 1\u20137", "Colours 8"}},
        {"stock.ctb", {"--group"},                      "255 plot styles in 2 rows",  {"Colours 1\u20137, 10\u2013249",
                                                                                       "Colours 8, 9, 250\u2013255"}},
        {"stock.ctb", {"--group", "--style", "9", "--style", "1"}, "2 of 255 plot styles in 2 rows", {"Color_9", "Color_1"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.choice));
        std::vector<std::string> args = {"chart", Path(c.table), "-o", Path("c.svg")};
        args.insert(args.end(), c.choice.begin(), c.choice.end());
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, 0) << run.err;
        // The absence of c-1.svg means the chart took a single page; "TILES" in capitals is
        // accepted.
        EXPECT_FALSE(fs::exists(Path("c-1.svg"))); // one page
        const std::string svg = ReadAll(Path("c.svg"));
        EXPECT_NE(svg.find(c.summary), std::string::npos) << svg.substr(0, 600);
        std::size_t at = 0;
        for (const std::string& name : c.names) {
            at = svg.find(">" + name, at);
            EXPECT_NE(at, std::string::npos) << name;
        }
    }
    // grid is no layout the command knows, so it is a usage error.
    EXPECT_EQ(RunWith({"chart", Path("acad.ctb"), "-o", Path("c.svg"), "--layout", "grid"}).status,
              2);
}

} // namespace
