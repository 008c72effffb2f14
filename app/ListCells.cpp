#include "ListCells.h"

#include "CellBuffer.h"
#include "ColorPalette.h"
#include "StyleColumns.h"

namespace ui {

std::u16string ShownText(std::u16string_view text) {
    if (text.size() <= kShownTextLimit)
        return std::u16string(text);
    std::size_t kept = kShownTextLimit;
    const char16_t last = text[kept - 1];
    if (last >= 0xD800 && last <= 0xDBFF)
        --kept;
    std::u16string shown(text.substr(0, kept));
    shown += u'\u2026';
    return shown;
}

std::u16string ShownCellText(const CPlotStyleTable& table, std::size_t style, std::size_t column) {
    if (style >= table.m_arrStyles.GetSize() || column >= StyleColumns.size())
        return {};
    CCellBuffer room;
    return ShownText(
        StyleColumns[column].m_pfnCellText(table.m_arrStyles.GetAt(style), table, room));
}

std::optional<std::uint32_t> CellSwatch(const CPlotStyleTable& table, std::size_t style,
                                        std::size_t column) {
    if (style >= table.m_arrStyles.GetSize())
        return std::nullopt;
    // In a colour-dependent table each style stands for a drawing colour, which its name shows,
    // and which is also the colour of an object drawn in "Use object color".
    const std::optional<std::int32_t> drawingColor = DrawingColorOfRow(table, style);
    const std::optional<std::uint32_t> drawn =
        drawingColor ? AciPaletteRgb(*drawingColor) : std::nullopt;
    if (column == 0)
        return drawn;
    if (column != static_cast<std::size_t>(kColorColumn))
        return std::nullopt;
    // White is the table's "Use object color": no colour of its own to show.
    const auto rgb =
        static_cast<std::uint32_t>(table.m_arrStyles.GetAt(style).m_nColor) & 0xFFFFFFu;
    if (rgb == 0xFFFFFFu)
        return drawn;
    return rgb;
}

} // namespace ui
