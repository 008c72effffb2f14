#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CsvContent.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"
#include "StyleColumns.h"

namespace {

CPlotStyleTable LoadText(const std::string& text) {
    const std::vector<unsigned char> file = sample::MakeFile(text);
    CPlotStyleTable table;
    if (plotstyle::LoadPlotStyleBytes(file, table) != plotstyle::LoadOutcome::Loaded)
        throw std::runtime_error("sample table did not load");
    return table;
}

// Every cell text of the table, then the CSV file made of them: what Output costs after a load.
void RowsAndCsv(benchmark::State& state, const std::string& text) {
    const CPlotStyleTable table = LoadText(text);
    for (auto _ : state) {
        std::vector<std::vector<std::u16string>> rows;
        rows.reserve(table.m_arrStyles.GetSize());
        for (const CColorStyle& style : table.m_arrStyles)
            rows.push_back(FormatStyleRow(style, table));
        const std::string csv = content::CsvFile(StyleColumnTitles(), rows);
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(table.m_arrStyles.GetSize()));
}

void BM_RowsCsv_ColorDependent255(benchmark::State& state) {
    RowsAndCsv(state, sample::ColorDependentText(255));
}
BENCHMARK(BM_RowsCsv_ColorDependent255);

void BM_RowsCsv_Named100000(benchmark::State& state) {
    RowsAndCsv(state, sample::NamedText(100000));
}
BENCHMARK(BM_RowsCsv_Named100000)->Unit(benchmark::kMillisecond);

} // namespace
