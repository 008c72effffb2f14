/*
 * Benchmarks for re-filtering and re-sorting the row indices of the 100,000-style named table. The
 * table is loaded once from its bytes in memory and shared. Filters are parsed before timing, so
 * only the matching is measured. Each sort starts from file order. Every benchmark is registered
 * at static initialisation from two small tables of names and arguments.
 */
#include <benchmark/benchmark.h>

#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSamples.h"
#include "PlotStyleFile.h"
#include "StyleFilter.h"

// A keystroke's refilter and a click on a column title, over the 100,000-style table: what the
// list must redo before it can draw again.
namespace {

// Loaded from bytes in memory, not from the file, and only on the first call. A load that fails
// throws, so no benchmark times an empty table.
const CPlotStyleTable& NamedTable() {
    static const CPlotStyleTable table = [] {
        CPlotStyleTable loaded;
        if (plotstyle::LoadPlotStyleBytes(bench::Named().bytes, loaded) !=
            plotstyle::LoadOutcome::Loaded)
            throw std::runtime_error("sample table did not load");
        return loaded;
    }();
    return table;
}

void Filter(benchmark::State& state, const char16_t* expression) {
    const CPlotStyleTable& table = NamedTable();
    // Parsed once outside the loop; an expression that does not parse throws rather than timing an
    // error path.
    const CStyleFilter filter(expression);
    if (!filter.Error().empty())
        throw std::runtime_error("benchmark filter does not read");
    std::size_t matched = 0;
    for (auto _ : state) {
        // The indices of the matching rows; the last count is kept for the counter.
        const std::vector<std::size_t> rows = FilterStyleRows(filter, table);
        matched = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["matched"] = static_cast<double>(matched);
    state.counters["styles"] = static_cast<double>(table.m_arrStyles.GetSize());
}

void Sort(benchmark::State& state, std::size_t column, bool descending) {
    const CPlotStyleTable& table = NamedTable();
    // Row indices 0 to n-1, the order of the file.
    std::vector<std::size_t> fileOrder(table.m_arrStyles.GetSize());
    std::iota(fileOrder.begin(), fileOrder.end(), std::size_t{0});
    for (auto _ : state) {
        // Copied inside the timed loop, so each sort starts unsorted rather than from the previous
        // result; the copy is part of the time.
        std::vector<std::size_t> rows = fileOrder;
        SortStyleRows(rows, table, column, descending);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["styles"] = static_cast<double>(table.m_arrStyles.GetSize());
}

// Runs during static initialisation, before the benchmark main. It registers, for example,
// BM_Filter_NoMatch_Named100000 with its expression captured by pointer; the expressions are
// string literals, so they outlive the lambdas.
const bool registered = [] {
    const struct {
        const char* name;
        const char16_t* expression;
    } filters[] = {
        {"Word", u"style 12"},                      // a substring of some cell of each row
        {"NoMatch", u"zzzz"},                       // every cell of every row is searched
        {"Lineweight", u"lineweight=0.35"},         // one numeric column
        {"ThreeTerms", u"pen set lineweight>=0.5"}, // words and a comparison
    };
    for (const auto& filter : filters)
        benchmark::RegisterBenchmark(
            (std::string("BM_Filter_") + filter.name + "_Named100000").c_str(),
            [expression = filter.expression](benchmark::State& state) {
                Filter(state, expression);
            })
            ->Unit(benchmark::kMillisecond);
    const struct {
        const char* name;
        std::size_t column;
        bool descending;
    } sorts[] = {
        {"Name", 0, false},  {"NameDescending", 0, true}, {"Description", 1, false},
        {"Color", 2, false}, {"Lineweight", 10, false},   {"Screening", 7, true},
    };
    // Names become BM_Sort_<name>_Named100000, each capturing its column and direction by value.
    for (const auto& sort : sorts)
        benchmark::RegisterBenchmark(
            (std::string("BM_Sort_") + sort.name + "_Named100000").c_str(),
            [column = sort.column, descending = sort.descending](benchmark::State& state) {
                Sort(state, column, descending);
            })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
