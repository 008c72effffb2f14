/*
 * Checks AciPaletteRgb against the name table and its fixed greys, and checks which table rows
 * DrawingColorOfRow maps to a palette index.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "ColorNames.h"
#include "ColorPalette.h"
#include "PlotStyleTable.h"

namespace {

TEST(ColorPalette, NamedColoursKeepTheNameTablesValues) {
    for (std::int32_t index = 1; index <= 249; ++index) {
        if (index == 8 || index == 9)
            continue;
        SCOPED_TRACE(index);
        // Indices 1 to 7 sit at positions 0 to 6, and indices from 10 on sit at index minus three;
        // 8 and 9 are greys the name table lacks.
        const std::size_t position = static_cast<std::size_t>(index <= 7 ? index - 1 : index - 3);
        EXPECT_EQ(AciPaletteRgb(index), ColorNameTable[position].m_nRGB);
    }
}

TEST(ColorPalette, TheGreysAndTheEnds) {
    const struct {
        std::int32_t index;
        std::optional<std::uint32_t> rgb;
    } cases[] = {
        {8, 0x808080},     {9, 0xC0C0C0},       {250, 0x333333},    {251, 0x505050},
        {252, 0x696969},   {253, 0x828282},     {254, 0xBEBEBE},    {255, 0xFFFFFF},
        {0, std::nullopt}, {256, std::nullopt}, {-1, std::nullopt}, {INT32_MIN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(AciPaletteRgb(c.index), c.rgb);
    }
}

TEST(ColorPalette, DrawingColourOfARowOnlyInColourDependentTables) {
    CPlotStyleTable table;
    table.m_bAciTableAvailable = 1;
    // Row r maps to index r+1 only while the ACI flag is set, so row 255 falls past the palette.
    EXPECT_EQ(DrawingColorOfRow(table, 0), 1);
    EXPECT_EQ(DrawingColorOfRow(table, 254), 255);
    EXPECT_EQ(DrawingColorOfRow(table, 255), std::nullopt);
    table.m_bAciTableAvailable = 0;
    EXPECT_EQ(DrawingColorOfRow(table, 0), std::nullopt);
}

} // namespace
