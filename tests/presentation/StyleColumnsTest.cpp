/*
 * Checks the thirteen display columns of a plot style row and the text each cell shows.
 * FormatCellText formats one cell and FormatStyleRow a whole row, and every case checks both so
 * they cannot disagree. Most cases set one field on a default style and name the expected text,
 * which places each rule's boundary values side by side. Lineweight cells also depend on the
 * table, so those cases build a table with a chosen list of custom lineweights and display units.
 * The last test makes sure numbers keep a full stop when the C locale uses a comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "StyleColumns.h"

namespace {

// These extreme values check that pen numbers print in full and that end and join codes far
// outside their range still fall back to the object style.
constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// StyleColumnTitles is checked against the same list, so the two sources of titles stay in step.
TEST(StyleColumns, TitlesInOrderAllCentredAt120Pixels) {
    const char16_t* titles[] = {u"Name",
                                u"Description",
                                u"Color",
                                u"Enable dithering",
                                u"Convert to grayscale",
                                u"Use assigned pen #",
                                u"Virtual pen #",
                                u"Screening",
                                u"Linetype",
                                u"Adaptive adjustment",
                                u"Lineweight",
                                u"Line End Style",
                                u"Line Join Style"};
    // ASSERT rather than EXPECT, so the test stops before titles[i] could be read past its
    // thirteen entries.
    ASSERT_EQ(StyleColumns.size(), 13u);
    for (std::size_t i = 0; i < StyleColumns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(StyleColumns[i].m_strTitle, titles[i]);
        EXPECT_EQ(StyleColumns[i].m_nWidth, 120);
        EXPECT_TRUE(StyleColumns[i].m_bCentered);
        EXPECT_EQ(StyleColumnTitles()[i], titles[i]);
    }
}

// Column positions in StyleColumns order; FormatCellText takes them as the column, and they index
// the result of FormatStyleRow.
enum Column : std::size_t {
    Name,
    Description,
    Color,
    Dithering,
    Grayscale,
    PhysicalPen,
    VirtualPen,
    Screening,
    Linetype,
    Adaptive,
    Lineweight,
    EndStyle,
    JoinStyle
};

// One check: set changes a single field of a default style, text is the cell expected in column,
// and label names the case in failure output.
struct CellCase {
    const char* label;
    Column column;
    std::function<void(CColorStyle&)> set;
    const char16_t* text;
};

// clang-format off
const CellCase cellCases[] = {
    {"name kept",           Name,        [](CColorStyle& s) { s.m_strName = u"Pen \"7\", thick  "; }, u"Pen \"7\", thick  "},
    {"description kept",    Description, [](CColorStyle& s) { s.m_strDescription = u"caf\u00e9\u4e2d"; }, u"caf\u00e9\u4e2d"},
    {"colour named",        Color,       [](CColorStyle& s) { s.m_nColor = 0x123456; },   u"18, 52, 86"},
    {"policy 0 dither",     Dithering,   [](CColorStyle& s) { s.m_nColorPolicy = 0; },    u"no"},
    {"policy 0 grey",       Grayscale,   [](CColorStyle& s) { s.m_nColorPolicy = 0; },    u"no"},
    {"policy 1 dither",     Dithering,   [](CColorStyle& s) { s.m_nColorPolicy = 1; },    u"yes"},
    {"policy 1 grey",       Grayscale,   [](CColorStyle& s) { s.m_nColorPolicy = 1; },    u"no"},
    {"policy 2 dither",     Dithering,   [](CColorStyle& s) { s.m_nColorPolicy = 2; },    u"no"},
    {"policy 2 grey",       Grayscale,   [](CColorStyle& s) { s.m_nColorPolicy = 2; },    u"yes"},
    {"policy 3 dither",     Dithering,   [](CColorStyle& s) { s.m_nColorPolicy = 3; },    u"yes"},
    {"policy 3 grey",       Grayscale,   [](CColorStyle& s) { s.m_nColorPolicy = 3; },    u"yes"},
    {"policy 4 dither",     Dithering,   [](CColorStyle& s) { s.m_nColorPolicy = 4; },    u"no"},
    {"policy 4 grey",       Grayscale,   [](CColorStyle& s) { s.m_nColorPolicy = 4; },    u"no"},
    {"policy -1 dither",    Dithering,   [](CColorStyle& s) { s.m_nColorPolicy = -1; },   u"yes"},
    {"policy -1 grey",      Grayscale,   [](CColorStyle& s) { s.m_nColorPolicy = -1; },   u"yes"},
    {"pen 0",               PhysicalPen, [](CColorStyle& s) { s.m_nPhysicalPenNumber = 0; },    u"Automatic"},
    {"pen 7",               PhysicalPen, [](CColorStyle& s) { s.m_nPhysicalPenNumber = 7; },    u"7"},
    {"pen -1",              PhysicalPen, [](CColorStyle& s) { s.m_nPhysicalPenNumber = -1; },   u"-1"},
    {"pen min",             PhysicalPen, [](CColorStyle& s) { s.m_nPhysicalPenNumber = Min32; }, u"-2147483648"},
    {"virtual pen 0",       VirtualPen,  [](CColorStyle& s) { s.m_nVirtualPenNumber = 0; },     u"Automatic"},
    {"virtual pen 7",       VirtualPen,  [](CColorStyle& s) { s.m_nVirtualPenNumber = 7; },     u"7"},
    {"virtual pen -1",      VirtualPen,  [](CColorStyle& s) { s.m_nVirtualPenNumber = -1; },    u"-1"},
    {"virtual pen max",     VirtualPen,  [](CColorStyle& s) { s.m_nVirtualPenNumber = Max32; }, u"2147483647"},
    {"screen 0",            Screening,   [](CColorStyle& s) { s.m_nScreen = 0; },         u"0"},
    {"screen 100",          Screening,   [](CColorStyle& s) { s.m_nScreen = 100; },       u"100"},
    {"screen -5",           Screening,   [](CColorStyle& s) { s.m_nScreen = -5; },        u"-5"},
    {"linetype 31",         Linetype,    [](CColorStyle& s) { s.m_nLinetype = 31; },      u"Use object linetype"},
    {"linetype 0",          Linetype,    [](CColorStyle& s) { s.m_nLinetype = 0; },       u"0"},
    {"linetype 30",         Linetype,    [](CColorStyle& s) { s.m_nLinetype = 30; },      u"30"},
    {"linetype 32",         Linetype,    [](CColorStyle& s) { s.m_nLinetype = 32; },      u"32"},
    {"adaptive 1",          Adaptive,    [](CColorStyle& s) { s.m_bAdaptiveLinetype = 1; }, u"yes"},
    {"adaptive 0",          Adaptive,    [](CColorStyle& s) { s.m_bAdaptiveLinetype = 0; }, u"no"},
    {"end 0",               EndStyle,    [](CColorStyle& s) { s.m_nEndStyle = 0; },       u"Butt"},
    {"end 1",               EndStyle,    [](CColorStyle& s) { s.m_nEndStyle = 1; },       u"Square"},
    {"end 2",               EndStyle,    [](CColorStyle& s) { s.m_nEndStyle = 2; },       u"Round"},
    {"end 3",               EndStyle,    [](CColorStyle& s) { s.m_nEndStyle = 3; },       u"Diamond"},
    {"end 4",               EndStyle,    [](CColorStyle& s) { s.m_nEndStyle = 4; },       u"Use object end style"},
    {"end -1",              EndStyle,    [](CColorStyle& s) { s.m_nEndStyle = -1; },      u"Use object end style"},
    {"end min",             EndStyle,    [](CColorStyle& s) { s.m_nEndStyle = Min32; },   u"Use object end style"},
    {"join 0",              JoinStyle,   [](CColorStyle& s) { s.m_nJoinStyle = 0; },      u"Miter"},
    {"join 1",              JoinStyle,   [](CColorStyle& s) { s.m_nJoinStyle = 1; },      u"Bevel"},
    {"join 2",              JoinStyle,   [](CColorStyle& s) { s.m_nJoinStyle = 2; },      u"Round"},
    {"join 3",              JoinStyle,   [](CColorStyle& s) { s.m_nJoinStyle = 3; },      u"Diamond"},
    {"join 4",              JoinStyle,   [](CColorStyle& s) { s.m_nJoinStyle = 4; },      u"Use object join style"},
    {"join -1",             JoinStyle,   [](CColorStyle& s) { s.m_nJoinStyle = -1; },     u"Use object join style"},
    {"join max",            JoinStyle,   [](CColorStyle& s) { s.m_nJoinStyle = Max32; },  u"Use object join style"},
};
// clang-format on

TEST(FormatCellText, EachColumnRuleWithItsBoundaries) {
    // A default table is enough here, since no case involves the lineweight column.
    const CPlotStyleTable table;
    for (const CellCase& c : cellCases) {
        SCOPED_TRACE(c.label);
        CColorStyle style;
        c.set(style);
        // The policy cases expect bit 0 to drive dithering and bit 1 grayscale: 3 gives yes and
        // yes, 4 gives no and no, and -1, with all bits set, gives yes and yes. Pen and virtual
        // pen show "Automatic" only for 0, only linetype 31 means the object linetype, and end and
        // join codes above 3 or below 0 mean the object style.
        EXPECT_EQ(FormatCellText(c.column, style, table), c.text);
        // The row formatter must give the same text in the same position, so a change to only one
        // of the two paths fails here.
        EXPECT_EQ(FormatStyleRow(style, table)[c.column], c.text);
    }
}

// Lineweights are given in millimetres and added in order, so position 1 of a style refers to the
// first value; displayUnits is stored unchanged.
CPlotStyleTable TableWithLineweights(std::initializer_list<double> millimetres,
                                     std::int32_t displayUnits) {
    CPlotStyleTable table;
    for (double value : millimetres)
        table.m_arrCustomLineweights.Add(value);
    table.m_nLineweightDisplayUnits = displayUnits;
    return table;
}

// Position 0 or below means the object lineweight, 1 to N picks the Nth value, and anything past N
// is unknown. Units 1 show inches with a trailing quote, and every other value shows millimetres,
// both with four decimals: 0.25 mm / 25.4 = 0.00984, shown as 0.0098", and 100000 mm gives
// 3937.0079".
TEST(FormatLineweightText, PositionsCountFromOneIntoTheCustomLineweights) {
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    const struct {
        std::int32_t units;
        std::int32_t position;
        const char16_t* text;
    } cases[] = {
        {0, 0,     u"Use object lineweight"},
        {1, -5,    u"Use object lineweight"},
        {0, Min32, u"Use object lineweight"},
        {0, 1,     u"0.2500"},
        {2, 1,     u"0.2500"},
        {-1, 1,    u"0.2500"},
        {1, 1,     u"0.0098\""},
        {0, 2,     u"0.3500"},
        {1, 2,     u"0.0138\""},
        {0, 3,     u"0.0001"},   // 0.00015 lies just below the half in binary
        {1, 3,     u"0.0000\""},
        {0, 4,     u"100000.0000"},
        {1, 4,     u"3937.0079\""},
        {0, 5,     u"-0.2500"},
        {0, 6,     u"inf"},
        {1, 6,     u"inf\""},
        {0, 7,     u"Unknown Lineweight"},
        {1, Max32, u"Unknown Lineweight"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "units " << c.units << ", position " << c.position);
        // The table is rebuilt for each case because the units vary; the list holds a value near a
        // rounding tie, a negative value and infinity, so rounding, sign and infinity are each
        // covered.
        const CPlotStyleTable table =
            TableWithLineweights({0.25, 0.35, 0.00015, 100000.0, -0.25, inf}, c.units);
        EXPECT_EQ(FormatLineweightText(c.position, table), c.text);
        CColorStyle style;
        style.m_nLineweight = c.position;
        // The Lineweight column of FormatCellText must give the same text when it reads the
        // style's m_nLineweight.
        EXPECT_EQ(FormatCellText(Lineweight, style, table), c.text);
    }
}

TEST(FormatLineweightText, NoCustomLineweightsAndDefaultUnits) {
    const CPlotStyleTable table;
    EXPECT_EQ(FormatLineweightText(0, table), u"Use object lineweight");
    // With an empty list, even position 1 is past the end.
    EXPECT_EQ(FormatLineweightText(1, table), u"Unknown Lineweight");
    // A table that never set its units shows inches.
    EXPECT_EQ(FormatLineweightText(
                  1, TableWithLineweights({0.35}, CPlotStyleTable{}.m_nLineweightDisplayUnits)),
              u"0.0138\"");
}

// The viewer's toolkit sets the C library's locale from the user's; numbers must not follow it.
TEST(FormatLineweightText, FullStopUnderACommaLocale) {
    // Copied into a string because the pointer that setlocale returns may be overwritten by the
    // next call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so skipping needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const std::u16string text = FormatLineweightText(1, TableWithLineweights({1234.5}, 0));
    // Restored before comparing, so later tests run under the earlier locale whatever the result.
    std::setlocale(LC_ALL, previous.c_str());
    // Formatting that followed the locale would give 1234,5000 here.
    EXPECT_EQ(text, u"1234.5000");
}

} // namespace
