// Writes the plot style tables that the web page's tests load (scripts/test-web), into the folder
// given: the benchmark's two sizes, a Japanese table in code page 932, and files the loader must
// refuse.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleTables.h"

namespace fs = std::filesystem;

namespace {

// Shift-JIS names with the characters where Windows' 932 and plain Shift-JIS part (wave dash,
// minus, double vertical line), NEC and IBM extensions, half-width katakana, and a broken pair.
const char kJapaneseText[] =
    "custom_lineweight_display_units=0\r\n"
    "plot_style{\r\n"
    " 0{\r\n  name=\"\x95\x57\x8F\x80\r\n  description=\"\x90\x7D\x96\xCA \x81\x60 \x81\x7C\r\n"
    "  color=-1006632960\r\n  lineweight=1\r\n }\r\n"
    " 1{\r\n  name=\"\x87\x40\x87\x41\x87\x42\r\n  description=\"\xFA\x40\xFA\x41 \x81\x61\r\n"
    "  color=-1023410171\r\n }\r\n"
    " 2{\r\n  name=\"\xB6\xC0\xB6\xC5\r\n  description=\"\x82\xA0\x82\r\n }\r\n"
    "}\r\n"
    "custom_lineweight_table{\r\n 0=0.25\r\n}\r\n";

void Write(const fs::path& path, const std::vector<unsigned char>& bytes) {
    if (!sample::WriteFile(path.string(), bytes)) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dovadude-web-fixtures FOLDER\n");
        return 2;
    }
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    Write(dir / "colour-255.ctb", sample::MakeFile(sample::ColorDependentText(255)));
    Write(dir / "named-100000.stb", sample::MakeFile(sample::NamedText(100000)));
    Write(dir / "named-3.stb", sample::MakeFile(sample::NamedText(3)));
    Write(dir / "japanese.ctb", sample::MakeFile(kJapaneseText));
    Write(dir / "empty.ctb", {});
    Write(dir / "not-zlib.ctb", std::vector<unsigned char>(200, 'x'));
    // 320,000 styles with names of 2,000 characters: 640 MB of text whose names, and then the
    // list's cells, need more than WebAssembly's 2 GB.
    std::string text = "plot_style{\n";
    const std::string style = " 0{\n  name=\"" + std::string(2000, 'x') + "\n }\n";
    text.reserve(text.size() + style.size() * 320000 + 2);
    for (int i = 0; i < 320000; ++i)
        text += style;
    text += "}\n";
    Write(dir / "memory-exhausting.stb", sample::MakeFile(text));
    return 0;
}
