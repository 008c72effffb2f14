#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ChartCanvas.h"
#include "Cli.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun RunChart(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ChartCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / "dovadude_chart_cli_test";
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(
            sample::WriteFile(Path("acad.ctb"), sample::MakeFile(sample::ColorDependentText(255))));
        ASSERT_TRUE(sample::WriteFile(Path("one.stb"), sample::MakeFile(sample::NamedText(1))));
        ASSERT_TRUE(sample::WriteFile(Path("broken.ctb"), {1, 2, 3}));
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    std::size_t PagesOf(const std::string& name) const {
        CPlotStyleTable table;
        EXPECT_EQ(plotstyle::LoadPlotStyleFile(Path(name), table), plotstyle::LoadOutcome::Loaded);
        return chart::CChartLayout(table, name, chart::Paper::A4).PageCount();
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

TEST_F(ChartCli, UsageErrorsComeBeforeAnythingIsRead) {
    const std::string table = Path("missing.ctb"); // never read: the usage is wrong first
    // clang-format off
    const struct { std::vector<std::string> args; const char* errHas; } cases[] = {
        {{"chart", table},                                   "--output is required"},
        {{"chart", table, "-o", Path("c.doc")},              ".pdf, .png or .svg"},
        {{"chart", table, "-o", Path("c")},                  ".pdf, .png or .svg"},
        {{"chart", table, "-o", Path("c.d/x")},              ".pdf, .png or .svg"},
        {{"chart", table, "-o", ""},                         ".pdf, .png or .svg"},
        {{"chart", table, "-o", Path("c.svg"), "--format", "gif"}, "gif"},
        {{"chart", table, "-o", Path("c.svg"), "--paper", "b5"},   "b5"},
        {{"chart", table, "-o", Path("c.svg"), "--dpi", "5"},      "5"},
        {{"chart", table, "-o", Path("c.svg"), "--dpi", "601"},    "601"},
#ifndef DOVADUDE_CHART_CAIRO
        {{"chart", table, "-o", Path("c.pdf")},              "this build writes charts as SVG only"},
        {{"chart", table, "-o", Path("c.svg"), "--format", "png"}, "this build writes charts as SVG only"},
#endif
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliRun run = RunChart(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Could not open"), std::string::npos) << run.err;
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"acad.ctb", "broken.ctb", "one.stb"}));
}

TEST_F(ChartCli, AFailedLoadIsReportedAndLeavesTheTargetAlone) {
    std::ofstream(Path("old.svg")) << "old";
    for (const char* input : {"missing.ctb", "broken.ctb"}) {
        const CliRun run = RunChart({"chart", Path(input), "-o", Path("old.svg")});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(input), std::string::npos) << run.err;
        EXPECT_EQ(ReadAll(Path("old.svg")), "old");
    }
    const CliRun run = RunChart({"chart", Path("acad.ctb"), "-o", Path("no/such/folder/c.svg")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    const CliRun onInput =
        RunChart({"chart", Path("one.stb"), "-o", Path("one.stb"), "--format", "svg"});
    EXPECT_EQ(onInput.status, 1);
    EXPECT_NE(onInput.err.find("not written: it is the input file"), std::string::npos)
        << onInput.err;
    EXPECT_EQ(ReadAll(Path("one.stb")).size(), sample::MakeFile(sample::NamedText(1)).size());
}

// Pages as files of their own: NAME-1 ... NAME-N, or NAME itself for a single page.
TEST_F(ChartCli, SvgAndPngWriteOneFilePerPage) {
    const std::size_t pages = PagesOf("acad.ctb");
    ASSERT_GT(pages, 1u);
    std::vector<std::string> formats = {"svg"};
    if (chart::ChartFormatBuiltIn(chart::ChartFormat::Png))
        formats.push_back("png");
    for (const std::string& format : formats) {
        SCOPED_TRACE(format);
        ASSERT_EQ(RunChart({"chart", Path("acad.ctb"), "-o", Path("acad." + format), "--dpi", "30"})
                      .status,
                  0);
        ASSERT_EQ(RunChart({"chart", Path("one.stb"), "-o", Path("ONE." + format)}).status, 0);
        EXPECT_FALSE(fs::exists(Path("acad." + format)));
        for (std::size_t page = 1; page <= pages; ++page) {
            const std::string bytes = ReadAll(Path("acad-" + std::to_string(page) + "." + format));
            EXPECT_EQ(bytes.substr(0, 4), format == "svg" ? "<?xm" : "\x89PNG") << page;
        }
        EXPECT_FALSE(fs::exists(Path("acad-" + std::to_string(pages + 1) + "." + format)));
        EXPECT_TRUE(fs::exists(Path("ONE." + format)));
        EXPECT_FALSE(fs::exists(Path("ONE-1." + format)));
    }
}

TEST_F(ChartCli, PdfIsOneFileWhateverItsName) {
    if (!chart::ChartFormatBuiltIn(chart::ChartFormat::Pdf))
        GTEST_SKIP() << "this build writes SVG only";
    const CliRun run =
        RunChart({"chart", Path("acad.ctb"), "-o", Path("C.PDF"), "--paper", "Letter"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(RunChart({"chart", Path("acad.ctb"), "-o", Path("chart.out"), "--format", "PDF",
                        "--paper", "letter"})
                  .status,
              0);
    const std::string pdf = ReadAll(Path("C.PDF"));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(ReadAll(Path("chart.out")), pdf);
}

} // namespace
