#include "ColorNames.h"

#include <algorithm>

#include "NumberText.h"

using presentation::DecimalText;

namespace {

// The ACI palette entry N (10 to 249): 24 hues 15 degrees apart, five brightness levels, each
// level in a full and a pale shade.
std::uint32_t PaletteColor(int index) {
    const int hue = (index - 10) / 10;
    const int shade = (index - 10) % 10;
    static constexpr int brightness[5] = {100, 65, 50, 30, 15};
    const int percent = brightness[shade / 2];
    const int sextant = hue / 4;
    const int step = hue % 4;
    int quarters[3] = {0, 0, 0};
    switch (sextant) {
    case 0:
        quarters[0] = 4, quarters[1] = step;
        break;
    case 1:
        quarters[0] = 4 - step, quarters[1] = 4;
        break;
    case 2:
        quarters[1] = 4, quarters[2] = step;
        break;
    case 3:
        quarters[1] = 4 - step, quarters[2] = 4;
        break;
    case 4:
        quarters[0] = step, quarters[2] = 4;
        break;
    default:
        quarters[0] = 4, quarters[2] = 4 - step;
        break;
    }
    // The pure hues at full brightness would repeat the named colours; their empty channels are
    // 1 instead so that every entry stays unique.
    const bool namedTwin = shade == 0 && step == 0;
    std::uint32_t rgb = 0;
    for (int q : quarters) {
        int channel = shade % 2 == 0 ? 255 * percent * q / 400 : 255 * percent * (4 + q) / 800;
        if (namedTwin && channel == 0)
            channel = 1;
        rgb = rgb << 8 | static_cast<std::uint32_t>(channel);
    }
    return rgb;
}

std::array<ColorNameEntry, 248> MakeColorNameTable() {
    std::array<ColorNameEntry, 248> table{{
        {0xFF0000, u"Red"},
        {0xFFFF00, u"Yellow"},
        {0x00FF00, u"Green"},
        {0x00FFFF, u"Cyan"},
        {0x0000FF, u"Blue"},
        {0xFF00FF, u"Magenta"},
        {0x000000, u"Black"},
    }};
    for (int index = 10; index <= 249; ++index)
        table[static_cast<std::size_t>(index - 3)] = {PaletteColor(index),
                                                      u"Color " + DecimalText(index)};
    table[247] = {0xFFFFFF, u"Use object color"};
    return table;
}

} // namespace

const std::array<ColorNameEntry, 248> ColorNameTable = MakeColorNameTable();

namespace {

// No two entries share a value, so a search by value finds the same entry as a scan in table
// order; a binary search keeps naming colours cheap for tables of many thousand styles.
std::array<const ColorNameEntry*, 248> SortByValue(const std::array<ColorNameEntry, 248>& table) {
    std::array<const ColorNameEntry*, 248> sorted;
    for (std::size_t i = 0; i < table.size(); ++i)
        sorted[i] = &table[i];
    std::sort(sorted.begin(), sorted.end(), [](const ColorNameEntry* a, const ColorNameEntry* b) {
        return a->m_nRGB < b->m_nRGB;
    });
    return sorted;
}

const std::array<const ColorNameEntry*, 248> EntriesByValue = SortByValue(ColorNameTable);

} // namespace

std::u16string_view ColorNameText(const CColorStyle& style, CCellBuffer& room) {
    const auto color = static_cast<std::uint32_t>(style.m_nColor) & 0xFFFFFF;
    const int red = static_cast<int>(color >> 16);
    const int green = static_cast<int>(color >> 8 & 0xFF);
    const int blue = static_cast<int>(color & 0xFF);
    if (red != 0 && red != 255 && red == green && red == blue)
        return room.Clear()
            .Put(u"grey ")
            .PutDecimal(((255 - red) * 100 + 254) / 255)
            .Put(u"%")
            .Text();
    const auto found = std::lower_bound(
        EntriesByValue.begin(), EntriesByValue.end(), color,
        [](const ColorNameEntry* entry, std::uint32_t value) { return entry->m_nRGB < value; });
    if (found != EntriesByValue.end() && (*found)->m_nRGB == color)
        return (*found)->m_strColorName;
    return room.Clear()
        .PutDecimal(red)
        .Put(u", ")
        .PutDecimal(green)
        .Put(u", ")
        .PutDecimal(blue)
        .Text();
}

std::u16string FormatColorName(const CColorStyle& style) {
    CCellBuffer room;
    return std::u16string(ColorNameText(style, room));
}
