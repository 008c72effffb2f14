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

// The text with `from` replaced by `to` in the record of style `index`, or in the lineweight table
// when `index` is -1.
std::string Changed(std::string text, int index, const std::string& from, const std::string& to) {
    std::string start = "custom_lineweight_table{";
    if (index >= 0)
        start = std::string(" ").append(std::to_string(index)).append("{\n  name=");
    const std::size_t record = text.find(start);
    const std::size_t at = text.find(from, record);
    if (record == std::string::npos || at == std::string::npos) {
        std::fprintf(stderr, "no %s in style %d\n", from.c_str(), index);
        std::exit(1);
    }
    return text.replace(at, from.size(), to);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string ColorDependentText255() {
    return sample::ColorDependentText(255);
}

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
    Write(dir / "colour-255.ctb", sample::MakeFile(ColorDependentText255()));
    Write(dir / "stock-255.ctb", sample::MakeFile(sample::AlikeColorDependentText(255, true)));
    Write(dir / "named-100000.stb", sample::MakeFile(sample::NamedText(100000)));
    Write(dir / "named-3.stb", sample::MakeFile(sample::NamedText(3)));
    Write(dir / "named-2000.stb", sample::MakeFile(sample::NamedText(2000)));
    // The 100,000 styles with a field no column shows changed in every style, one description of
    // seventeen changed in its styles, and one style renamed.
    std::string many = sample::NamedText(100000);
    ReplaceAll(many, "  fill_style=73", "  fill_style=64");
    ReplaceAll(many, "description=\"Pen set 3\n", "description=\"Pen set 3b\n");
    many = Changed(many, 10, "\"Style 10\n", "\"Style 10 new\n");
    Write(dir / "named-100000-changed.stb", sample::MakeFile(many));
    Write(dir / "japanese.ctb", sample::MakeFile(kJapaneseText));
    Write(dir / "empty.ctb", {});

    // Pairs to compare. A change the list shows (screening, a colour with its hidden top byte, a
    // description) and one in the lineweight table:
    std::string changed = ColorDependentText255();
    changed = Changed(changed, 4, "  screen=", "  screen=5");
    changed = Changed(changed, 6, "  color=", "  color=1");
    changed = Changed(changed, 9, "  description=\"", "  description=\"Walls, new build");
    changed = Changed(changed, -1, " 1=", " 1=1");
    Write(dir / "colour-255-changed.ctb", sample::MakeFile(changed));
    // A change in a field that no column shows:
    Write(dir / "named-3-hidden.stb",
          sample::MakeFile(Changed(sample::NamedText(3), 1, "  fill_style=73", "  fill_style=64")));
    // A named table with a style more and one renamed:
    Write(dir / "named-4-renamed.stb",
          sample::MakeFile(Changed(sample::NamedText(4), 2, "name=\"Style 2", "name=\"Style II")));

    // One style for each kind of Color cell: a named colour, a palette entry, a grey, red, green
    // and blue, and the object's colour (no swatch).
    std::string swatches = "plot_style{\n";
    const char* const colors[] = {"-1023475712", "-1023475455", "-1031765888",
                                  "-1038994346", "-1006632961", "-1040187392"};
    for (int i = 0; i < 6; ++i)
        swatches.append(" ")
            .append(std::to_string(i))
            .append("{\n  name=\"Swatch ")
            .append(std::to_string(i))
            .append("\n  color=")
            .append(colors[i])
            .append("\n }\n");
    swatches += "}\n";
    Write(dir / "swatches.stb", sample::MakeFile(swatches));

    // 64 styles with descriptions of 100,000 characters, then 10,000 short ones: the list's
    // cells are some 7 million characters, whatever the first rows suggest.
    std::string longFirst = "plot_style{\n";
    for (int i = 0; i < 10064; ++i) {
        const std::string n = std::to_string(i);
        longFirst.append(" ").append(n).append("{\n  name=\"Style ").append(n);
        longFirst.append("\n  description=\"").append(i < 64 ? 100000 : 4, 'd').append("\n }\n");
    }
    longFirst += "}\n";
    Write(dir / "long-descriptions-first.stb", sample::MakeFile(longFirst));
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
