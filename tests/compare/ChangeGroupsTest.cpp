/*
 * Tests compare::GroupTableDiff, which gathers the per-style differences between two plot style
 * tables into change groups. A shown group is keyed by display column and old and new text, and a
 * hidden group by field key and stored values. The helpers build tables of identical styles and
 * print each group as one line naming its styles, so order and membership can be compared as plain
 * strings. The tests cover group order, colour naming, counts of shown and hidden changes, and
 * agreement with the per-style diff from CompareTables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChangeGroups.h"
#include "StyleColumns.h"

using namespace compare;

namespace {

// The tests' texts are ASCII.
std::string ToUtf8(std::u16string_view text) {
    // Each UTF-16 unit is narrowed to one char, which is correct only because the texts are ASCII.
    return std::string(text.begin(), text.end());
}
std::u16string ToUtf16(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// Red styles named Color_1, Color_2, ... at full screening.
std::vector<CColorStyle> Styles(std::size_t count) {
    std::vector<CColorStyle> styles(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The names are numbered from 1, so index 0 is Color_1.
        styles[i].m_strName = u"Color_" + ToUtf16(std::to_string(i + 1));
        styles[i].m_nScreen = 100;
        styles[i].m_nColor = static_cast<std::int32_t>(0xC3FF0000u);
    }
    return styles;
}

CPlotStyleTable Table(const std::vector<CColorStyle>& styles, bool colorDependent = true) {
    CPlotStyleTable table;
    // The flag decides how styles are paired. A colour-dependent table pairs them by position,
    // while the other kind pairs them by name, as the kinds case below relies on.
    table.m_bAciTableAvailable = colorDependent ? 1 : 0;
    for (const CColorStyle& style : styles)
        table.m_arrStyles.Add(style);
    return table;
}

// One line per group: "Screening 100>95 [0 1 3]", hidden ones by key with their stored values.
std::vector<std::string> Lines(const CGroupedDiff& diff, const CPlotStyleTable& first,
                               const CPlotStyleTable& second) {
    std::vector<std::string> lines;
    for (const CChangeGroup& group : diff.m_groups) {
        std::string line;
        if (group.m_bShown) {
            line = ToUtf8(StyleColumns[group.m_nColumn].m_strTitle) + ' ' + ToUtf8(group.m_strOld) +
                   '>' + ToUtf8(group.m_strNew);
        } else {
            // std::get requires the hidden group's stored values to be int32, which holds for the
            // colour and colour-policy fields these tests print.
            line = std::string(StyleFields[group.m_nField].m_strKey) + ' ' +
                   std::to_string(std::get<std::int32_t>(group.m_old)) + '>' +
                   std::to_string(std::get<std::int32_t>(group.m_new)) +
                   (group.m_visibility == Visibility::PartlyVisible ? " partly" : "");
        }
        line += " [";
        for (std::size_t style : group.m_styles)
            line += ToUtf8(StyleRefName(diff.m_styles[style], first, second)) + ' ';
        // This turns the space after the last name into the closing bracket.
        line.back() = ']';
        lines.push_back(line);
    }
    return lines;
}

TEST(ChangeGroups, EqualChangesFormOneGroupShownColumnsFirstTheLargerFirst) {
    // The second table has seven styles against the first's six, so Color_7 appears as an addition
    // at index 6 of the second table.
    std::vector<CColorStyle> styles = Styles(7); // Color_7 added
    for (std::size_t i : {0u, 1u, 3u, 5u})
        styles[i].m_nScreen = 95;
    styles[2].m_nScreen = 50;
    // A hidden field, the same way in two styles; a colour whose top byte changes too.
    styles[1].m_nColorPolicy = 4;
    styles[4].m_nColorPolicy = 4;
    // This colour differs from the base in its top byte as well. Color_5 therefore gets a shown
    // Red>Green change and also a hidden, partly visible change of the raw value.
    styles[4].m_nColor = 0x0000FF00; // green, top byte 0
    styles[2].m_strDescription = u"pen";
    const CPlotStyleTable first = Table(Styles(6)), second = Table(styles);

    const CGroupedDiff diff = GroupTableDiff(first, second);
    // Shown groups come before hidden ones, in column order. Within Screening, the group of four
    // comes before the group of one.
    EXPECT_EQ(Lines(diff, first, second), (std::vector<std::string>{
                                              "Description >pen [Color_3]",
                                              "Color Red>Green [Color_5]",
                                              "Screening 100>95 [Color_1 Color_2 Color_4 Color_6]",
                                              "Screening 100>50 [Color_3]",
                                              "color -1006698496>65280 partly [Color_5]",
                                              "color_policy 0>4 [Color_2 Color_5]",
                                          }));
    ASSERT_EQ(diff.m_added.size(), 1u);
    EXPECT_EQ(diff.m_styles[diff.m_added[0]].m_nSecond, 6u);
    EXPECT_TRUE(diff.m_removed.empty());
    // Six styles changed: Color_1 to Color_6. The added Color_7 is not counted as a change.
    EXPECT_EQ(diff.m_nChanged, 6u);
    // There are three hidden changes: one partly visible colour on Color_5, plus the colour policy
    // on Color_2 and Color_5.
    EXPECT_EQ(diff.HiddenChanges(), 3u);
    EXPECT_TRUE(diff.ShownChanges());
}

// Within a column, equal-sized groups keep the order of their first styles, whether the column
// needs sorting (screening) or is in order already (end style).
TEST(ChangeGroups, GroupsOfOneSizeKeepTableOrder) {
    std::vector<CColorStyle> styles = Styles(6);
    // These values give two groups of two (80 and 60) and two groups of one (90 and 70). The 80
    // group comes before the 60 group because Color_2 comes before Color_5, not because of the
    // values.
    const std::int32_t screens[] = {90, 80, 70, 80, 60, 60};
    for (std::size_t i = 0; i < styles.size(); ++i) {
        styles[i].m_nScreen = screens[i];
        // Index 0 and 1 get end style 1, index 2 and 3 get 2, and index 4 and 5 get 3. These
        // groups are already in table order.
        styles[i].m_nEndStyle = i < 2 ? 1 : i < 4 ? 2 : 3;
    }
    const CPlotStyleTable first = Table(Styles(6)), second = Table(styles);
    const CGroupedDiff diff = GroupTableDiff(first, second);
    EXPECT_EQ(Lines(diff, first, second), (std::vector<std::string>{
                                              "Screening 100>80 [Color_2 Color_4]",
                                              "Screening 100>60 [Color_5 Color_6]",
                                              "Screening 100>90 [Color_1]",
                                              "Screening 100>70 [Color_3]",
                                              "Line End Style Butt>Square [Color_1 Color_2]",
                                              "Line End Style Butt>Round [Color_3 Color_4]",
                                              "Line End Style Butt>Diamond [Color_5 Color_6]",
                                          }));
}

TEST(ChangeGroups, ColorsOfOneNameShowTheirValues) {
    // 0x7F7F7F and 0x7D7D7D are both "grey 51%"; blue's name is its own.
    std::vector<CColorStyle> styles = Styles(3);
    styles[0].m_nColor = 0x7F7F7F;
    styles[1].m_nColor = 0x7D7D7D;
    styles[2].m_nColor = 0x0000FF;
    const CPlotStyleTable first = Table(Styles(3)), second = Table(styles);
    const CGroupedDiff diff = GroupTableDiff(first, second);
    std::vector<std::string> texts;
    for (const CChangeGroup& group : diff.m_groups)
        if (group.m_bShown)
            texts.push_back(ToUtf8(group.m_strOld) + '>' + ToUtf8(group.m_strNew));
    // Two colours share the name "grey 51%", so their hex values are appended to tell them apart.
    // Blue's name is unique and stays bare.
    EXPECT_EQ(texts, (std::vector<std::string>{"Red>grey 51% (#7F7F7F)", "Red>grey 51% (#7D7D7D)",
                                               "Red>Blue"}));
}

TEST(ChangeGroups, ChangesTheListDoesNotShowAreCountedApart) {
    std::vector<CColorStyle> styles = Styles(4);
    for (CColorStyle& style : styles)
        style.m_nColor = 0x00FF0000; // the same red, another top byte
    const CPlotStyleTable first = Table(Styles(4));
    CPlotStyleTable second = Table(styles);
    second.m_strDescription = u"half size";
    second.m_arrCustomLineweights.Add(0.25);
    const CGroupedDiff diff = GroupTableDiff(first, second);
    EXPECT_FALSE(diff.ShownChanges());
    // The four styles change only hidden colour bits, so the change is the same in each and they
    // form a single group.
    ASSERT_EQ(diff.m_groups.size(), 1u);
    EXPECT_EQ(diff.m_groups[0].m_styles.size(), 4u);
    EXPECT_EQ(diff.HiddenChanges(), 4u + 1u + 1u); // four colours, the description, a lineweight

    // Styles paired by name: the removed ones are listed, and they show in the list.
    const CPlotStyleTable named = Table(Styles(2), false);
    const CGroupedDiff kinds = GroupTableDiff(first, named);
    // Pairing by name matches Color_1 and Color_2, which leaves Color_3 and Color_4 of the first
    // table as removed.
    EXPECT_EQ(kinds.m_removed.size(), 2u);
    EXPECT_TRUE(kinds.ShownChanges());
    EXPECT_EQ(kinds.HiddenChanges(), 1u); // aci_table_available
}

// Many styles, some unchanged, others changed in several fields in a few ways each: every
// group holds exactly the styles whose own differences have its change, in table order.
TEST(ChangeGroups, EachGroupHoldsExactlyTheStylesOfItsChange) {
    const std::vector<CColorStyle> before = Styles(300);
    // Each style differs from the base only where the loop changes it. Every seventh style,
    // starting at index 3, is left unchanged.
    std::vector<CColorStyle> after = before;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i % 7 == 3)
            continue; // unchanged
        // For example, index 4 gets screening 91 and lineweight 4.
        after[i].m_nScreen = static_cast<std::int32_t>(90 + i % 3);
        if (i % 2 == 0)
            after[i].m_nLineweight = static_cast<std::int32_t>(i % 5);
        if (i % 11 == 0)
            after[i].m_strDescription = u"pen " + ToUtf16(std::to_string(i));
        if (i % 5 == 1)
            after[i].m_nFillStyle = 74;
    }
    const CPlotStyleTable first = Table(before), second = Table(after);
    const CGroupedDiff grouped = GroupTableDiff(first, second);
    const CTableDiff diff = CompareTables(first, second);
    // Both diffs index their styles the same way, so a group's m_styles can be compared directly
    // with indices counted here.
    ASSERT_EQ(grouped.m_styles.size(), diff.m_styles.size());
    std::size_t memberships = 0;
    for (const CChangeGroup& group : grouped.m_groups) {
        std::vector<std::size_t> expected;
        for (std::size_t at = 0; at < diff.m_styles.size(); ++at)
            for (const CFieldChange& change : diff.m_styles[at].m_fields) {
                if (change.m_nField != group.m_nField)
                    continue;
                // A hidden group expects the styles whose field change is not fully visible and
                // has the same stored values. A shown group expects those with a matching cell.
                if (!group.m_bShown && change.m_visibility != Visibility::Visible &&
                    change.m_old == group.m_old && change.m_new == group.m_new)
                    expected.push_back(at);
                for (const CCellChange& cell : change.m_cells)
                    if (group.m_bShown && cell.m_nColumn == group.m_nColumn &&
                        cell.m_strOld == group.m_strOld && cell.m_strNew == group.m_strNew)
                        expected.push_back(at);
            }
        EXPECT_EQ(group.m_styles, expected) << StyleFields[group.m_nField].m_strKey;
        memberships += group.m_styles.size();
    }
    std::size_t changes = 0;
    for (const CStyleDiff& style : diff.m_styles)
        for (const CFieldChange& change : style.m_fields)
            changes += change.m_cells.size() + (change.m_visibility != Visibility::Visible);
    // Equal totals mean that no change is missing from the groups and none is counted in two of
    // them.
    EXPECT_EQ(memberships, changes);
}

} // namespace
