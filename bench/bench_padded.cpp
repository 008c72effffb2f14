// A file that opens one long line and then carries many 64 KiB pieces of empty stored blocks,
// against the same text without them: the load must stay linear in the file however inflation
// cuts the stream, so the pair differs by the time zlib takes to skip the padding and no more.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "PlotStyleFile.h"
#include "SampleTables.h"

namespace {

void LoadPadded(benchmark::State& state, bool padded) {
    const auto megabytes = static_cast<std::size_t>(state.range(0));
    const std::size_t nameLength = megabytes << 20;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("dovadude-bench-padded-" + std::to_string(megabytes) + (padded ? "-p" : "-u") + ".ctb");
    const auto bytes = sample::MakePaddedFile(nameLength, padded ? nameLength : 0);
    sample::WriteFile(path.string(), bytes);
    for (auto _ : state) {
        CPlotStyleTable table;
        const auto outcome = plotstyle::LoadPlotStyleFile(path, table);
        benchmark::DoNotOptimize(outcome);
        if (outcome != plotstyle::LoadOutcome::Loaded)
            state.SkipWithError("the file did not load");
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    std::filesystem::remove(path);
}

void BM_Load_LongLinePadded(benchmark::State& state) {
    LoadPadded(state, true);
}
void BM_Load_LongLineUnpadded(benchmark::State& state) {
    LoadPadded(state, false);
}

} // namespace

// The name's length in MiB; the padded file carries as many bytes of padding as the name has.
BENCHMARK(BM_Load_LongLinePadded)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_LongLineUnpadded)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
