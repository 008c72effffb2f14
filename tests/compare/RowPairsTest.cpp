#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RowPairs.h"
#include "StyleColumns.h"

using namespace compare;

namespace {

CColorStyle Style(std::u16string name, std::int32_t screen = 100, std::int32_t lineweight = 1) {
    CColorStyle style;
    style.m_strName = std::move(name);
    style.m_nScreen = screen;
    style.m_nLineweight = lineweight;
    style.m_nColor = static_cast<std::int32_t>(0xC3FF0000u);
    return style;
}

CPlotStyleTable Table(const std::vector<CColorStyle>& styles, bool colorDependent,
                      double firstLineweight = 0.25) {
    CPlotStyleTable table;
    table.m_bAciTableAvailable = colorDependent ? 1 : 0;
    table.m_arrCustomLineweights.Add(firstLineweight);
    for (const CColorStyle& style : styles)
        table.m_arrStyles.Add(style);
    return table;
}

std::size_t ColumnOf(std::u16string_view title) {
    for (std::size_t column = 0; column < StyleColumns.size(); ++column)
        if (StyleColumns[column].m_strTitle == title)
            return column;
    return NoPosition;
}

struct Row {
    std::size_t m_nFirst, m_nSecond;
    std::vector<std::u16string_view> m_changed; // titles of the changed cells
    bool m_bDiffers;
};

void ExpectRows(const std::vector<CRowPair>& rows, const std::vector<Row>& expected) {
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t at = 0; at < rows.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(rows[at].m_nFirst, expected[at].m_nFirst);
        EXPECT_EQ(rows[at].m_nSecond, expected[at].m_nSecond);
        std::uint32_t cells = 0;
        for (std::u16string_view title : expected[at].m_changed)
            cells |= 1u << ColumnOf(title);
        EXPECT_EQ(rows[at].m_nChangedCells, cells);
        EXPECT_EQ(rows[at].Differs(), expected[at].m_bDiffers);
    }
}

constexpr std::size_t None = NoPosition;

} // namespace

// Named tables pair by name: removed rows stay where the first table had them, added ones follow
// the second table's style before them, and only the cells that differ are marked.
TEST(RowPairs, NamedTablesPairByNameAddedRowsFollowTheirNeighbour) {
    const CPlotStyleTable first =
        Table({Style(u"A"), Style(u"B"), Style(u"C"), Style(u"D")}, false);
    const CPlotStyleTable second =
        Table({Style(u"X"), Style(u"A"), Style(u"C", 95), Style(u"E"), Style(u"D")}, false);
    const std::vector<CRowPair> rows = PairRows(first, second);
    ExpectRows(rows, {{None, 0, {}, true},
                      {0, 1, {}, false},
                      {1, None, {}, true},
                      {2, 2, {u"Screening"}, true},
                      {None, 3, {}, true},
                      {3, 4, {}, false}});

    // Next and previous change, from outside the rows and from a row.
    const std::vector<std::pair<std::size_t, bool>> steps = {
        {None, true}, {0, true}, {2, true}, {4, true}, {None, false}, {3, false}, {0, false}};
    const std::vector<std::size_t> found = {0, 2, 3, None, 4, 2, None};
    for (std::size_t k = 0; k < steps.size(); ++k)
        EXPECT_EQ(NextChangedRow(rows, steps[k].first, steps[k].second), found[k]) << k;
}

// Colour-dependent tables pair by colour number; a changed lineweight table changes the cell of
// every style that reads it though no style's field changed.
TEST(RowPairs, ColorDependentTablesPairByNumberLineweightTableShowsInCells) {
    const CPlotStyleTable first = Table({Style(u"Color_1"), Style(u"Color_2", 100, 0)}, true, 0.25);
    const CPlotStyleTable second =
        Table({Style(u"Color_1"), Style(u"Color_2", 100, 0), Style(u"Color_3")}, true, 0.5);
    ExpectRows(PairRows(first, second),
               {{0, 0, {u"Lineweight"}, true}, {1, 1, {}, false}, {None, 2, {}, true}});
}
