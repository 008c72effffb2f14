#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <zlib.h>

#include "PlotStyleFile.h"
#include "SampleTables.h"

// The two tables every benchmark program case works on: a realistic colour-dependent table and a
// very large named one, written once to temporary files.
namespace {

struct SampleFile {
    std::string text;
    std::vector<unsigned char> bytes;
    std::filesystem::path path;

    SampleFile(std::string t, const char* name)
        : text(std::move(t)), bytes(sample::MakeFile(text)) {
        path = std::filesystem::temp_directory_path() / name;
        sample::WriteFile(path.string(), bytes);
    }
};

const SampleFile& ColorDependent() {
    static const SampleFile file(sample::ColorDependentText(255), "dovadude-bench-255.ctb");
    return file;
}

const SampleFile& Named() {
    static const SampleFile file(sample::NamedText(100000), "dovadude-bench-100000.stb");
    return file;
}

void Inflate(benchmark::State& state, const SampleFile& file) {
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[file.text.size() + 1]);
    for (auto _ : state) {
        uLongf produced = static_cast<uLongf>(file.text.size());
        uncompress(buffer.get(), &produced, file.bytes.data() + 60,
                   static_cast<uLong>(file.bytes.size() - 60));
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}

void Load(benchmark::State& state, const SampleFile& file) {
    CPlotStyleTable table;
    for (auto _ : state) {
        const auto outcome = plotstyle::LoadPlotStyleFile(file.path, table);
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["styles"] = static_cast<double>(table.m_arrStyles.GetSize());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}

void Parse(benchmark::State& state, const SampleFile& file) {
    CPlotStyleTable table;
    for (auto _ : state)
        table.ParseText(file.text.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}

void BM_Inflate_ColorDependent255(benchmark::State& state) {
    Inflate(state, ColorDependent());
}
void BM_Load_ColorDependent255(benchmark::State& state) {
    Load(state, ColorDependent());
}
void BM_Parse_ColorDependent255(benchmark::State& state) {
    Parse(state, ColorDependent());
}
void BM_Inflate_Named100000(benchmark::State& state) {
    Inflate(state, Named());
}
void BM_Load_Named100000(benchmark::State& state) {
    Load(state, Named());
}
void BM_Parse_Named100000(benchmark::State& state) {
    Parse(state, Named());
}

} // namespace

BENCHMARK(BM_Inflate_ColorDependent255);
BENCHMARK(BM_Load_ColorDependent255);
BENCHMARK(BM_Parse_ColorDependent255);
BENCHMARK(BM_Inflate_Named100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Named100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Named100000)->Unit(benchmark::kMillisecond);
