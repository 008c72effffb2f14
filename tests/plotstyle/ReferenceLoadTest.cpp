#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlotStyleFile.h"
#include "ReferenceLoad.h"
#include "SampleTables.h"
#include "TestEnvironment.h"

using plotstyle::LoadOutcome;
namespace fs = std::filesystem;

namespace {

struct Input {
    std::string name;
    std::vector<unsigned char> bytes;
};

std::vector<unsigned char> ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Texts whose lines and zero bytes fall where the load's pieces meet: its text arrives in pieces
// of 64 KiB, so lines that cross 65536, lines longer than a piece, and line ends split between
// two pieces.
std::vector<Input> PieceEdgeFiles() {
    const std::string record = "plot_style{\n0{\n name=\"Edge\n color=-5\n}\n}\n";
    std::string crlfAcross = std::string(65535 - 20, ' ') + "\n";
    crlfAcross.resize(65535, 'z');
    crlfAcross += "\r\n" + record;
    std::string longLine =
        "plot_style{\n0{\ndescription=\"" + std::string(200000, 'x') + "\nname=\"After\n}\n}\n";
    std::string nulAcross = record + std::string(65530 - record.size(), '\n') +
                            "plot_style{\n1{\nname=\"Cut" + std::string(1, '\0') + "off\n}\n}\n";
    // Shift-JIS names and an ideographic space (0x81 0x40) around the piece boundary.
    std::string wide = record + std::string(65520 - record.size(), '\n') +
                       "plot_style{\n2{\n\x81\x40name=\"\x93\xFA\x96\x7B\x81\x40\r\n"
                       "description=\"\x82\xA0\x82\xA2\n}\n}\n";
    std::string blank(3 * 65536, '\n');
    blank[70000] = '\r';
    blank += record;
    return {
        {"CR and LF split between pieces", sample::MakeFile(crlfAcross)},
        {"a line longer than a piece", sample::MakeFile(longLine)},
        {"a zero byte after the first piece", sample::MakeFile(nulAcross)},
        {"multibyte characters at the piece boundary", sample::MakeFile(wide)},
        {"pieces of nothing but line ends", sample::MakeFile(blank)},
        {"colour-dependent, 255 styles", sample::MakeFile(sample::ColorDependentText(255))},
        {"named, 3000 styles", sample::MakeFile(sample::NamedText(3000))},
        {"white space of every kind",
         sample::MakeFile("\t aci_table_available =TRUE\r\n\xA0plot_style\t{\x85\n0{\xA0\n"
                          "\x0B name=\"\xE9t\xE9 \xA0\n\x0C\x0D color=\xA0\x31\n}\n}\n")},
    };
}

std::vector<Input> CorpusAndFixtures() {
    std::vector<Input> inputs = PieceEdgeFiles();
    const fs::path source = DOVADUDE_SOURCE_DIR;
    for (const auto& entry : fs::directory_iterator(source / "fuzz/corpus/load"))
        inputs.push_back({entry.path().filename().string(), ReadAll(entry.path())});
    // The parser's corpus holds texts; the fuzzer takes its first byte for the locale.
    for (const auto& entry : fs::directory_iterator(source / "fuzz/corpus/parse")) {
        const std::vector<unsigned char> text = ReadAll(entry.path());
        if (!text.empty())
            inputs.push_back({entry.path().filename().string(),
                              sample::MakeFile(std::string(text.begin() + 1, text.end()))});
    }
    const fs::path fixture = source / "tests/win32/fixtures/office-pens.stb";
    inputs.push_back({fixture.filename().string(), ReadAll(fixture)});
    return inputs;
}

CPlotStyleTable PreviousTable() {
    CPlotStyleTable table;
    table.ParseText("aci_table_available=TRUE\nplot_style{\n0{\nname=\"previous\n}\n}\n");
    return table;
}

} // namespace

// Every seed of the fuzzers, every fixture and texts built to fall across the load's pieces, in
// the code pages of several locales: loaded from memory and from a file, each must give the
// outcome and the table of the plain reference load.
TEST(LoadMatchesReference, CorpusFixturesAndPieceEdges) {
#ifdef _WIN32
    // Windows takes the code page from the thread, not the environment.
    const char* const locales[] = {"C"};
#else
    const char* const locales[] = {"C",     "ja_JP", "zh_CN", "ko_KR", "zh_TW",
                                   "ru_RU", "vi_VN", "th_TH", "he_IL"};
#endif
    const fs::path path =
        fs::temp_directory_path() /
        ("dovadude-reference-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ".ctb");
    const std::vector<Input> inputs = CorpusAndFixtures();
    ASSERT_GT(inputs.size(), 20u);
    for (const Input& input : inputs) {
        ASSERT_TRUE(sample::WriteFile(path.string(), input.bytes));
        for (const char* locale : locales) {
            SCOPED_TRACE(input.name + " under " + locale);
            const dovadude_test::ScopedEnv environment("LC_ALL", locale);
            CPlotStyleTable expected = PreviousTable();
            const LoadOutcome outcome = reference::LoadBytes(input.bytes, expected);
            CPlotStyleTable fromBytes = PreviousTable();
            EXPECT_EQ(plotstyle::LoadPlotStyleBytes(input.bytes, fromBytes), outcome);
            EXPECT_EQ(fromBytes, expected);
            CPlotStyleTable fromFile = PreviousTable();
            EXPECT_EQ(plotstyle::LoadPlotStyleFile(path, fromFile), outcome);
            EXPECT_EQ(fromFile, expected);
        }
    }
    fs::remove(path);
}
