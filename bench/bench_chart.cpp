/*
 * Benchmarks for charting the 255-style colour-dependent table. The table is loaded once and
 * shared, and each in-memory benchmark builds its A4 layout before timing. It then times getting
 * the pages, writing every page as SVG, writing the whole PDF, or drawing the first page as PNG,
 * each into a sink that discards the bytes. When a CLI path is compiled in, it also times
 * dovadude-cli as a child process for each format.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSamples.h"
#include "ChartCanvas.h"
#include "PlotStyleFile.h"

// The pen chart of the 255-style table: laid out, and drawn by each back-end into memory; and
// dovadude-cli chart as a whole process for each format, beside dovadude-cli csv of the same
// table, which only loads and writes text. The 100,000-style chart is measured by bench/chart-cost.
namespace {

// Loaded on the first call only and then shared by every benchmark here, so no benchmark times the
// load.
const CPlotStyleTable& Table255() {
    static const CPlotStyleTable table = [] {
        CPlotStyleTable loaded;
        plotstyle::LoadPlotStyleFile(bench::ColorDependent().path, loaded);
        return loaded;
    }();
    return table;
}

// The sink handed to every writer: it keeps only the data pointer alive against optimisation and
// returns true so writing goes on to the end.
bool Discard(std::string_view bytes) {
    benchmark::DoNotOptimize(bytes.data());
    return true;
}

void BM_ChartLayout_ColorDependent255(benchmark::State& state) {
    // The layout is made before the loop, so only Page for each page is timed, not the layout's
    // construction.
    const chart::CChartLayout layout(Table255(), "acad.ctb", chart::Paper::A4);
    for (auto _ : state)
        for (std::size_t page = 0; page < layout.PageCount(); ++page)
            benchmark::DoNotOptimize(layout.Page(page));
    // The page count after the run, so the time per page can be derived.
    state.counters["pages"] = static_cast<double>(layout.PageCount());
}

void BM_ChartSvg_ColorDependent255(benchmark::State& state) {
    // Each iteration writes every page as its own SVG.
    const chart::CChartLayout layout(Table255(), "acad.ctb", chart::Paper::A4);
    for (auto _ : state)
        for (std::size_t page = 0; page < layout.PageCount(); ++page)
            chart::WriteSvgPage(layout, page, Discard);
}

#ifdef DOVADUDE_CHART_CAIRO
// PDF and PNG need cairo, so they exist only when it is built in; the PDF is one call for all
// pages.
void BM_ChartPdf_ColorDependent255(benchmark::State& state) {
    const chart::CChartLayout layout(Table255(), "acad.ctb", chart::Paper::A4);
    for (auto _ : state)
        chart::WritePdfChart(layout, Discard);
}

// Only page 0, at 150 dpi, is drawn each iteration.
void BM_ChartPngPage150dpi_ColorDependent255(benchmark::State& state) {
    const chart::CChartLayout layout(Table255(), "acad.ctb", chart::Paper::A4);
    for (auto _ : state)
        chart::WritePngPage(layout, 0, 150, Discard);
}
BENCHMARK(BM_ChartPdf_ColorDependent255)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPngPage150dpi_ColorDependent255)->Unit(benchmark::kMillisecond);
#endif

#ifdef DOVADUDE_CLI_PATH
// One run of dovadude-cli on the 255-style table, as a whole process, output in a temporary folder.
void WholeProcess(benchmark::State& state, const std::string& arguments) {
    // One fixed folder under the temporary directory, made again by each CLI benchmark and removed
    // after it.
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / "dovadude-bench-chart";
    std::filesystem::create_directories(out);
    // Every path is in single quotes, so one with spaces reaches the CLI as one shell word.
    const std::string command = std::string("'") + DOVADUDE_CLI_PATH + "' " + arguments + " '" +
                                bench::ColorDependent().path.string() + "' -o '" +
                                (out / "chart").string() + "'";
    // Each iteration is one whole process; a nonzero exit marks the benchmark as failed.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("dovadude-cli failed");
    std::filesystem::remove_all(out);
}

void BM_CliCsv_ColorDependent255(benchmark::State& state) {
    WholeProcess(state, "csv");
}
void BM_CliChartPdf_ColorDependent255(benchmark::State& state) {
    WholeProcess(state, "chart --format pdf");
}
void BM_CliChartPng_ColorDependent255(benchmark::State& state) {
    WholeProcess(state, "chart --format png");
}
void BM_CliChartSvg_ColorDependent255(benchmark::State& state) {
    WholeProcess(state, "chart --format svg");
}
// Real time, since the child's work is not counted in this process's CPU time.
BENCHMARK(BM_CliCsv_ColorDependent255)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliChartPdf_ColorDependent255)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliChartPng_ColorDependent255)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliChartSvg_ColorDependent255)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

BENCHMARK(BM_ChartLayout_ColorDependent255)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartSvg_ColorDependent255)->Unit(benchmark::kMillisecond);
