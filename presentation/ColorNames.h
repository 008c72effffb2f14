#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CellBuffer.h"
#include "PlotStyleTable.h"

struct ColorNameEntry {
    std::uint32_t m_nRGB; // 0x00RRGGBB
    std::u16string m_strColorName;
};

// The 248 named colours: "Red" to "Black", "Color 10" to "Color 249", "Use object color".
// Complete before main() runs; read-only afterwards.
extern const std::array<ColorNameEntry, 248> ColorNameTable;

// "grey N%" for a grey other than black and white, else the table's name, else "R, G, B".
std::u16string FormatColorName(const CColorStyle& style);
// The same text, composed in `room` where it is not a name from the table.
std::u16string_view ColorNameText(const CColorStyle& style, CCellBuffer& room);
