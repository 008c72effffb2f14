#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

class CPlotStyleTable;

// The 255 colours of the colour index, as 0xRRGGBB: the colour name table's value where it names
// the colour, the standard greys for 8, 9 and 250 to 255. Empty outside 1 to 255.
std::optional<std::uint32_t> AciPaletteRgb(std::int32_t nColorIndex);

// The drawing colour that the row at `position` of a colour-dependent table stands for (row 0 is
// colour 1). Empty for a named table and for a row past colour 255.
std::optional<std::int32_t> DrawingColorOfRow(const CPlotStyleTable& table, std::size_t position);
