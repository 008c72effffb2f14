/*
 * Measures turning a loaded table into text: the cells of every row, CSV written a line at a time,
 * the whole CSV in one buffer, and the CLI's CSV writer into a counting sink. Each sample is
 * loaded from its bytes before timing, and CountStyles adds styles and rows per second. The four
 * kinds are registered for both samples at static initialisation.
 */
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSamples.h"
#include "CsvContent.h"
#include "PlotStyleFile.h"
#include "StyleColumns.h"
#include "TableExport.h"

namespace {

// Loads from the in-memory bytes and throws on any outcome but Loaded, so no benchmark runs on a
// partial table.
CPlotStyleTable LoadSample(const bench::SampleFile& file) {
    CPlotStyleTable table;
    if (plotstyle::LoadPlotStyleBytes(file.bytes, table) != plotstyle::LoadOutcome::Loaded)
        throw std::runtime_error("sample table did not load");
    return table;
}

std::vector<std::vector<std::u16string>> AllRows(const CPlotStyleTable& table) {
    std::vector<std::vector<std::u16string>> rows;
    // One row per style, reserved so the vector is not regrown.
    rows.reserve(table.m_arrStyles.GetSize());
    for (const CColorStyle& style : table.m_arrStyles)
        rows.push_back(FormatStyleRow(style, table));
    return rows;
}

void CountStyles(benchmark::State& state, const CPlotStyleTable& table) {
    state.counters["styles"] = static_cast<double>(table.m_arrStyles.GetSize());
    // Items are styles, so throughput reads as rows per second: 1,000 iterations over 255 styles
    // counts 255,000 items.
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(table.m_arrStyles.GetSize()));
}

// Every cell text of every row: what filling the list costs after a load.
void Rows(benchmark::State& state, const bench::SampleFile& file) {
    // The load is outside the timed loop.
    const CPlotStyleTable table = LoadSample(file);
    for (auto _ : state) {
        const auto rows = AllRows(table);
        benchmark::DoNotOptimize(rows.data());
    }
    CountStyles(state, table);
}

// Every cell text and the CSV line of every row, one line at a time as an export writes them.
void RowsCsvLines(benchmark::State& state, const bench::SampleFile& file) {
    const CPlotStyleTable table = LoadSample(file);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Reset each iteration, starting with the title line and its line end; each row then adds
        // its line and a line end.
        bytes = content::CsvLine(StyleColumnTitles()).size() + content::CsvLineEnd.size();
        for (const CColorStyle& style : table.m_arrStyles) {
            const std::string line = content::CsvLine(FormatStyleRow(style, table));
            benchmark::DoNotOptimize(line.data());
            bytes += line.size() + content::CsvLineEnd.size();
        }
    }
    CountStyles(state, table);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// Every cell text, then the whole CSV file in one buffer.
void RowsCsvFile(benchmark::State& state, const bench::SampleFile& file) {
    const CPlotStyleTable table = LoadSample(file);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // All rows are formatted first, so the timing covers both the cells and the joined file.
        const std::string csv = content::CsvFile(StyleColumnTitles(), AllRows(table));
        benchmark::DoNotOptimize(csv.data());
        bytes = csv.size();
    }
    CountStyles(state, table);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The CSV as dovadude-cli writes it, into a sink that only counts the bytes.
void TableCsv(benchmark::State& state, const bench::SampleFile& file) {
    const CPlotStyleTable table = LoadSample(file);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        // The sink counts each piece and returns true, so the writer runs to the end.
        content::WriteTableCsv(table, [&bytes](std::string_view piece) {
            benchmark::DoNotOptimize(piece.data());
            bytes += piece.size();
            return true;
        });
    }
    CountStyles(state, table);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// BM_<kind>_<table> for every pair; the sample text is made only when its benchmark runs.
const bool registered = [] {
    const struct {
        const char* name;
        const bench::SampleFile& (*make)();
        benchmark::TimeUnit unit;
    } tables[] = {
        {"ColorDependent255", bench::ColorDependent, benchmark::kMicrosecond},
        {"Named100000", bench::Named, benchmark::kMillisecond},
    };
    const struct {
        const char* name;
        void (*run)(benchmark::State&, const bench::SampleFile&);
    } kinds[] = {{"Rows", Rows},
                 {"RowsCsvLines", RowsCsvLines},
                 {"RowsCsvFile", RowsCsvFile},
                 {"TableCsv", TableCsv}};
    for (const auto& table : tables)
        for (const auto& kind : kinds)
            benchmark::RegisterBenchmark(
                (std::string("BM_") + kind.name + "_" + table.name).c_str(),
                [run = kind.run, make = table.make](benchmark::State& state) {
                    run(state, make());
                })
                ->Unit(table.unit);
    return true;
}();

} // namespace
