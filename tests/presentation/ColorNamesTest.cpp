/*
 * Checks the colour name table and FormatColorName, which turns a style's colour into text. The
 * table is expected to hold seven named colours first, then "Color 10" to "Color 249" at position
 * index minus three, then "Use object color", with no value appearing twice. The formatter is
 * expected to name greys by a percentage, known colours by their table name, and anything else by
 * its red, green and blue values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "ColorNames.h"

namespace {

// Only the colour is set, since FormatColorName takes a whole style.
std::u16string NameOf(std::int32_t color) {
    CColorStyle style;
    style.m_nColor = color;
    return FormatColorName(style);
}

// The name is ASCII, so widening it one char at a time gives the right UTF-16 text.
std::u16string PaletteName(int index) {
    const std::string name = "Color " + std::to_string(index);
    return {name.begin(), name.end()};
}

TEST(ColorNameTable, NamedColoursComeFirstAndObjectColourLast) {
    const struct {
        std::size_t position;
        const char16_t* name;
        std::uint32_t rgb;
    } cases[] = {
        {0, u"Red", 0xFF0000},   {1, u"Yellow", 0xFFFF00},
        {2, u"Green", 0x00FF00}, {3, u"Cyan", 0x00FFFF},
        {4, u"Blue", 0x0000FF},  {5, u"Magenta", 0xFF00FF},
        {6, u"Black", 0x000000}, {247, u"Use object color", 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(ColorNameTable[c.position].m_strColorName, c.name);
        EXPECT_EQ(ColorNameTable[c.position].m_nRGB, c.rgb);
    }
}

// Index 10 lands at position 7, right after the seven named colours, and index 249 lands at
// position 246.
TEST(ColorNameTable, PaletteEntriesAreNamedByTheirIndex) {
    for (int index = 10; index <= 249; ++index)
        EXPECT_EQ(ColorNameTable[static_cast<std::size_t>(index - 3)].m_strColorName,
                  PaletteName(index));
}

TEST(ColorNameTable, PaletteValuesMatchKnownEntries) {
    const std::uint32_t colors10to29[] = {
        0xFF0101, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F, 0x4C0000,
        0x4C2626, 0x260000, 0x261313, 0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752,
        0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0x260900, 0x261713,
    };
    for (int index = 10; index <= 29; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ColorNameTable[static_cast<std::size_t>(index - 3)].m_nRGB,
                  colors10to29[index - 10]);
    }
    // Spot checks in the middle of the palette and at its last index.
    EXPECT_EQ(ColorNameTable[145 - 3].m_nRGB, 0x3F6F7Fu);
    EXPECT_EQ(ColorNameTable[249 - 3].m_nRGB, 0x261317u);
    // The pure hues that would repeat a named colour carry 1 in their empty channels.
    const struct {
        int index;
        std::uint32_t rgb;
    } exceptions[] = {{10, 0xFF0101},  {50, 0xFFFF01},  {90, 0x01FF01},
                      {130, 0x01FFFF}, {170, 0x0101FF}, {210, 0xFF01FF}};
    for (const auto& e : exceptions) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(ColorNameTable[static_cast<std::size_t>(e.index - 3)].m_nRGB, e.rgb);
    }
}

TEST(ColorNameTable, ValuesAreUniqueAndOnlyBlackAndObjectColourAreGrey) {
    std::set<std::uint32_t> seen;
    for (const ColorNameEntry& entry : ColorNameTable) {
        SCOPED_TRACE(std::string(entry.m_strColorName.begin(), entry.m_strColorName.end()));
        EXPECT_TRUE(seen.insert(entry.m_nRGB).second);
        EXPECT_EQ(entry.m_nRGB >> 24, 0u);
        // g and b are masked to one byte; r needs no mask because the check above requires the top
        // byte to be zero.
        const std::uint32_t r = entry.m_nRGB >> 16, g = entry.m_nRGB >> 8 & 0xFF,
                            b = entry.m_nRGB & 0xFF;
        const bool grey = r == g && g == b;
        // Any grey other than black and white is left to the formatter's grey rule, so the table
        // must hold none of them.
        EXPECT_EQ(grey, entry.m_nRGB == 0 || entry.m_nRGB == 0xFFFFFF);
    }
}

// The grey rule comes before the table; no entry may be hidden by it or by an earlier entry.
TEST(FormatColorName, EveryTableEntryNamesItself) {
    // The cast keeps the bits, and with a zero top byte every value stays positive.
    for (const ColorNameEntry& entry : ColorNameTable)
        EXPECT_EQ(NameOf(static_cast<std::int32_t>(entry.m_nRGB)), entry.m_strColorName);
}

// The top byte is ignored, so 0xC3FFFFFF still names the object colour. The grey percentages fit
// 100 minus channel*100/255 rounded down: 0x7F is 127, and 12700/255 = 49.8 gives 51%, while 0x01
// gives 100% and 0xFE gives 1%. 0x00FF0001 matches no entry, so it prints as numbers.
TEST(FormatColorName, EdgeCases) {
    // clang-format off
    const struct {
        std::uint32_t color;
        const char16_t* text;
    } cases[] = {
        {0x00000000, u"Black"},
        {0x00FFFFFF, u"Use object color"},
        {0xFFFFFFFF, u"Use object color"},
        {0xC3FFFFFF, u"Use object color"},
        {0xC2FF0000, u"Red"},
        {0x80FF0000, u"Red"},
        {0x00FF0101, u"Color 10"},
        {0x0001FF01, u"Color 90"},
        {0x00FF0001, u"255, 0, 1"},
        {0x00123456, u"18, 52, 86"},
        {0xFF000102, u"0, 1, 2"},
        {0x00808080, u"grey 50%"},
        {0x007F7F7F, u"grey 51%"},
        {0x00C0C0C0, u"grey 25%"},
        {0x00333333, u"grey 80%"},
        {0x00010101, u"grey 100%"},
        {0x00020202, u"grey 100%"},
        {0x00030303, u"grey 99%"},
        {0x00FDFDFD, u"grey 1%"},
        {0x00FEFEFE, u"grey 1%"},
        {0xC2808080, u"grey 50%"},
        {0x00808081, u"128, 128, 129"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(NameOf(static_cast<std::int32_t>(c.color)), c.text);
    }
}

} // namespace
