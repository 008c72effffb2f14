#include "ColorNames.h"

#include <algorithm>

#include "NumberText.h"

using presentation::DecimalText;
using namespace std::string_view_literals;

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

// Most colours of a large table are not in the palette at all; a small hash table answers those
// as fast as the named ones. No two entries share a value, so a search by value finds the same
// entry as a scan in table order.
struct ColorSlot {
    std::uint32_t m_nRGB;
    const ColorNameEntry* m_pEntry; // null: an empty slot
};
constexpr std::size_t kColorSlots = 512; // a power of two, twice the entries

std::size_t ColorSlotOf(std::uint32_t rgb) {
    return (rgb * 2654435761u) >> 23 & (kColorSlots - 1);
}

std::array<ColorSlot, kColorSlots> HashByValue(const std::array<ColorNameEntry, 248>& table) {
    std::array<ColorSlot, kColorSlots> slots{};
    for (const ColorNameEntry& entry : table) {
        std::size_t slot = ColorSlotOf(entry.m_nRGB);
        while (slots[slot].m_pEntry != nullptr)
            slot = (slot + 1) & (kColorSlots - 1);
        slots[slot] = {entry.m_nRGB, &entry};
    }
    return slots;
}

const std::array<ColorSlot, kColorSlots> EntriesByValue = HashByValue(ColorNameTable);

const ColorNameEntry* FindColor(std::uint32_t rgb) {
    for (std::size_t slot = ColorSlotOf(rgb); EntriesByValue[slot].m_pEntry != nullptr;
         slot = (slot + 1) & (kColorSlots - 1))
        if (EntriesByValue[slot].m_nRGB == rgb)
            return EntriesByValue[slot].m_pEntry;
    return nullptr;
}

} // namespace

std::u16string_view ColorNameText(const CColorStyle& style, CCellBuffer& room) {
    const auto color = static_cast<std::uint32_t>(style.m_nColor) & 0xFFFFFF;
    const int red = static_cast<int>(color >> 16);
    const int green = static_cast<int>(color >> 8 & 0xFF);
    const int blue = static_cast<int>(color & 0xFF);
    if (red != 0 && red != 255 && red == green && red == blue)
        return room.Clear()
            .Put(u"grey "sv)
            .PutDecimal(((255 - red) * 100 + 254) / 255)
            .Put(u"%"sv)
            .Text();
    if (const ColorNameEntry* entry = FindColor(color))
        return entry->m_strColorName;
    return room.Clear()
        .PutDecimal(red)
        .Put(u", "sv)
        .PutDecimal(green)
        .Put(u", "sv)
        .PutDecimal(blue)
        .Text();
}

std::u16string FormatColorName(const CColorStyle& style) {
    CCellBuffer room;
    return std::u16string(ColorNameText(style, room));
}
