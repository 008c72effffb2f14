#include <benchmark/benchmark.h>

#include "BenchSamples.h"
#include "ChangeGroups.h"
#include "PlotStyleFile.h"
#include "TableDiff.h"

namespace {

const CPlotStyleTable& Loaded() {
    static const CPlotStyleTable table = [] {
        CPlotStyleTable loaded;
        plotstyle::LoadPlotStyleFile(bench::Named().path, loaded);
        return loaded;
    }();
    return table;
}

// The next release of a large office standard: one style in a hundred retuned, one in a thousand
// renamed (so removed and added), and `every` styles recoloured.
CPlotStyleTable NextRelease(std::size_t recolourEvery) {
    const CPlotStyleTable& base = Loaded();
    CPlotStyleTable next;
    next.m_bAciTableAvailable = base.m_bAciTableAvailable;
    next.m_nLineweightDisplayUnits = base.m_nLineweightDisplayUnits;
    for (double value : base.m_arrCustomLineweights)
        next.m_arrCustomLineweights.Add(value);
    std::size_t i = 0;
    for (const CColorStyle& style : base.m_arrStyles) {
        CColorStyle& copy = next.m_arrStyles.Add();
        copy = style;
        if (i % 100 == 7)
            copy.m_nScreen -= 10;
        if (i % 1000 == 9)
            copy.m_strName = std::u16string(copy.m_strName) + u" (new)";
        if (i % recolourEvery == 0)
            copy.m_nColor ^= 0x00FF00;
        ++i;
    }
    return next;
}

// The per-style comparison, or the same with its differences grouped (what the reports show
// first); the grouping is meant to cost at most as much again.
void Compare(benchmark::State& state, std::size_t recolourEvery, bool colorDependent,
             bool grouped = false) {
    CPlotStyleTable first = Loaded();
    CPlotStyleTable second = NextRelease(recolourEvery);
    first.m_bAciTableAvailable = second.m_bAciTableAvailable = colorDependent ? 1 : 0;
    std::size_t differences = 0;
    for (auto _ : state) {
        if (grouped) {
            const compare::CGroupedDiff diff = compare::GroupTableDiff(first, second);
            differences = diff.m_styles.size();
        } else {
            const compare::CTableDiff diff = compare::CompareTables(first, second);
            differences = diff.m_styles.size();
        }
        benchmark::DoNotOptimize(differences);
    }
    state.counters["styles"] = static_cast<double>(first.m_arrStyles.GetSize());
    state.counters["differences"] = static_cast<double>(differences);
}

// Compare with BM_Load_Named100000 twice: what it costs to have both tables in the first place.
void BM_Compare_Named100000_ByName(benchmark::State& state) {
    Compare(state, 50, false);
}
void BM_Compare_Named100000_ByPosition(benchmark::State& state) {
    Compare(state, 50, true);
}
void BM_Compare_Named100000_EveryStyleRecoloured(benchmark::State& state) {
    Compare(state, 1, false);
}

void BM_Compare_Named100000_ByName_Grouped(benchmark::State& state) {
    Compare(state, 50, false, true);
}
void BM_Compare_Named100000_ByPosition_Grouped(benchmark::State& state) {
    Compare(state, 50, true, true);
}
void BM_Compare_Named100000_EveryStyleRecoloured_Grouped(benchmark::State& state) {
    Compare(state, 1, false, true);
}

} // namespace

BENCHMARK(BM_Compare_Named100000_ByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_Named100000_ByPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_Named100000_EveryStyleRecoloured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_Named100000_ByName_Grouped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_Named100000_ByPosition_Grouped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_Named100000_EveryStyleRecoloured_Grouped)->Unit(benchmark::kMillisecond);
