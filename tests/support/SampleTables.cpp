#include "SampleTables.h"

#include <cstdio>
#include <zlib.h>

namespace sample {

std::vector<unsigned char> Compress(std::string_view text) {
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
    for (int i = 0; i < 4; ++i)
        file[52 + i] = static_cast<unsigned char>(n >> (8 * i));
    const std::vector<unsigned char> body = Compress(text);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

static const double kLineweights[] = {0.00, 0.05, 0.09, 0.10, 0.13, 0.15, 0.18, 0.20, 0.25,
                                      0.30, 0.35, 0.40, 0.45, 0.50, 0.53, 0.60, 0.65, 0.70,
                                      0.80, 0.90, 1.00, 1.06, 1.20, 1.40, 1.58, 2.00, 2.11};

static void AppendHeader(std::string& text, const char* description, int units) {
    text += "description=\"";
    text += description;
    text += "\naci_table_available=";
    text += units == 1 ? "TRUE" : "FALSE";
    text += "\nscale_factor=1.0\napply_factor=FALSE\ncustom_lineweight_display_units=";
    text += std::to_string(units);
    text += "\n";
}

static void AppendStyle(std::string& text, int index, const std::string& name,
                        const std::string& description, std::int32_t color, int lineweight) {
    char buffer[768];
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
    text += "aci_table{\n";
    for (int i = 0; i < styles; ++i) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, " %d=\"Color_%d\n", i, i + 1);
        text += buffer;
    }
    text += "}\nplot_style{\n";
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

std::string NamedText(int styles) {
    std::string text;
    AppendHeader(text, "Named sample table", 0);
    text += "plot_style{\n";
    AppendStyle(text, 0, "Normal", "", -1, 0);
    for (int i = 1; i < styles; ++i)
        AppendStyle(text, i, "Style " + std::to_string(i), "Pen set " + std::to_string(i % 17),
                    static_cast<std::int32_t>(0xC2000000u | ((i * 2654435761u) & 0xFFFFFF)),
                    i % 28);
    text += "}\n";
    AppendLineweights(text);
    return text;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // An empty vector's data() may be null, which fwrite must not be given.
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace sample
