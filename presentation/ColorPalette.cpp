/*
 * Turns colour-index numbers into RGB values, and rows of a colour-dependent table into
 * colour-index numbers. The RGB lookup reads ColorNameTable, whose order sets the offsets used
 * below.
 */
#include "ColorPalette.h"

#include "ColorNames.h"
#include "PlotStyleTable.h"

std::optional<std::uint32_t> AciPaletteRgb(std::int32_t nColorIndex) {
    switch (nColorIndex) {
    case 8:
        return 0x808080;
    case 9:
        return 0xC0C0C0;
    case 250:
        return 0x333333;
    case 251:
        return 0x505050;
    case 252:
        return 0x696969;
    case 253:
        return 0x828282;
    case 254:
        return 0xBEBEBE;
    case 255:
        return 0xFFFFFF;
    default:
        break;
    }
    if (nColorIndex >= 1 && nColorIndex <= 7)
        return ColorNameTable[static_cast<std::size_t>(nColorIndex - 1)].m_nRGB;
    // Entries 7 to 246 of the table hold colours 10 to 249, three places below their number; for
    // example, colour 10 is at entry 7.
    if (nColorIndex >= 10 && nColorIndex <= 249)
        return ColorNameTable[static_cast<std::size_t>(nColorIndex - 3)].m_nRGB;
    return std::nullopt;
}

std::optional<std::int32_t> DrawingColorOfRow(const CPlotStyleTable& table, std::size_t position) {
    if (table.m_bAciTableAvailable == 0 || position >= 255)
        return std::nullopt;
    return static_cast<std::int32_t>(position + 1);
}
