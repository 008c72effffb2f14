/*
 * Exercises the chart layout that turns a plot style table into pages of drawn shapes. It covers
 * how styles are split across pages, the header and footer texts, the colour arithmetic (screening
 * tint, grey luminance, the colour a style plots in) and lineweight lookup. It then checks each
 * row's texts and line samples, how long text is shortened, wrapped and cleaned for display, the
 * tile arrangement and the grouping of alike styles. The helpers build tables and pull texts or
 * one kind of shape out of a row's variant shapes, and the last test checks that no shape is drawn
 * over text already placed on its page.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ChartLayout.h"
#include "StyleColumns.h"

using namespace chart;

namespace {

constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// Styles are named "Pen A" to "Pen Z" and then start again, so names repeat after 26 and
// everything else keeps its default.
CPlotStyleTable TableOf(std::size_t styles) {
    CPlotStyleTable table;
    for (std::size_t i = 0; i < styles; ++i)
        table.m_arrStyles.Add().m_strName = u"Pen " + std::u16string(1, u'A' + i % 26);
    return table;
}

// Every text of a row, in drawing order, joined by spaces: a wrapped cell reads as its text.
std::string RowText(const ChartRow& row) {
    // Only Text shapes count; each is followed by a space, so a search for "cell " matches whole
    // cell texts, including the last one.
    std::string all;
    for (const Shape& shape : row.m_shapes)
        if (const Text* text = std::get_if<Text>(&shape))
            all += text->text + ' ';
    return all;
}

// Copies the shapes of one alternative out of the row in drawing order; the row is left unchanged.
template <typename T> std::vector<T> ShapesOf(const ChartRow& row) {
    std::vector<T> found;
    for (const Shape& shape : row.m_shapes)
        if (const T* item = std::get_if<T>(&shape))
            found.push_back(*item);
    return found;
}

// Expected pages are the ceiling of styles over rows per page, with at least one page; an empty
// table still gets a page. The A4 bounds pin rows per page: 30 styles on exactly 2 pages means
// fewer than 30 rows, and 100000 styles on 3000 to 4000 pages means 25 to 33.
TEST(ChartLayout, PagesHoldEveryStyleOnceInOrder) {
    // clang-format off
    const struct { std::size_t styles; std::size_t minPages, maxPages; } cases[] = {
        {0,      1,    1},
        {1,      1,    1},
        {30,     2,    2},
        {255,    8,    10},
        {100000, 3000, 4000},
    };
    // clang-format on
    for (const Paper paper : {Paper::A4, Paper::Letter, Paper::A3}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.styles << " styles, paper " << int(paper));
            const CPlotStyleTable table = TableOf(c.styles);
            const CChartLayout layout(table, "t.ctb", paper);
            const std::size_t rows = layout.RowsPerPage();
            const std::size_t pages = layout.PageCount();
            EXPECT_EQ(pages, std::max<std::size_t>(1, (c.styles + rows - 1) / rows));
            if (paper == Paper::A4) {
                EXPECT_GE(pages, c.minPages);
                EXPECT_LE(pages, c.maxPages);
            }
            // Page builds one page on demand, so for a huge table only three pages are checked,
            // and each must start at style index times rows.
            if (c.styles > 1000) { // the first, a middle and the last page
                for (const std::size_t index : {std::size_t{0}, pages / 2, pages - 1})
                    EXPECT_EQ(layout.Page(index).m_rows.front().m_nStyle, index * rows);
                continue;
            }
            std::size_t next = 0;
            for (std::size_t index = 0; index < pages; ++index) {
                const ChartPage page = layout.Page(index);
                EXPECT_LE(page.m_rows.size(), rows);
                for (const ChartRow& row : page.m_rows) {
                    EXPECT_EQ(row.m_nStyle, next++);
                    // Every swatch must fall between the header, whose texts end above 25 mm, and
                    // the footer in the last 15 mm of the page.
                    EXPECT_GT(row.m_swatch.y, 25);
                    EXPECT_LT(row.m_swatch.y + row.m_swatch.height, page.m_size.height - 15);
                }
                // The footer is the frame's last shape and must be a Text; std::get throws if it
                // is not.
                const Text& foot = std::get<Text>(page.m_frame.back());
                EXPECT_EQ(foot.text,
                          "page " + std::to_string(index + 1) + " of " + std::to_string(pages));
            }
            EXPECT_EQ(next, c.styles);
        }
    }
    // Taller paper holds more rows: Letter fewer than A4, and A4 fewer than A3.
    EXPECT_LT(CChartLayout(TableOf(1), "", Paper::Letter).RowsPerPage(),
              CChartLayout(TableOf(1), "", Paper::A4).RowsPerPage());
    EXPECT_LT(CChartLayout(TableOf(1), "", Paper::A4).RowsPerPage(),
              CChartLayout(TableOf(1), "", Paper::A3).RowsPerPage());
}

TEST(ChartLayout, HeaderNamesFileKindCountAndUnit) {
    CPlotStyleTable table = TableOf(3);
    const auto header = [&] {
        // The byte 0xFF is not valid UTF-8, so the file name shows U+FFFD in its place.
        const ChartPage page = CChartLayout(table, "dir\xff.ctb", Paper::A4).Page(0);
        return std::get<Text>(page.m_frame[0]).text + " | " + std::get<Text>(page.m_frame[1]).text;
    };
    EXPECT_EQ(header(), "Pen chart: dir\uFFFD.ctb | Named table, 3 plot styles, lineweights in "
                        "inches (in)");
    // A nonzero flag makes the table colour-dependent, and units 0 give millimetres; the default
    // units gave inches above. The count follows the added style, 3 becoming 4.
    table.m_bAciTableAvailable = 1;
    table.m_nLineweightDisplayUnits = 0;
    table.m_arrStyles.Add();
    EXPECT_EQ(header(), "Pen chart: dir\uFFFD.ctb | Colour-dependent table, 4 plot styles, "
                        "lineweights in millimetres (mm)");
}

// The expected values follow channel + (255 − channel) × (100 − s) / 100 rounded half up, with s
// first clamped to 0 to 100. For example, channel 100 at 50 gives 100 + 77.5 = 177.5, so 178.
// Screening 150 acts as 100 and leaves the channel alone, while -1 acts as 0 and gives white.
TEST(ChartLayout, TintTowardWhiteByScreening) {
    // clang-format off
    const struct { int channel; std::int32_t screening; int tinted; } cases[] = {
        {0,   100,   0},   {0,   0,     255}, {200, 0,     255}, {200, 100, 200},
        {0,   50,    128}, // 127.5 rounds up
        {100, 50,    178}, // 177.5
        {255, 37,    255}, {1,   99,    4},
        {0,   101,   0},   {0,   150,   0},   {0,   Max32, 0},
        {0,   -1,    255}, {0,   Min32, 255},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " at " << c.screening);
        EXPECT_EQ(TintChannel(static_cast<std::uint8_t>(c.channel), c.screening), c.tinted);
    }
    EXPECT_EQ(ClampScreening(150), 100);
    EXPECT_EQ(ClampScreening(-3), 0);
    EXPECT_EQ(ClampScreening(42), 42);
}

// The cases fit the weights 0.299, 0.587 and 0.114: pure red gives 76.245 and becomes 76, and blue
// 250 gives exactly 28.5, which rounds up to 29.
TEST(ChartLayout, GreyIsRoundedLuminance) {
    // clang-format off
    const struct { Rgb color; int grey; } cases[] = {
        {{0, 0, 0}, 0}, {{255, 255, 255}, 255}, {{128, 128, 128}, 128},
        {{255, 0, 0}, 76},   // 76.245
        {{0, 255, 0}, 150},  // 149.685
        {{0, 0, 255}, 29},   // 29.07
        {{0, 0, 250}, 29},   // 28.5 rounds up
        {{63, 111, 127}, 98}, // "Color 145": 97.798
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(Luminance(c.color), c.grey)
            << int(c.color.r) << ',' << int(c.color.g) << ',' << int(c.color.b);
}

// For a named table, the object's colour, given as 0xFFFFFF or -1, has no colour of its own and
// yields nullopt. In a colour-dependent table, row i takes colour index i + 1, and a row past 255
// has none.
TEST(ChartLayout, PlotColorOfEachKindOfStyle) {
    CPlotStyleTable table;
    const auto style = [](std::int32_t color, std::int32_t screen, std::int32_t policy) {
        CColorStyle s;
        s.m_nColor = color;
        s.m_nScreen = screen;
        s.m_nColorPolicy = policy;
        return s;
    };
    const std::int32_t object = 0xFFFFFF;
    // clang-format off
    const struct { const char* label; bool colorDependent; CColorStyle style; std::size_t row;
                   std::optional<Rgb> color; } cases[] = {
        {"own colour",                 false, style(0x3F6F7F, 100, 0), 0,   Rgb{63, 111, 127}},
        {"top byte ignored",           false, style(int(0xC2FF0000u), 100, 0), 0, Rgb{255, 0, 0}},
        {"screened",                   false, style(0x000000, 50, 0),  0,   Rgb{128, 128, 128}},
        {"screened above 100",         false, style(0x102030, 250, 0), 0,   Rgb{16, 32, 48}},
        {"grey after the tint",        false, style(0xFF0000, 50, 2),  0,   Rgb{166, 166, 166}},
        {"dithering alone no grey",    false, style(0xFF0000, 100, 1), 0,   Rgb{255, 0, 0}},
        {"object colour, named",       false, style(object, 100, 0),   0,   std::nullopt},
        {"object colour, -1",          false, style(-1, 100, 0),       0,   std::nullopt},
        {"object, row 0 is index 1",   true,  style(object, 100, 0),   0,   Rgb{255, 0, 0}},
        {"object, index 7 black",      true,  style(object, 100, 0),   6,   Rgb{0, 0, 0}},
        {"object, index 8 grey",       true,  style(object, 100, 0),   7,   Rgb{128, 128, 128}},
        {"object, index 9 screened",   true,  style(object, 50, 0),    8,   Rgb{224, 224, 224}},
        {"object, index 10",           true,  style(object, 100, 0),   9,   Rgb{255, 1, 1}},
        {"object, index 145 screened", true,  style(object, 0, 0),     144, Rgb{255, 255, 255}},
        {"object, index 145 grey",     true,  style(object, 100, 3),   144, Rgb{98, 98, 98}},
        {"object, index 250 grey",     true,  style(object, 100, 0),   249, Rgb{51, 51, 51}},
        {"object, index 253 screened", true,  style(object, 30, 0),    252, Rgb{218, 218, 218}},
        {"object, index 255 white",    true,  style(object, 100, 0),   254, Rgb{255, 255, 255}},
        {"object, row past 255",       true,  style(object, 100, 0),   300, std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        table.m_bAciTableAvailable = c.colorDependent;
        EXPECT_EQ(PlotColor(c.style, c.row, table), c.color);
    }
}

// The lineweight is a 1-based index into the custom lineweights and always yields millimetres,
// whatever the display units. Zero, negative or past-the-end indices give nullopt.
TEST(ChartLayout, LineweightInMillimetresWhateverTheUnit) {
    for (const std::int32_t units : {0, 1}) {
        CPlotStyleTable table;
        table.m_nLineweightDisplayUnits = units;
        table.m_arrCustomLineweights.Add(0.25);
        table.m_arrCustomLineweights.Add(0.70);
        EXPECT_EQ(LineweightMillimetres(1, table), 0.25);
        EXPECT_EQ(LineweightMillimetres(2, table), 0.70);
        for (const std::int32_t outside : {0, -1, 3, Max32, Min32})
            EXPECT_EQ(LineweightMillimetres(outside, table), std::nullopt) << outside;
    }
}

// Each row shows the list's own cell texts (wrapped where a cell is narrow), the line sample at
// the lineweight's width and the ends and join the style asks for.
TEST(ChartLayout, RowShowsTheListTextsAndTheLineAsItPlots) {
    // The five entries test clamping and rejection: 0.70 is drawn as is, 7.0 is capped at
    // kMaxDrawnLineweight, infinity and -1 are not drawn, and 0 becomes a 0.1 mm hairline. Index 6
    // is past the end, and index 0 is the object's lineweight.
    CPlotStyleTable table;
    table.m_arrCustomLineweights.Add(0.70);
    table.m_arrCustomLineweights.Add(7.0);
    table.m_arrCustomLineweights.Add(std::numeric_limits<double>::infinity());
    table.m_arrCustomLineweights.Add(-1);
    table.m_arrCustomLineweights.Add(0);
    table.m_nLineweightDisplayUnits = 0;
    // clang-format off
    const struct { std::int32_t lineweight, end, join, screen; std::optional<double> drawn;
                   LineCap cap; LineJoin lineJoin; std::size_t diamonds; const char* extra; } cases[] = {
        {1,  0, 0, 30,  0.70, LineCap::Butt,   LineJoin::Miter, 0, "30%"},
        {1,  1, 1, 100, 0.70, LineCap::Square, LineJoin::Bevel, 0, "100%"},
        {1,  2, 2, 0,   0.70, LineCap::Round,  LineJoin::Round, 0, "0%"},
        {1,  3, 3, 50,  0.70, LineCap::Butt,   LineJoin::Bevel, 3, "50%"},
        {1,  4, 7, 150, 0.70, LineCap::Round,  LineJoin::Round, 0, "150% (as 100%)"},
        {1, -1, 4, -5,  0.70, LineCap::Round,  LineJoin::Round, 0, "-5% (as 0%)"},
        {2,  0, 0, 100, kMaxDrawnLineweight, LineCap::Butt, LineJoin::Miter, 0, "> 2.5 mm"},
        {3,  0, 0, 100, std::nullopt, {}, {}, 0, ""},
        {4,  0, 0, 100, std::nullopt, {}, {}, 0, ""},
        {5,  0, 0, 100, 0.1, LineCap::Butt, LineJoin::Miter, 0, ""}, // 0: a hairline
        {6,  0, 0, 100, std::nullopt, {}, {}, 0, ""},
        {0,  0, 0, 100, std::nullopt, {}, {}, 0, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        // One style per case, added in case order, so row i belongs to case i; all twelve fit on
        // one A4 page.
        CColorStyle& style = table.m_arrStyles.Add();
        style.m_strName = u"Pen";
        style.m_nLineweight = c.lineweight;
        style.m_nEndStyle = c.end;
        style.m_nJoinStyle = c.join;
        style.m_nScreen = c.screen;
        style.m_nLinetype = 31;
    }
    const ChartPage page = CChartLayout(table, "t.stb", Paper::A4).Page(0);
    ASSERT_EQ(page.m_rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const ChartRow& row = page.m_rows[i];
        const CColorStyle& style = table.m_arrStyles[i];
        SCOPED_TRACE(i);
        const std::string texts = RowText(row);
        // Each formatted cell text of the list must appear whole in the row, after the same
        // cleaning the chart applies.
        for (const std::u16string& cell :
             {FormatLineweightText(style.m_nLineweight, table), FormatEndStyleText(style),
              FormatJoinStyleText(style), FormatDitheringText(style), FormatGrayscaleText(style),
              FormatPhysicalPenText(style), FormatVirtualPenText(style), FormatLinetypeText(style),
              FormatAdaptiveText(style)})
            EXPECT_NE(texts.find(DisplayText(cell) + ' '), std::string::npos)
                << DisplayText(cell) << " in " << texts;
        // Screening out of range is shown with the value it acts as, e.g. "150% (as 100%)"; a
        // lineweight capped for drawing adds "> 2.5 mm".
        EXPECT_NE(texts.find(c.extra), std::string::npos) << texts;
        EXPECT_EQ(row.m_dLineMillimetres, c.drawn);
        // The sample at the true width, then the corner magnified, both of three points.
        std::vector<Polyline> bent;
        bool dashed = false;
        for (const Polyline& line : ShapesOf<Polyline>(row)) {
            if (line.points.size() == 3)
                bent.push_back(line);
            dashed = dashed || line.dash > 0;
        }
        // The object's lineweight: a dashed line that says so.
        EXPECT_EQ(dashed, c.lineweight == 0);
        EXPECT_EQ(texts.find("object lineweight") != std::string::npos, c.lineweight == 0);
        // The cases show end styles 0 to 3 as Butt, Square, Round and Butt, and joins 0 to 3 as
        // Miter, Bevel, Round and Bevel. Outside that range both fall back to Round, and no
        // magnified corner is drawn.
        const bool corner = c.drawn && c.end >= 0 && c.end <= 3 && c.join >= 0 && c.join <= 3;
        ASSERT_EQ(bent.size(), (c.drawn ? 1u : 0u) + (corner ? 1u : 0u));
        if (!c.drawn)
            continue;
        EXPECT_EQ(bent[0].width, *c.drawn);
        for (const Polyline& line : bent) {
            EXPECT_EQ(line.cap, c.cap);
            EXPECT_EQ(line.join, c.lineJoin);
        }
        if (corner) {
            EXPECT_DOUBLE_EQ(bent[1].width,
                             std::min(*c.drawn * kCornerMagnification, kMaxCornerWidth));
        }
        // Only end style 3 adds filled diamonds, three per line sample, so a shown corner doubles
        // them.
        EXPECT_EQ(ShapesOf<FilledPolygon>(row).size(), c.diamonds * (corner ? 2 : 1));
    }
}

TEST(ChartLayout, LongTextsAreShortenedWithAnEllipsis) {
    CPlotStyleTable table;
    CColorStyle& style = table.m_arrStyles.Add();
    style.m_strName = std::u16string(200, u'W');
    style.m_strDescription = u"A description far too long for the narrow name column of a chart";
    // A 200-letter name and a long description are each cut to under 40 mm wide and end in U+2026;
    // the description keeps its start.
    const ChartRow row = CChartLayout(table, "t.stb", Paper::A4).Page(0).m_rows.front();
    const std::vector<Text> texts = ShapesOf<Text>(row);
    for (const Text* text : {&texts[0], &texts[1]}) {
        EXPECT_TRUE(text->text.ends_with("\u2026")) << text->text;
        EXPECT_LT(TextWidth(text->text, text->size, text->bold), 40);
    }
    EXPECT_TRUE(texts[1].text.starts_with("A description")) << texts[1].text;

    EXPECT_EQ(FitText("short", 20, 2, false), "short");
    // The last argument caps the number of lines. Three words at width 11 fit in two lines under a
    // cap of 3, while four words under a cap of 2 end the second line with an ellipsis. Empty text
    // gives no lines at all.
    EXPECT_EQ(WrapText("Use object linetype", 11, 2, false, 3),
              (std::vector<std::string>{"Use object", "linetype"}));
    EXPECT_EQ(WrapText("one two three four", 6, 2, false, 2),
              (std::vector<std::string>{"one", "two\u2026"}));
    EXPECT_EQ(WrapText("", 5, 2, false, 2), std::vector<std::string>{});
    // A word wider than the cell is broken inside, never dropped.
    const std::vector<std::string> broken = WrapText("0.00000000000000000001", 8, 2, false, 3);
    EXPECT_GT(broken.size(), 1u);
    // Joining the first two pieces must give the start of the word, so breaking it drops no
    // characters.
    EXPECT_EQ(broken[0] + broken[1],
              std::string("0.00000000000000000001").substr(0, broken[0].size() + broken[1].size()));
}

TEST(ChartLayout, DisplayTextKeepsEveryScriptAndMarksWhatCannotBeShown) {
    // Letters of any script pass through unchanged. Control characters, lone surrogates,
    // noncharacters and direction controls each become one U+FFFD.
    EXPECT_EQ(DisplayText(u"製図ペン Ω é 𝄞"), "製図ペン Ω é 𝄞");
    EXPECT_EQ(DisplayText(u"a\nb\tc\x7f"
                          u"d\x85"),
              "a\uFFFDb\uFFFDc\uFFFDd\uFFFD");
    EXPECT_EQ(DisplayText(std::u16string_view(u"x\xD800y\xDC00", 4)), "x\uFFFDy\uFFFD");
    EXPECT_EQ(DisplayText(u"\xFFFF\xFDD0"), "\uFFFD\uFFFD");
    // Direction overrides, isolates and marks would show a name reversed: "safe<RLO>exe.stb".
    EXPECT_EQ(DisplayText(u"safe\x202E"
                          u"exe.stb \x200F\x2066\x061C"),
              "safe\uFFFDexe.stb \uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(DisplayText(std::string_view("safe\xe2\x80\xae"
                                           "exe.stb")),
              "safe\uFFFDexe.stb");
    // Malformed UTF-8 is marked per bad byte: 0xC3 before '(' gives one mark and keeps the '('.
    // The encoded surrogate ED A0 80 gives three marks, and F8 and 80 one each, for five in a row.
    EXPECT_EQ(DisplayText(std::string_view("ok\xc3\xa9\xe3\x81\x82\xc3\x28\xed\xa0\x80\xf8\x80")),
              "ok\u00e9\u3042\uFFFD(\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    // Text width depends on the characters, not only on their count, so two wide CJK characters
    // measure more than two Latin ones.
    EXPECT_GT(TextWidth("製図", 2, false), TextWidth("ab", 2, false));
}

// A table as the CAD program's stock one: every style uses the object's colour and is alike but
// for its name, except those that `differs` picks (screened at 50 %).
CPlotStyleTable StockTable(std::size_t styles, bool (*differs)(std::size_t colour)) {
    // Colour-dependent with one custom lineweight of 0.25 mm. Styles are named "Color_1" upward
    // and use colour -1 with lineweight 1, and `differs` receives the 1-based colour number.
    CPlotStyleTable table;
    table.m_bAciTableAvailable = 1;
    table.m_arrCustomLineweights.Add(0.25);
    for (std::size_t i = 0; i < styles; ++i) {
        CColorStyle& style = table.m_arrStyles.Add();
        std::string name = "Color_" + std::to_string(i + 1);
        style.m_strName = std::u16string(name.begin(), name.end());
        style.m_nColor = -1;
        style.m_nScreen = differs(i + 1) ? 50 : 100;
        style.m_nLineweight = 1;
    }
    return table;
}

// Colours 8, 9 and 250 and up: the eight styles the stock table screens.
bool Greys(std::size_t colour) {
    return colour == 8 || colour == 9 || colour >= 250;
}

// Tiles: 255 on one A4 or Letter sheet, each inside the page and apart from the others, with
// the style's swatch, name, lineweight and screening; more styles go on to further pages.
TEST(ChartLayout, TilesPutAStockTableOnOneSheet) {
    // With the default units in inches, the 0.25 mm lineweight shows as 0.25 / 25.4 = 0.0098".
    const CPlotStyleTable stock = StockTable(255, Greys);
    const ChartChoices tiles{ChartArrangement::Tiles, false};
    for (const Paper paper : {Paper::A4, Paper::Letter, Paper::A3}) {
        SCOPED_TRACE(int(paper));
        const CChartLayout layout(stock, "acad.ctb", paper, tiles);
        ASSERT_EQ(layout.PageCount(), 1u);
        const ChartPage page = layout.Page(0);
        ASSERT_EQ(page.m_rows.size(), 255u);
        for (std::size_t i = 0; i < page.m_rows.size(); ++i) {
            const ChartRow& tile = page.m_rows[i];
            EXPECT_EQ(tile.m_nStyle, i);
            EXPECT_EQ(tile.m_swatch.color, PlotColor(stock.m_arrStyles[i], i, stock));
            const std::string texts = RowText(tile);
            EXPECT_EQ(texts, "Color_" + std::to_string(i + 1) + " 0.0098\" screening " +
                                 (Greys(i + 1) ? "50" : "100") + "% ")
                << i;
            // Every text inside its tile, and the tiles in reading order without overlapping.
            const FramedRect box = ShapesOf<FramedRect>(tile).back();
            for (const Text& text : ShapesOf<Text>(tile))
                EXPECT_LE(text.x + TextWidth(text.text, text.size, text.bold), box.x + box.width);
            EXPECT_GT(box.y, 24);
            EXPECT_LT(box.y + box.height, page.m_size.height - 15);
            if (i > 0) {
                const FramedRect before = ShapesOf<FramedRect>(page.m_rows[i - 1]).back();
                // A tile lower than the one before it must start at or below that tile's bottom.
                // On the same line it must start at or right of that tile's right edge.
                EXPECT_TRUE(box.y > before.y ? box.y >= before.y + before.height
                                             : box.x >= before.x + before.width)
                    << i;
            }
        }
    }
    // Millimetres say so; the object's lineweight in words; a long name is cut.
    CPlotStyleTable named;
    named.m_nLineweightDisplayUnits = 0;
    named.m_arrCustomLineweights.Add(0.35);
    // Style 0 has a real lineweight, style 1 a long name, and the rest the object's lineweight;
    // 600 styles need more than one page of at least 255 tiles.
    for (std::size_t i = 0; i < 600; ++i) {
        CColorStyle& style = named.m_arrStyles.Add();
        style.m_strName = i == 1 ? std::u16string(80, u'W') : u"Pen A";
        style.m_nLineweight = i == 0 ? 1 : 0;
    }
    const CChartLayout layout(named, "n.stb", Paper::A4, tiles);
    EXPECT_EQ(layout.PageCount(), (600 + layout.RowsPerPage() - 1) / layout.RowsPerPage());
    EXPECT_GE(layout.RowsPerPage(), 255u);
    const ChartPage first = layout.Page(0);
    EXPECT_EQ(RowText(first.m_rows[0]), "Pen A 0.3500 mm screening 0% ");
    EXPECT_TRUE(RowText(first.m_rows[1]).starts_with("WWW"));
    // The cut name is followed by the lineweight text "object lineweight" in words.
    EXPECT_NE(RowText(first.m_rows[1]).find("\u2026 object lineweight"), std::string::npos);
    EXPECT_EQ(layout.Page(layout.PageCount() - 1).m_rows.back().m_nStyle, 599u);
}

// Alike styles share a row that names them by colour number (runs joined) or by name; whatever
// differs in a shown column, the description included, keeps styles apart.
TEST(ChartLayout, GroupingJoinsStylesAlikeButForTheName) {
    // What names the rows: the name cell's texts (a tile's bold ones).
    const auto labels = [](const CChartLayout& layout) {
        // A row's label is its bold texts or its texts left of the swatch, joined by spaces, page
        // by page.
        std::vector<std::string> found;
        for (std::size_t index = 0; index < layout.PageCount(); ++index)
            for (const ChartRow& row : layout.Page(index).m_rows) {
                std::string label;
                for (const Text& text : ShapesOf<Text>(row))
                    if (text.bold || text.x < row.m_swatch.x)
                        label += (label.empty() ? "" : " ") + text.text;
                found.push_back(label);
            }
        return found;
    };
    const ChartChoices grouped{ChartArrangement::Rows, true};
    // All 255 stock styles alike collapse into one row that lists every style in m_group; the
    // header counts styles and rows separately.
    const CPlotStyleTable alike = StockTable(255, [](std::size_t) { return false; });
    const CChartLayout one(alike, "acad.ctb", Paper::A4, grouped);
    EXPECT_EQ(one.PageCount(), 1u);
    EXPECT_EQ(one.RowCount(), 1u);
    EXPECT_EQ(one.StyleCount(), 255u);
    const ChartPage page = one.Page(0);
    ASSERT_EQ(page.m_rows.size(), 1u);
    EXPECT_EQ(page.m_rows[0].m_group.size(), 255u);
    // Each style prints in its own drawing colour: the row shows the object's box, not one of them.
    EXPECT_EQ(page.m_rows[0].m_swatch.color, std::nullopt);
    EXPECT_EQ(labels(one), std::vector<std::string>{"Colours 1\u2013255 255 plot styles"});
    EXPECT_NE(std::get<Text>(page.m_frame[1]).text.find("255 plot styles in 1 row,"),
              std::string::npos);

    const CPlotStyleTable stock = StockTable(255, Greys);
    // Colours that share screening form one group, and consecutive numbers join into runs with an
    // en dash, e.g. 1–7 and 10–249.
    EXPECT_EQ(labels(CChartLayout(stock, "acad.ctb", Paper::A4, grouped)),
              (std::vector<std::string>{"Colours 1\u20137, 10\u2013249 247 plot styles",
                                        "Colours 8, 9, 250\u2013255 8 plot styles"}));
    // Tiles group alike; a chosen few keep their order.
    const ChartChoices groupedTiles{ChartArrangement::Tiles, true};
    // Only the listed style indices are charted. 400 lies past the 255 styles and adds nothing.
    // Index 8 is Color_9 (screened) and shows alone by name, and 3, 2 and 9 group as colours 3, 4
    // and 10. Groups follow the order in which they first appear.
    EXPECT_EQ(labels(CChartLayout(stock, "acad.ctb", Paper::A4, groupedTiles,
                                  std::vector<std::size_t>{8, 3, 2, 9, 400})),
              (std::vector<std::string>{"Color_9", "Colours 3, 4, 10"}));

    // A description keeps B and D apart from A and C and is shown after the count; E's own colour
    // leaves it alone, named without a count.
    CPlotStyleTable named;
    for (std::size_t i = 0; i < 5; ++i) {
        CColorStyle& style = named.m_arrStyles.Add();
        style.m_strName = u"Pen " + std::u16string(1, u'A' + i);
        style.m_strDescription = i % 2 == 1 ? u"Walls" : u"";
        style.m_nColor = i == 4 ? 0x102030 : -1;
    }
    EXPECT_EQ(labels(CChartLayout(named, "n.stb", Paper::A4, grouped)),
              (std::vector<std::string>{"Pen A, Pen C 2 plot styles",
                                        "Pen B, Pen D 2 plot styles: Walls", "Pen E"}));
}

// Where a shape may put ink, in millimetres: left, top, right, bottom.
struct Box {
    // Edges that only touch do not meet, since every comparison is strict.
    double left, top, right, bottom;
    bool Meets(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// Boxes that hold the ink of a shape, in millimetres: a frame's four sides, a line's segments.
std::vector<Box> InkOf(const Shape& shape) {
    // Widens the segment's box by the margin on all four sides.
    const auto around = [](Point a, Point b, double margin) {
        return Box{std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin,
                   std::max(a.x, b.x) + margin, std::max(a.y, b.y) + margin};
    };
    if (const Text* text = std::get_if<Text>(&shape)) {
        const double width = TextWidth(text->text, text->size, text->bold);
        const double left = text->align == TextAlign::Left     ? text->x
                            : text->align == TextAlign::Center ? text->x - width / 2
                                                               : text->x - width;
        // From the ascenders to the descenders of the font.
        return {{left, text->y - 0.76 * text->size, left + width, text->y + 0.24 * text->size}};
    }
    if (const FilledRect* rect = std::get_if<FilledRect>(&shape))
        return {{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height}};
    if (const FramedRect* rect = std::get_if<FramedRect>(&shape)) {
        const Point corners[] = {{rect->x, rect->y},
                                 {rect->x + rect->width, rect->y},
                                 {rect->x + rect->width, rect->y + rect->height},
                                 {rect->x, rect->y + rect->height}};
        std::vector<Box> sides;
        for (std::size_t i = 0; i < 4; ++i)
            sides.push_back(around(corners[i], corners[(i + 1) % 4], rect->lineWidth / 2));
        return sides;
    }
    if (const Polyline* line = std::get_if<Polyline>(&shape)) {
        std::vector<Box> segments;
        // Half the width every way: a square end, or a right-angled mitre, reaches that far.
        for (std::size_t i = 0; i + 1 < line->points.size(); ++i)
            segments.push_back(around(line->points[i], line->points[i + 1], line->width / 2));
        return segments;
    }
    const std::vector<Point>& points = std::get<FilledPolygon>(shape).points;
    // Starts inverted so the first point sets every edge; a filled polygon gets no margin.
    Box box{1e9, 1e9, -1e9, -1e9};
    for (const Point& p : points)
        box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
               std::max(box.bottom, p.y)};
    return {box};
}

// No shape is drawn over a text of its page, so that a back-end may draw a page's texts after
// its shapes, together.
TEST(ChartLayout, NoShapeCoversAText) {
    // Sixty styles vary every column. Every seventh has a 90-letter name and every third a long
    // description. Lineweight 4 is 2.11 mm and 5 is past the four entries, while ends 4 and joins
    // 4 and 5 fall outside 0 to 3.
    CPlotStyleTable varied;
    varied.m_nLineweightDisplayUnits = 0;
    for (const double mm : {0.05, 0.35, 1.2, 2.11})
        varied.m_arrCustomLineweights.Add(mm);
    for (std::int32_t i = 0; i < 60; ++i) {
        CColorStyle& style = varied.m_arrStyles.Add();
        style.m_strName =
            i % 7 == 3 ? std::u16string(90, u'W') : u"Pen " + std::u16string(1, u'A' + i % 26);
        style.m_strDescription = i % 3 == 1 ? u"Walls, doors and windows of the ground floor" : u"";
        style.m_nColor = i % 5 == 0 ? -1 : 0x203040 * i;
        style.m_nScreen = 10 * (i % 11);
        style.m_nLineweight = i % 6; // 0: the object's
        style.m_nEndStyle = i % 5;
        style.m_nJoinStyle = i % 6;
    }
    const CPlotStyleTable stock = StockTable(255, Greys);
    const ChartChoices rows{ChartArrangement::Rows, false};
    const ChartChoices tiles{ChartArrangement::Tiles, false};
    const ChartChoices groupedRows{ChartArrangement::Rows, true};
    const ChartChoices groupedTiles{ChartArrangement::Tiles, true};
    // clang-format off
    const struct { const CPlotStyleTable& table; Paper paper; ChartChoices choices; } cases[] = {
        {varied, Paper::A4,     rows},
        {varied, Paper::Letter, tiles},
        {varied, Paper::A3,     groupedRows},
        {stock,  Paper::A4,     rows},
        {stock,  Paper::A4,     tiles},
        {stock,  Paper::Letter, groupedRows},
        {stock,  Paper::A4,     groupedTiles},
    };
    // clang-format on
    for (const auto& c : cases) {
        const CChartLayout layout(c.table, "t.ctb", c.paper, c.choices);
        for (std::size_t index = 0; index < layout.PageCount(); ++index) {
            const ChartPage page = layout.Page(index);
            // Shapes in drawing order: the page frame first, then each row's shapes.
            std::vector<const Shape*> order;
            for (const Shape& shape : page.m_frame)
                order.push_back(&shape);
            for (const ChartRow& row : page.m_rows)
                for (const Shape& shape : row.m_shapes)
                    order.push_back(&shape);
            std::vector<std::pair<Box, const Text*>> texts;
            for (const Shape* shape : order) {
                const std::vector<Box> ink = InkOf(*shape);
                // A text's box joins the list, and only later shapes are checked against it, so a
                // shape drawn before a text on the same spot does not fail.
                if (const Text* text = std::get_if<Text>(shape)) {
                    texts.emplace_back(ink.front(), text);
                    continue;
                }
                for (const auto& [box, text] : texts)
                    for (const Box& part : ink)
                        EXPECT_FALSE(part.Meets(box))
                            << "page " << index << ": '" << text->text << "' under a shape at "
                            << part.left << ", " << part.top << " - " << part.right << ", "
                            << part.bottom;
            }
        }
    }
}
} // namespace
