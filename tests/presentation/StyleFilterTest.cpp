/*
 * Checks the style filter language, column lookup, natural sorting and name suggestions against a
 * fixed five-row table. CStyleFilter parses an expression once. FilterStyleRows applies it to a
 * table's styles and MatchesRow applies it to cell texts a front end already holds; both must keep
 * the same rows, in the order of the row list passed in. Bare words must each occur somewhere in
 * the row, while a column with =, ~, <, <=, > or >= tests one cell, and a term that cannot be read
 * leaves the filter empty with an error that names it. Sorting by style values and sorting by cell
 * texts must also agree.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "StyleColumns.h"
#include "StyleFilter.h"

namespace {

using Rows = std::vector<std::size_t>;

// Holds only the fields the filter and sort cases read; lineweight is a position into the list
// that FixtureTable adds, so 2 means 0.35 mm.
struct FixtureStyle {
    const char16_t* name;
    const char16_t* description;
    std::int32_t color;
    std::int32_t pen; // the assigned pen; 0 shows "Automatic"
    std::int32_t screen;
    std::int32_t linetype;   // 31 shows "Use object linetype"
    std::int32_t lineweight; // position in {0.25, 0.35, 0.5}; 0 shows "Use object lineweight"
    std::int32_t end;
    std::int32_t join;
};

// Five styles whose cells differ in the ways the language and the sort care about.
// clang-format off
const FixtureStyle Fixture[] = {
    {u"Color_1",  u"",                      0xFF0000, 0,  100, 31, 2, 0, 0},
    {u"Color_10", u"Thick border",          0x00FF00, 7,  50,  2,  3, 2, 2},
    {u"Color_2",  u"thin \"hatch\" lines",  0x123456, 3,  100, 0,  0, 4, 1},
    {u"Stra\u00dfe \u03a9", u"Red pen",     0x0000FF, 12, 0,   31, 2, 1, 0},
    {u"\u0416\u0415\u041b\u0422\u042b\u0419", u"a=b", 0x0000FF, 0, 100, 5, 1, 0, 0},
};
// clang-format on

CPlotStyleTable FixtureTable(std::int32_t displayUnits = 0) {
    CPlotStyleTable table;
    for (double millimetres : {0.25, 0.35, 0.5})
        table.m_arrCustomLineweights.Add(millimetres);
    table.m_nLineweightDisplayUnits = displayUnits;
    for (const FixtureStyle& row : Fixture) {
        // Fields not set below keep a default style's values, which the last filter case expects
        // to show as no for dithering, grayscale and adaptive, and as Automatic for the virtual
        // pen.
        CColorStyle& style = table.m_arrStyles.Add();
        style.m_strName = row.name;
        style.m_strDescription = row.description;
        style.m_nColor = row.color;
        style.m_nPhysicalPenNumber = row.pen;
        style.m_nScreen = row.screen;
        style.m_nLinetype = row.linetype;
        style.m_nLineweight = row.lineweight;
        style.m_nEndStyle = row.end;
        style.m_nJoinStyle = row.join;
    }
    return table;
}

// Every row in table order, which is what an empty or failed filter is expected to return.
const Rows All = {0, 1, 2, 3, 4};

// = takes the whole cell, by value where both sides are numbers (screening=100.00 matches 100) and
// otherwise as text in any case; ~ takes a substring; < and the like compare numbers only, so a
// cell such as "Automatic" never matches them. Case is ignored beyond ASCII too, as the Cyrillic
// and Greek cases show. A worked case: linetype<3 keeps row 1 (2) and row 2 (0), while rows 0 and
// 3 show the object linetype and row 4 has 5.
TEST(StyleFilter, ExpressionsSelectTheirStyles) {
    // clang-format off
    const struct {
        const char16_t* expression;
        Rows rows;
        // In inches 0.35 mm shows as 0.0138", so lineweight=0.0138 finds rows 0 and 3; 0.25 mm
        // shows as 0.0098", which falls below >0.01 and leaves row 4 out.
        std::int32_t units = 0; // 1: the table shows inches
    } cases[] = {
        {u"",                                  All},
        {u"   ",                               All},
        {u"color_1",                           {0, 1}},   // a substring of Color_10 too
        {u"red",                               {0, 3}},   // the colour "Red", the description "Red pen"
        {u"red pen",                           {3}},      // every word must hold
        {u"\"red pen\"",                       {3}},
        {u"\"thin \"\"hatch\"\" lines\"",      {2}},      // "" inside quotes is one quote
        {u"\"a=b\"",                           {4}},      // quoted operators are text
        {u"\u0436\u0435\u043b\u0442\u044b\u0439", {4}},   // Cyrillic in the other case
        {u"STRASSE",                           {}},       // no expansion of ß
        {u"\u03c9",                            {3}},
        {u"lineweight=0.35",                   {0, 3}},
        {u"LineWeight=.35",                    {0, 3}},
        {u"lineweight = 0.350",                {0, 3}},   // white space around the operator
        {u"Lineweight>=0.35",                  {0, 1, 3}},
        {u"lineweight< 0.35",                  {4}},      // "Use object lineweight" has no number
        {u"lineweight=0.0138",                 {0, 3}, 1},
        {u"lineweight>0.01",                   {0, 1, 3}, 1},
        {u"lineweight=\"use object lineweight\"", {2}},
        {u"lineweight~0.3",                    {0, 3}},
        {u"screening=100",                     {0, 2, 4}},
        {u"screening=100.00 pen=automatic",    {0, 4}},
        {u"pen>5",                             {1, 3}},   // by value: 12 > 5, "Automatic" never
        {u"\"Use assigned pen #\"=7",          {1}},
        {u"pen<=-1",                           {}},
        {u"linetype<3",                        {1, 2}},
        {u"linetype=\"Use object linetype\"",  {0, 3}},
        {u"name=color_1",                      {0}},      // whole text, any case
        {u"NAME~color_1",                      {0, 1}},
        {u"name=color",                        {}},
        {u"description=",                      {0}},
        {u"end=round",                         {1}},
        {u"\"line end style\"=ROUND",          {1}},
        {u"join=round end~ro",                 {1}},
        {u"join=bevel red",                    {}},
        {u"color=red",                         {0}},
        {u"color~blue",                        {3, 4}},
        {u"dithering=no grayscale=no adaptive=no virtual=automatic", All},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expression,
                                 c.expression + std::char_traits<char16_t>::length(c.expression)));
        const CPlotStyleTable table = FixtureTable(c.units);
        const CStyleFilter filter(c.expression);
        // Every expression here must parse; an error would leave the filter empty and show every
        // row.
        EXPECT_TRUE(filter.Error().empty());
        EXPECT_EQ(FilterStyleRows(filter, table), c.rows);
        // A front end that holds the cell texts gets the same rows.
        Rows byCells;
        for (std::size_t row = 0; row < table.m_arrStyles.GetSize(); ++row) {
            const auto cells = FormatStyleRow(table.m_arrStyles[row], table);
            const std::vector<std::u16string_view> views(cells.begin(), cells.end());
            // The views point into cells, which lives until the end of this iteration.
            if (filter.MatchesRow(views))
                byCells.push_back(row);
        }
        EXPECT_EQ(byCells, c.rows);
        // Passing the rows backwards must give the matches backwards, because the filter keeps the
        // given order and does not sort.
        const Rows backwards = {4, 3, 2, 1, 0};
        const Rows inOrder = FilterStyleRows(filter, table, backwards);
        EXPECT_EQ(inOrder, Rows(c.rows.rbegin(), c.rows.rend()));
    }
}

// One bad term voids the whole expression: "red colr=red" would otherwise keep rows 0 and 3
// through the word red. A suggestion appears only for a close name, and a comparison on a column
// with no numbers, such as Name, is rejected at parse time instead of matching nothing.
TEST(StyleFilter, AnUnreadableTermSaysWhichAndWhyAndFiltersNothingAway) {
    // clang-format off
    const struct {
        const char16_t* expression;
        const char16_t* error;
    } cases[] = {
        {u"red colr=red",     u"\"colr=red\": there is no column \"colr\" (did you mean color?)"},
        {u"Lineweigth>1",     u"\"Lineweigth>1\": there is no column \"Lineweigth\" (did you mean lineweight?)"},
        {u"frob=1",           u"\"frob=1\": there is no column \"frob\""},
        {u"name<5",           u"\"name<5\": < compares numbers, and Name holds none"},
        {u"screening >= high", u"\"screening >= high\": >= needs a number, not \"high\""},
        {u"pen>",             u"\"pen>\": > needs a number, not \"\""},
        {u"red \"pen",        u"\"\"pen\": the quote is not closed"},
        {u"=red",             u"\"=red\": no column before ="},
    };
    // clang-format on
    const CPlotStyleTable table = FixtureTable();
    for (const auto& c : cases) {
        const CStyleFilter filter(c.expression);
        EXPECT_EQ(filter.Error(), c.error);
        EXPECT_TRUE(filter.IsEmpty());
        EXPECT_EQ(FilterStyleRows(filter, table), All);
    }
}

// Full titles and short names match in any case; a partial word such as "line", the spelling
// "colour" and the empty name find nothing.
TEST(FindStyleColumn, TitlesAndShortNamesInAnyCase) {
    const struct {
        const char16_t* name;
        std::optional<std::size_t> column;
    } cases[] = {
        {u"name", 0},
        {u"DESCRIPTION", 1},
        {u"Color", 2},
        {u"enable dithering", 3},
        {u"grayscale", 4},
        {u"Use Assigned Pen #", 5},
        {u"pen", 5},
        {u"virtual", 6},
        {u"Virtual pen #", 6},
        {u"screening", 7},
        {u"linetype", 8},
        {u"adaptive", 9},
        {u"lineweight", 10},
        {u"END", 11},
        {u"line join style", 12},
        {u"colour", {}},
        {u"", {}},
        {u"line", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindStyleColumn(c.name), c.column);
        if (c.column) {
            // The short name of each column must lead back to that same column.
            EXPECT_EQ(FindStyleColumn(StyleColumnShortName(*c.column)), c.column);
        }
    }
}

// Both sorts must be stable, and the descending sort starts from the ascending result. Rows 0 and
// 3 share lineweight position 2 and stay 0 before 3 in both directions; rows 0, 2 and 4 all hold
// screening 100 and keep that order both ways.
TEST(SortStyleRows, ByValueNaturallyStableBothWays) {
    // clang-format off
    const struct {
        std::size_t column;
        Rows ascending;
        Rows descending;
    } cases[] = {
        {0,  {0, 2, 1, 3, 4}, {4, 3, 1, 2, 0}},  // Color_2 before Color_10
        {10, {2, 4, 0, 3, 1}, {1, 0, 3, 4, 2}},  // "Use object lineweight" first; equal keep order
        {5,  {0, 4, 2, 1, 3}, {3, 1, 2, 0, 4}},  // "Automatic" first, then 3, 7, 12 by value
        {7,  {3, 1, 0, 2, 4}, {0, 2, 4, 1, 3}},
        {8,  {0, 3, 2, 1, 4}, {4, 1, 2, 0, 3}},  // "Use object linetype" before 0
        {11, {0, 4, 1, 3, 2}, {2, 3, 1, 0, 4}},  // Butt, Butt, Round, Square, Use object...
        {1,  {0, 4, 3, 1, 2}, {2, 1, 3, 4, 0}},  // empty first; "thin" and "Thick" by letters
    };
    // clang-format on
    const CPlotStyleTable table = FixtureTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Rows rows = All;
        SortStyleRows(rows, table, c.column, false);
        EXPECT_EQ(rows, c.ascending);
        SortStyleRows(rows, table, c.column, true);
        EXPECT_EQ(rows, c.descending);
        std::u16string cell;
        Rows byCells = All;
        // The lambda formats into one shared string, so each view it returns holds only until its
        // next call; the cell sort must still match the table sort.
        SortRowsByCells(byCells, c.column, false, [&](std::size_t row) -> std::u16string_view {
            cell = FormatCellText(c.column, table.m_arrStyles[row], table);
            return cell;
        });
        EXPECT_EQ(byCells, c.ascending);
    }
    // Sorting a filtered subset sorts only those rows.
    Rows some = {3, 1, 4};
    // Rows 3, 1 and 4 hold screening 0, 50 and 100, already ascending, so they stay where they are
    // and no other row is added.
    SortStyleRows(some, table, 7, false);
    EXPECT_EQ(some, (Rows{3, 1, 4}));
}

// Digit runs compare by value, so a007 equals a7 and runs too long for 64 bits still sort in
// order; letters compare without case, É against é included. Each pair is also checked reversed,
// so the sign must be consistent.
TEST(CompareNaturally, DigitsByValueLettersWithoutCase) {
    const struct {
        const char16_t* a;
        const char16_t* b;
        int order;
    } cases[] = {
        {u"Color_2", u"Color_10", -1},
        {u"color_10", u"Color_9", 1},
        {u"a007", u"a7", 0},
        {u"abc", u"ABD", -1},
        {u"x", u"x1", -1},
        {u"", u"", 0},
        {u"99999999999999999999999", u"100000000000000000000000", -1},
        {u"\u00c9", u"\u00e9", 0},
    };
    for (const auto& c : cases) {
        const int order = CompareNaturally(c.a, c.b);
        // Reduces any result to -1, 0 or 1, since only its sign is checked.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        const int reverse = CompareNaturally(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order);
    }
}

// Where a name matches except for case (color_1 and Color_1), that name is the only suggestion.
// Otherwise close names come nearest first, the duplicate Color_1 is listed once, a far name gets
// nothing, and the third argument caps the count.
TEST(NearestNames, CloseNamesNearestFirstOnlyTheSameInAnotherCaseWhereThereIsOne) {
    const std::vector<std::u16string_view> names = {u"Color_10", u"Color_1", u"Other", u"Color_1",
                                                    u"Lineweight"};
    EXPECT_EQ(NearestNames(u"color_1", names), (std::vector<std::u16string_view>{u"Color_1"}));
    EXPECT_EQ(NearestNames(u"colr_1", names),
              (std::vector<std::u16string_view>{u"Color_1", u"Color_10"}));
    EXPECT_EQ(NearestNames(u"Lineweigth", names),
              (std::vector<std::u16string_view>{u"Lineweight"}));
    EXPECT_TRUE(NearestNames(u"zzz", names).empty());
    EXPECT_EQ(NearestNames(u"colr_1", names, 1).size(), 1u);
}

} // namespace
