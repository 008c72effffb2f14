/*
 * Times the three stages of opening a sample table: inflating its body alone, a full load from the
 * file on disk, and parsing the already-inflated text. Each is run for the 255-style and the
 * 100,000-style samples. All report throughput in bytes of inflated text, so the stages can be
 * compared.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <zlib.h>

#include "BenchSamples.h"
#include "PlotStyleFile.h"

namespace {

using bench::SampleFile;

void Inflate(benchmark::State& state, const SampleFile& file) {
    // One byte beyond the text's size, reused by every iteration.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[file.text.size() + 1]);
    for (auto _ : state) {
        // Reset each time, because uncompress overwrites it with the length it produced.
        uLongf produced = static_cast<uLongf>(file.text.size());
        // The first 60 bytes of the file are skipped, and the rest is inflated as one zlib stream.
        uncompress(buffer.get(), &produced, file.bytes.data() + 60,
                   static_cast<uLong>(file.bytes.size() - 60));
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}

void Load(benchmark::State& state, const SampleFile& file) {
    CPlotStyleTable table;
    // The same table is reused for every load; the styles counter reports the last one.
    for (auto _ : state) {
        const auto outcome = plotstyle::LoadPlotStyleFile(file.path, table);
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["styles"] = static_cast<double>(table.m_arrStyles.GetSize());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}

void Parse(benchmark::State& state, const SampleFile& file) {
    CPlotStyleTable table;
    // Only the parse is timed, with no file reading and no inflation.
    for (auto _ : state)
        table.ParseText(file.text.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}

void BM_Inflate_ColorDependent255(benchmark::State& state) {
    Inflate(state, bench::ColorDependent());
}
void BM_Load_ColorDependent255(benchmark::State& state) {
    Load(state, bench::ColorDependent());
}
void BM_Parse_ColorDependent255(benchmark::State& state) {
    Parse(state, bench::ColorDependent());
}
void BM_Inflate_Named100000(benchmark::State& state) {
    Inflate(state, bench::Named());
}
void BM_Load_Named100000(benchmark::State& state) {
    Load(state, bench::Named());
}
void BM_Parse_Named100000(benchmark::State& state) {
    Parse(state, bench::Named());
}

} // namespace

BENCHMARK(BM_Inflate_ColorDependent255);
BENCHMARK(BM_Load_ColorDependent255);
BENCHMARK(BM_Parse_ColorDependent255);
BENCHMARK(BM_Inflate_Named100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Named100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Named100000)->Unit(benchmark::kMillisecond);
