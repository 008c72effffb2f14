/*
 * Builds the texts and container files that tests feed to the loader. MakeFile lays out the
 * 60-byte header with a little-endian length at offset 52 and appends the zlib stream from
 * Compress, the layout LoadBytes reads. The text builders append a header, an optional aci_table,
 * plot_style records from AppendStyle and the lineweight table from AppendLineweights, in that
 * order; AppendAciTable also opens plot_style, so its callers close it themselves. MakePaddedFile
 * drives deflate by hand to splice empty stored blocks into the stream.
 */
#include "SampleTables.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <zlib.h>

namespace sample {

std::vector<unsigned char> Compress(std::string_view text) {
    // Starts from compressBound's worst case; compress2 writes the bytes it used back into size,
    // which the resize keeps.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<unsigned char> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

std::vector<unsigned char> MakeFile(std::string_view text,
                                    std::optional<std::uint32_t> declaredLength,
                                    unsigned char headerFill) {
    std::vector<unsigned char> file(60, headerFill);
    const std::uint32_t n = declaredLength.value_or(static_cast<std::uint32_t>(text.size()));
    // Little-endian, as LoadBytes reads it: 300 gives 2C 01 00 00 at offsets 52 to 55.
    for (int i = 0; i < 4; ++i)
        file[52 + i] = static_cast<unsigned char>(n >> (8 * i));
    const std::vector<unsigned char> body = Compress(text);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Written as entries 0 to 26 with two decimals.
static const double kLineweights[] = {0.00, 0.05, 0.09, 0.10, 0.13, 0.15, 0.18, 0.20, 0.25,
                                      0.30, 0.35, 0.40, 0.45, 0.50, 0.53, 0.60, 0.65, 0.70,
                                      0.80, 0.90, 1.00, 1.06, 1.20, 1.40, 1.58, 2.00, 2.11};

static void AppendHeader(std::string& text, const char* description, int units) {
    // The description has no closing quote, since the value runs to the end of its line; only
    // units of 1 write aci_table_available=TRUE.
    text += "description=\"";
    text += description;
    text += "\naci_table_available=";
    text += units == 1 ? "TRUE" : "FALSE";
    text += "\nscale_factor=1.0\napply_factor=FALSE\ncustom_lineweight_display_units=";
    text += std::to_string(units);
    text += "\n";
}

// The names of the rows of a colour-dependent table, Color_1 on, and the start of its styles.
static void AppendAciTable(std::string& text, int styles) {
    text += "aci_table{\n";
    for (int i = 0; i < styles; ++i) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, " %d=\"Color_%d\n", i, i + 1);
        text += buffer;
    }
    // Closes aci_table and opens plot_style without closing it, so the caller must append the
    // records and a final "}".
    text += "}\nplot_style{\n";
}

static void AppendStyle(std::string& text, int index, const std::string& name,
                        const std::string& description, std::int32_t color, int lineweight) {
    char buffer[768];
    // Most fields derive from index; for index 12: color_policy 0, physical pen 12, virtual pen 1,
    // screen 100-2*10 = 80, linetype 31, adaptive FALSE, end_style 2, join_style 0.
    std::snprintf(buffer, sizeof buffer,
                  " %d{\n  name=\"%s\n  localized_name=\"%s\n  description=\"%s\n"
                  "  color=%d\n  mode_color=%d\n  color_policy=%d\n  physical_pen_number=%d\n"
                  "  virtual_pen_number=%d\n  screen=%d\n  linepattern_size=0.5\n"
                  "  linetype=%d\n  adaptive_linetype=%s\n  lineweight=%d\n  fill_style=73\n"
                  "  end_style=%d\n  join_style=%d\n }\n",
                  index, name.c_str(), name.c_str(), description.c_str(), color, color, index % 4,
                  index % 9 == 0 ? 0 : index % 33, index % 7 == 0 ? 0 : index % 11,
                  100 - index % 5 * 10, index % 6 == 0 ? 31 : index % 40,
                  index % 2 ? "TRUE" : "FALSE", lineweight, index % 5, index % 6);
    text += buffer;
}

static void AppendLineweights(std::string& text) {
    text += "custom_lineweight_table{\n";
    int i = 0;
    for (double w : kLineweights) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " %d=%.2f\n", i++, w);
        text += buffer;
    }
    text += "}\n";
}

std::string ColorDependentText(int styles) {
    std::string text;
    AppendHeader(text, "Colour-dependent sample table", 1);
    AppendAciTable(text, styles);
    for (int i = 0; i < styles; ++i) {
        // Most styles use the object colour (0xC3FFFFFF, the "by object" marker byte on top).
        const std::int32_t color =
            i % 3 == 0 ? static_cast<std::int32_t>(0xC2000000u | (i * 0x10203u & 0xFFFFFF))
                       : static_cast<std::int32_t>(0xC3FFFFFFu);
        AppendStyle(text, i, "Color_" + std::to_string(i + 1), "", color, i % 28);
    }
    text += "}\n";
    AppendLineweights(text);
    return text;
}

std::string AlikeColorDependentText(int styles, bool screenGreys) {
    std::string text;
    AppendHeader(text, "Alike sample table", 1);
    AppendAciTable(text, styles);
    for (int i = 0; i < styles; ++i) {
        const int colour = i + 1;
        // Colour is the 1-based row number, so style 7 is Color_8; -1006632961 below is 0xC3FFFFFF
        // as a signed 32-bit value, the by-object colour.
        const bool grey = screenGreys && (colour == 8 || colour == 9 || colour >= 250);
        char buffer[768];
        std::snprintf(buffer, sizeof buffer,
                      " %d{\n  name=\"Color_%d\n  localized_name=\"Color_%d\n  description=\"\n"
                      "  color=-1006632961\n  mode_color=-1006632961\n  color_policy=1\n"
                      "  physical_pen_number=0\n  virtual_pen_number=0\n  screen=%d\n"
                      "  linepattern_size=0.5\n  linetype=31\n  adaptive_linetype=TRUE\n"
                      "  lineweight=0\n  fill_style=73\n  end_style=4\n  join_style=5\n }\n",
                      i, colour, colour, grey ? 50 : 100);
        text += buffer;
    }
    text += "}\n";
    AppendLineweights(text);
    return text;
}

std::string NamedText(int styles) {
    std::string text;
    AppendHeader(text, "Named sample table", 0);
    text += "plot_style{\n";
    // Normal takes colour -1; every other style gets 0xC2 over the low 24 bits of i*2654435761, a
    // product that wraps modulo 2^32, and one of 17 descriptions.
    AppendStyle(text, 0, "Normal", "", -1, 0);
    for (int i = 1; i < styles; ++i)
        AppendStyle(text, i, "Style " + std::to_string(i), "Pen set " + std::to_string(i % 17),
                    static_cast<std::int32_t>(0xC2000000u | ((i * 2654435761u) & 0xFFFFFF)),
                    i % 28);
    text += "}\n";
    AppendLineweights(text);
    return text;
}

std::string ChangedNamedText(int styles) {
    std::string text = NamedText(styles);
    const std::size_t style1 = text.find(" 1{");
    const std::size_t style2 = text.find(" 2{");
    // The whole record of style 2, from its opening line through its closing brace line.
    std::string style2Text = text.substr(style2, text.find(" }\n", style2) + 3 - style2);
    std::string extra = style2Text;
    extra.replace(extra.find("Style 2"), 7, "Extra");
    extra.replace(extra.find("Style 2"), 7, "Extra");
    // Style 2's screen is always 100-2*10 = 80, so the 10 replaced characters are exactly
    // screen=80 and its newline.
    style2Text.replace(style2Text.find("screen="), 10, "screen=55\n");
    style2Text.replace(0, 3, " 1{"); // the styles keep their numbers in order
    // Records 1 and 2 become the changed Style 2 numbered 1 and Extra numbered 2, so with 3 styles
    // the table reads Normal, Style 2, Extra.
    text.replace(style1, text.find(" }\n", style2) + 3 - style1, style2Text + extra);
    return text;
}

std::vector<unsigned char> MakePaddedFile(std::size_t nameLength, std::size_t padding) {
    std::string name(nameLength, 'a');
    for (std::size_t i = 0; i < nameLength; ++i)
        name[i] = static_cast<char>('a' + i % 26);
    const std::string before = "plot_style{\n0{\nname=\"" + name;
    const std::string after = "\n}\n}\n";

    // Only the header is kept; its declared length is the exact text size, since the padding
    // inflates to nothing.
    std::vector<unsigned char> file =
        MakeFile("", static_cast<std::uint32_t>(before.size() + after.size()));
    file.resize(60);
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    const auto deflatePart = [&](const std::string& part, int flush) {
        // deflateBound plus a margin lets one deflate call take the whole part, and only the bytes
        // up to next_out are kept.
        std::vector<unsigned char> out(deflateBound(&stream, static_cast<uLong>(part.size())) + 64);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
        stream.avail_in = static_cast<uInt>(part.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        file.insert(file.end(), out.data(), stream.next_out);
    };
    // A full flush ends on a byte boundary, where stored blocks can follow.
    deflatePart(before, Z_FULL_FLUSH);
    static const unsigned char kEmptyStoredBlock[] = {0x00, 0x00, 0x00, 0xFF, 0xFF};
    // Rounds up to whole blocks: padding 12 gives 3 blocks of 5 bytes, 15 in all; padding 0 gives
    // none.
    const std::size_t blocks = (padding + sizeof kEmptyStoredBlock - 1) / sizeof kEmptyStoredBlock;
    file.reserve(file.size() + blocks * sizeof kEmptyStoredBlock + 64);
    for (std::size_t i = 0; i < blocks; ++i)
        file.insert(file.end(), std::begin(kEmptyStoredBlock), std::end(kEmptyStoredBlock));
    // The check value written at the end covers only the inflated text, which the empty blocks do
    // not change.
    deflatePart(after, Z_FINISH);
    deflateEnd(&stream);
    return file;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // An empty vector's data() may be null, which fwrite must not be given.
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked too, since buffered bytes that fail to reach the file show up only there.
    return std::fclose(file) == 0 && written;
}

} // namespace sample
