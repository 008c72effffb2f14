// Writes the small seed corpora of the fuzz targets into the folder given (fuzz/corpus): a few
// files and texts of the usual layout, and texts full of the reader's edge cases.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

#include "SampleTables.h"

namespace fs = std::filesystem;

namespace {

// Each line probes one reader rule: a flag's case and spacing, a non-numeric value, an unclosed
// quote, a key before any record, and record keys that are zero, negative, zero-padded, signed,
// spaced, empty, doubled or past 32 bits. It also covers values at the 32-bit limits, a decimal
// comma, 1e999 and the smallest subnormal, a key after its record closes, and an empty lineweight
// table followed by one with unordered, padded indices.
const char kRuleCases[] = "aci_table_available=True\n"
                          "aci_table_available = TRUE\n"
                          "custom_lineweight_display_units=abc\n"
                          "aci_table{\n 0=\"Color_1\n}\n"
                          "PLOT_STYLE{\nplot_style {\n"
                          "name=\"before any record\n"
                          "0{\n-3{\n007{\n+1{\n1 {\n{\n1{{\n2147483648{\n"
                          "  name=\"closing quote\"\n"
                          "  description=\"a, b; \"c\"\t\n"
                          "  Name=\"case counts\n"
                          "  color=4294967295\n  color=-2147483648\n  mode_color= 12\n"
                          "  color_policy=3\n  physical_pen_number=-7\n  screen=abc\n"
                          "  linepattern_size=1,5\n  linepattern_size=1e999\n"
                          "  linetype=31\n  adaptive_linetype=true\n  lineweight=2147483647\n"
                          "  end_style=3\n  join_style=-1\n"
                          " }\n"
                          "  virtual_pen_number=9\n"
                          "custom_lineweight_table{\n"
                          "}\n"
                          "custom_lineweight_table{\n"
                          " 0=0.00\n 3=0.30\n 1=0.10\n 300=1.0\n 05=0.5\n 4= 0.25\n 255=1e308\n"
                          " 7=-1e308\n 8=4.9e-324\n"
                          "}\n}\n";

// Text seeds are copied byte for byte into the vector that the other overload writes.
void Write(const fs::path& path, const std::string& bytes) {
    sample::WriteFile(path.string(), {bytes.begin(), bytes.end()});
}

void Write(const fs::path& path, const std::vector<unsigned char>& bytes) {
    sample::WriteFile(path.string(), bytes);
}

// A file whose body is stored rather than compressed, so that its text stands in plain view.
std::vector<unsigned char> StoredFile(const std::string& text) {
    // Only the first 60 bytes are kept, the header size the load target's mutator also assumes;
    // whatever body MakeFile built is dropped.
    std::vector<unsigned char> file = sample::MakeFile("", static_cast<std::uint32_t>(text.size()));
    file.resize(60);
    // compressBound gives room for any body. compress2 then sets size to the bytes it wrote, and
    // level 0 makes it emit stored blocks.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<unsigned char> body(size);
    compress2(body.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 0);
    file.insert(file.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(size));
    return file;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    for (const char* target : {"load", "parse", "decode"})
        fs::create_directories(root / target);

    Write(root / "load/colour-3.ctb", sample::MakeFile(sample::ColorDependentText(3)));
    Write(root / "load/named-3.stb", sample::MakeFile(sample::NamedText(3)));
    Write(root / "load/rule-cases-stored.ctb", StoredFile(kRuleCases));
    // The rule cases again, with 100000 as MakeFile's length, far above the text's own size.
    Write(root / "load/n-larger-than-text.ctb", sample::MakeFile(kRuleCases, 100000));
    Write(root / "load/empty-text.ctb", sample::MakeFile("", 0));
    // A long line cut by two 64 KiB pieces of empty stored blocks.
    Write(root / "load/long-line-padded.ctb", sample::MakePaddedFile(70 * 1024, 128 * 1024));

    // The first byte picks the locale: 0 "C" (1252), 8 Vietnamese (1258), 10 Japanese (932).
    Write(root / "parse/colour-2.txt", '\0' + sample::ColorDependentText(2));
    Write(root / "parse/named-2.txt", '\0' + sample::NamedText(2));
    Write(root / "parse/rule-cases.txt", '\0' + std::string(kRuleCases));
    // Mixes CRLF with a lone CR between the closing braces, and has a description whose value is a
    // single byte above 0x7F followed at once by CR.
    Write(root / "parse/shift-jis-crlf.txt",
          std::string("\x0a"
                      "plot_style{\r\n0{\r\n name=\"\x83\x65\x83\x58\x83\x67\r\n"
                      " description=\"\x81\r\n}\r}\r\n"));
    Write(root / "parse/vietnamese-marks.txt",
          std::string("\x08plot_style{\n0{\nname=\"A\xcc\xec\xde\xd2\n}\n}\n"));

    // The first byte picks the code page: 874, 932, 936, 949, 950, 1250 ... 1258.
    std::string high;
    // 0x80 to 0xFF fill eight rows of sixteen. The row ending at 0x8F (143 % 32 == 15) gets CRLF,
    // the one ending at 0x9F (159 % 32 == 31) gets LF, and the two alternate from there.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        high += static_cast<char>(byte);
        if (byte % 16 == 15)
            high += byte % 32 == 15 ? "\r\n" : "\n";
    }
    // First bytes 0 to 13 pick each of the decode target's 14 pages once.
    for (int page = 0; page < 14; ++page)
        Write(root / ("decode/page-" + std::to_string(page) + ".bin"),
              static_cast<char>(page) + high);
    // The length 9 is given because a C string would stop at the zero byte. Byte 1 picks 932, and
    // high bytes stand before CR, before LF, before the zero and at the end; the decode target
    // cuts its whole-text decoding at the first zero.
    Write(root / "decode/lead-bytes-at-line-ends.bin",
          std::string("\x01\x81\r\x82\n\x83\0\x84", 9));
    return 0;
}
