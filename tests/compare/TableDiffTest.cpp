/*
 * Checks how CompareTables pairs the styles of two plot style tables and reports per-field,
 * lineweight-table and table-setting differences, and that VisitTableDiff, SummarizeTableDiff and
 * SameTables agree with it. Small builders make tables from compact "name/description" entries,
 * and Entries and StyleEvent flatten a diff into short strings, so each parameterized case states
 * its expected result in one row. Pairing cases cover position and name pairing. Field cases
 * change one stored field at a time and check its cells and visibility. Settings cases change the
 * lineweight list, its units or the table kind, and the visitor test replays the same diff through
 * a callback that can stop early.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "StyleColumns.h"
#include "StyleFields.h"
#include "TableDiff.h"

using namespace compare;

namespace {

// "name" or "name/description": the description lets two styles of one name differ.
CColorStyle Style(std::u16string_view entry) {
    CColorStyle style;
    // find returns npos when there is no slash, and substr(0, npos) then takes the whole entry, so
    // "A" becomes a name with an empty description and "/a" an empty name with description "a".
    const std::size_t slash = entry.find(u'/');
    style.m_strName = std::u16string(entry.substr(0, slash));
    if (slash != std::u16string_view::npos)
        style.m_strDescription = std::u16string(entry.substr(slash + 1));
    return style;
}

CPlotStyleTable Table(bool colorDependent, std::vector<std::u16string_view> styles,
                      std::vector<double> lineweights = {}, std::int32_t units = 1) {
    CPlotStyleTable table;
    table.m_bAciTableAvailable = colorDependent ? 1 : 0;
    table.m_nLineweightDisplayUnits = units;
    // Styles are appended in the given order, so index i of the list is the position that m_nFirst
    // or m_nSecond reports for that style.
    for (std::u16string_view entry : styles)
        table.m_arrStyles.Add(Style(entry));
    // Lineweight entries are appended in order, and the cases read a style's m_nLineweight as a
    // 1-based position in this list: in {0.25, 0.35}, 1 names 0.25 and 2 names 0.35.
    for (double value : lineweights)
        table.m_arrCustomLineweights.Add(value);
    return table;
}

// The style entries in a few characters each: "~1:0" changed (first:second), "-2", "+3".
std::string Entries(const CTableDiff& diff) {
    std::string text;
    // Entries come out in the diff's own order; identical pairs never appear, so two equal tables
    // give an empty string.
    for (const CStyleDiff& style : diff.m_styles) {
        if (!text.empty())
            text += ' ';
        switch (style.m_change) {
        case StyleChange::Changed:
            text += '~' + std::to_string(style.m_nFirst) + ':' + std::to_string(style.m_nSecond);
            break;
        case StyleChange::Removed:
            text += '-' + std::to_string(style.m_nFirst);
            break;
        case StyleChange::Added:
            // An added style has no first position, so its index in the second table is printed
            // instead.
            text += '+' + std::to_string(style.m_nSecond);
            break;
        }
    }
    return text;
}

// One row of PairingTest: the kind and style entries of each table, the pairing mode CompareTables
// should pick, and the Entries text it should yield.
struct PairingCase {
    const char* label;
    bool firstColorDependent;
    std::vector<std::u16string_view> first;
    bool secondColorDependent;
    std::vector<std::u16string_view> second;
    Pairing pairing;
    std::string entries;
};

// When both tables are color-dependent, styles pair by position whatever their names, so A/x
// against C/x is a change at 0:0. In every other combination they pair by exact name, with case
// and trailing spaces counting. Duplicated names pair in order of appearance: in DuplicatesMoved,
// the first table's A/1 and A/2 meet the second's A/2 and A/1, giving ~0:0 and ~2:1, while B/x at
// 1 and 2 is identical and left out.
class PairingTest : public ::testing::TestWithParam<PairingCase> {};

TEST_P(PairingTest, PairsAndListsStylesInTableOrder) {
    // In NameAcrossPositions, A/x at 0 meets A/w at 1 and is changed (~0:1), B has no partner and
    // is removed, C/z matches exactly and is omitted, and D is added at second position 2; changed
    // and removed entries come in first-table order, and additions follow.
    const PairingCase& c = GetParam();
    const CTableDiff diff = CompareTables(Table(c.firstColorDependent, c.first),
                                          Table(c.secondColorDependent, c.second));
    EXPECT_EQ(diff.m_pairing, c.pairing);
    // m_bKindsDiffer must hold exactly when one table is color-dependent and the other is not,
    // whatever the styles are.
    EXPECT_EQ(diff.m_bKindsDiffer, c.firstColorDependent != c.secondColorDependent);
    EXPECT_EQ(Entries(diff), c.entries);
    // The three counters must equal a tally of the entry kinds the diff lists.
    std::size_t changed = 0, added = 0, removed = 0;
    for (const CStyleDiff& style : diff.m_styles) {
        changed += style.m_change == StyleChange::Changed;
        added += style.m_change == StyleChange::Added;
        removed += style.m_change == StyleChange::Removed;
        // An added entry is looked up in the second table and every other entry in the first,
        // matching the index Entries prints for it.
        const CPlotStyleTable& source = style.m_change == StyleChange::Added
                                            ? Table(c.secondColorDependent, c.second)
                                            : Table(c.firstColorDependent, c.first);
        const std::size_t at =
            style.m_change == StyleChange::Added ? style.m_nSecond : style.m_nFirst;
        EXPECT_EQ(style.m_strName, source.m_arrStyles[at].m_strName);
    }
    EXPECT_EQ(diff.m_nChanged, changed);
    EXPECT_EQ(diff.m_nAdded, added);
    EXPECT_EQ(diff.m_nRemoved, removed);
    // Same needs both no style entries and equal kinds, so MixedKindsReordered, which has no
    // entries but differing kinds, is not Same.
    EXPECT_EQ(diff.Same(), c.entries.empty() && !diff.m_bKindsDiffer);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PairingTest, ::testing::Values(
    PairingCase{"PositionIgnoresNames",      true,  {u"A/x", u"B/y"},          true,  {u"C/x", u"B/z"},          Pairing::ByPosition, "~0:0 ~1:1"},
    PairingCase{"PositionSecondLonger",      true,  {u"A", u"B"},              true,  {u"A", u"B", u"C"},        Pairing::ByPosition, "+2"},
    PairingCase{"PositionSecondShorter",     true,  {u"A", u"B", u"C"},        true,  {u"A"},                    Pairing::ByPosition, "-1 -2"},
    PairingCase{"PositionSameOrderSame",     true,  {u"A", u"B"},              true,  {u"A", u"B"},              Pairing::ByPosition, ""},
    PairingCase{"NameAcrossPositions",       false, {u"A/x", u"B/y", u"C/z"},  false, {u"C/z", u"A/w", u"D/v"},  Pairing::ByName,     "~0:1 -1 +2"},
    PairingCase{"NameIsExact",               false, {u"a", u"A "},             false, {u"A", u"A "},             Pairing::ByName,     "-0 +0"},
    PairingCase{"DuplicatesPairInOrder",     false, {u"A/1", u"A/2", u"A/3"},  false, {u"A/1", u"A/3"},          Pairing::ByName,     "~1:1 -2"},
    PairingCase{"DuplicatesMoved",           false, {u"A/1", u"B/x", u"A/2"},  false, {u"A/2", u"A/1", u"B/x"},  Pairing::ByName,     "~0:0 ~2:1"},
    PairingCase{"EmptyNamesPairToo",         false, {u"/a", u"/b"},            false, {u"/b"},                   Pairing::ByName,     "~0:0 -1"},
    PairingCase{"MixedKindsPairByName",      true,  {u"Color_1", u"Color_2"},  false, {u"Color_2", u"Normal"},   Pairing::ByName,     "-0 +1"},
    PairingCase{"MixedKindsReordered",       false, {u"A", u"B"},              true,  {u"B", u"A"},              Pairing::ByName,     ""},
    PairingCase{"BothEmpty",                 false, {},                        false, {},                        Pairing::ByName,     ""}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

struct CellText {
    // The expected cell: its column among the style columns (0 name, 1 description, 2 color in
    // these cases) and its displayed text before and after.
    std::size_t column;
    std::u16string oldText, newText;
};

// before runs on both styles and after only on the new one, so after names the single field that
// must differ. key, the stored values, visibility and cells are what that one field change has to
// report.
struct FieldCase {
    const char* label;
    std::function<void(CColorStyle&)> before, after;
    std::string key;
    FieldValue oldValue, newValue;
    Visibility visibility;
    std::vector<CellText> cells;
};

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, ReportsStoredValuesAndTheCellsThatShowThem) {
    const FieldCase& c = GetParam();
    // Both tables are color-dependent with equal lineweight lists, so the two unnamed styles pair
    // by position, and only the field under test can differ.
    CPlotStyleTable first = Table(true, {}, {0.25, 0.35});
    CPlotStyleTable second = Table(true, {}, {0.25, 0.35});
    // Add() appends a default style, and the setters below fill it through the returned reference.
    CColorStyle& oldStyle = first.m_arrStyles.Add();
    CColorStyle& newStyle = second.m_arrStyles.Add();
    // The before setter goes to both styles, so they share every value except what after changes.
    c.before(oldStyle);
    c.before(newStyle);
    c.after(newStyle);

    const CTableDiff diff = CompareTables(first, second);
    ASSERT_EQ(diff.m_styles.size(), 1u);
    const CStyleDiff& style = diff.m_styles[0];
    EXPECT_EQ(style.m_change, StyleChange::Changed);
    ASSERT_EQ(style.m_fields.size(), 1u);
    // In the Lineweight case, m_nLineweight 1 and 2 name the list's 0.25 and 0.35, shown as
    // 0.0098" and 0.0138", which are 0.25 and 0.35 divided by 25.4 to four places. In
    // LineweightNoneYet, 0 to -3 changes no cell, so it is NotVisible.
    const CFieldChange& field = style.m_fields[0];
    // StyleFields maps the reported field index back to its record key, such as "color" or
    // "lineweight".
    EXPECT_EQ(StyleFields[field.m_nField].m_strKey, c.key);
    EXPECT_EQ(field.m_old, c.oldValue);
    // NegativeZero expects -0.0 against 0.0 to be a change, so the comparison tells apart two
    // values that == treats as equal.
    EXPECT_EQ(field.m_new, c.newValue);
    // ColorTopByte changes only the top byte (0xFF0000 to 0x01FF0000), so the Red cell stays and
    // the field is NotVisible. PolicyAllBits goes from 0 to 7: bits 1 and 2 show in columns 3 and
    // 4, but bit 4 shows nowhere, as PolicyOtherBit (1 to 5) proves, hence PartlyVisible.
    EXPECT_EQ(field.m_visibility, c.visibility);
    // Cells are compared in order, so a case must list them in the order the diff gives, column 3
    // before column 4.
    ASSERT_EQ(field.m_cells.size(), c.cells.size());
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
        EXPECT_EQ(field.m_cells[i].m_nColumn, c.cells[i].column);
        EXPECT_EQ(field.m_cells[i].m_strOld, c.cells[i].oldText);
        EXPECT_EQ(field.m_cells[i].m_strNew, c.cells[i].newText);
    }
    // No case touches the lineweight list, so a style field change alone must not mark the
    // lineweight table as changed.
    EXPECT_FALSE(diff.LineweightTableChanged());
}

// Used as before when a case starts both styles from defaults.
void Nothing(CColorStyle&) {}

using V = Visibility;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FieldTest, ::testing::Values(
    FieldCase{"Name",             Nothing, [](auto& s) { s.m_strName = u"Pen"; },                    "name",                u"", u"Pen",                         V::Visible,       {{0, u"", u"Pen"}}},
    FieldCase{"LocalizedName",    Nothing, [](auto& s) { s.m_strLocalizedName = u"Stift"; },         "localized_name",      u"", u"Stift",                       V::NotVisible,    {}},
    FieldCase{"Description",      Nothing, [](auto& s) { s.m_strDescription = u"thin"; },            "description",         u"", u"thin",                        V::Visible,       {{1, u"", u"thin"}}},
    FieldCase{"Color",            [](auto& s) { s.m_nColor = 0xFF0000; },
                                  [](auto& s) { s.m_nColor = 0x00FF00; },                            "color",               0xFF0000, 0x00FF00,                  V::Visible,       {{2, u"Red", u"Green"}}},
    FieldCase{"ColorTopByte",     [](auto& s) { s.m_nColor = 0xFF0000; },
                                  [](auto& s) { s.m_nColor = 0x01FF0000; },                          "color",               0xFF0000, 0x01FF0000,                V::NotVisible,    {}},
    FieldCase{"ColorBoth",        [](auto& s) { s.m_nColor = 0xFF0000; },
                                  [](auto& s) { s.m_nColor = -16776961; },                           "color",               0xFF0000, -16776961,                 V::PartlyVisible, {{2, u"Red", u"Blue"}}},
    FieldCase{"ModeColor",        Nothing, [](auto& s) { s.m_nModeColor = 7; },                      "mode_color",          0, 7,                                V::NotVisible,    {}},
    FieldCase{"PolicyGrayscale",  [](auto& s) { s.m_nColorPolicy = 1; },
                                  [](auto& s) { s.m_nColorPolicy = 3; },                             "color_policy",        1, 3,                                V::Visible,       {{4, u"no", u"yes"}}},
    FieldCase{"PolicyOtherBit",   [](auto& s) { s.m_nColorPolicy = 1; },
                                  [](auto& s) { s.m_nColorPolicy = 5; },                             "color_policy",        1, 5,                                V::NotVisible,    {}},
    FieldCase{"PolicyAllBits",    Nothing, [](auto& s) { s.m_nColorPolicy = 7; },                    "color_policy",        0, 7,                                V::PartlyVisible, {{3, u"no", u"yes"}, {4, u"no", u"yes"}}},
    FieldCase{"PhysicalPen",      Nothing, [](auto& s) { s.m_nPhysicalPenNumber = 7; },              "physical_pen_number", 0, 7,                                V::Visible,       {{5, u"Automatic", u"7"}}},
    FieldCase{"VirtualPen",       Nothing, [](auto& s) { s.m_nVirtualPenNumber = -1; },              "virtual_pen_number",  0, -1,                               V::Visible,       {{6, u"Automatic", u"-1"}}},
    FieldCase{"Screen",           Nothing, [](auto& s) { s.m_nScreen = 100; },                       "screen",              0, 100,                              V::Visible,       {{7, u"0", u"100"}}},
    FieldCase{"LinepatternSize",  Nothing, [](auto& s) { s.m_dLinepatternSize = 0.5; },              "linepattern_size",    0.0, 0.5,                            V::NotVisible,    {}},
    FieldCase{"NegativeZero",     Nothing, [](auto& s) { s.m_dLinepatternSize = -0.0; },             "linepattern_size",    0.0, -0.0,                           V::NotVisible,    {}},
    FieldCase{"Linetype",         [](auto& s) { s.m_nLinetype = 31; },
                                  [](auto& s) { s.m_nLinetype = 0; },                                "linetype",            31, 0,                               V::Visible,       {{8, u"Use object linetype", u"0"}}},
    FieldCase{"Adaptive",         Nothing, [](auto& s) { s.m_bAdaptiveLinetype = 1; },               "adaptive_linetype",   0, 1,                                V::Visible,       {{9, u"no", u"yes"}}},
    FieldCase{"Lineweight",       [](auto& s) { s.m_nLineweight = 1; },
                                  [](auto& s) { s.m_nLineweight = 2; },                              "lineweight",          1, 2,                                V::Visible,       {{10, u"0.0098\"", u"0.0138\""}}},
    FieldCase{"LineweightNoneYet",[](auto& s) { s.m_nLineweight = 0; },
                                  [](auto& s) { s.m_nLineweight = -3; },                             "lineweight",          0, -3,                               V::NotVisible,    {}},
    FieldCase{"FillStyle",        Nothing, [](auto& s) { s.m_nFillStyle = 73; },                     "fill_style",          0, 73,                               V::NotVisible,    {}},
    FieldCase{"EndStyle",         Nothing, [](auto& s) { s.m_nEndStyle = 9; },                       "end_style",           0, 9,                                V::Visible,       {{11, u"Butt", u"Use object end style"}}},
    FieldCase{"JoinStyle",        [](auto& s) { s.m_nJoinStyle = 4; },
                                  [](auto& s) { s.m_nJoinStyle = -1; },                              "join_style",          4, -1,                               V::NotVisible,    {}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST(TableDiff, EveryFieldDiffersAtOnceInRecordOrder) {
    const CPlotStyleTable first = Table(false, {u"A"});
    // Every field differs but the name, which pairs the two.
    CPlotStyleTable changed = Table(false, {});
    CColorStyle& other = changed.m_arrStyles.Add();
    other.m_strName = u"A";
    other.m_strLocalizedName = u"l";
    other.m_strDescription = u"d";
    other.m_nColor = other.m_nModeColor = other.m_nColorPolicy = other.m_nPhysicalPenNumber =
        other.m_nVirtualPenNumber = other.m_nScreen = other.m_nLinetype = other.m_nLineweight =
            other.m_nFillStyle = other.m_nEndStyle = other.m_nJoinStyle =
                other.m_bAdaptiveLinetype = 1;
    other.m_dLinepatternSize = 1.0;
    const CTableDiff diff = CompareTables(first, changed);
    ASSERT_EQ(Entries(diff), "~0:0");
    // The reported keys must follow StyleFields order with only name left out, so fields are
    // listed in record order, not in the order they were assigned.
    std::vector<std::string_view> keys;
    for (const CFieldChange& field : diff.m_styles[0].m_fields)
        keys.push_back(StyleFields[field.m_nField].m_strKey);
    std::vector<std::string_view> expected;
    for (const CStyleField& field : StyleFields)
        if (field.m_strKey != "name")
            expected.push_back(field.m_strKey);
    EXPECT_EQ(keys, expected);
}

TEST(TableDiff, ATableEqualsItselfEvenWithNotANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The table is color-dependent, so the duplicate A names pair by position and each meets its
    // own copy.
    CPlotStyleTable table = Table(true, {u"A", u"A", u"B"}, {0.25, nan});
    CColorStyle& style = table.m_arrStyles.Add();
    style.m_dLinepatternSize = nan;
    // NaN in the lineweight list and in a style's linepattern size must not make a table differ
    // from itself.
    const CTableDiff diff = CompareTables(table, table);
    EXPECT_TRUE(diff.Same());
    EXPECT_EQ(Entries(diff), "");
}

// One row of SettingsTest. aci and units hold an old/new pair only when that table setting is
// expected to change.
struct SettingsCase {
    const char* label;
    CPlotStyleTable first, second;
    std::optional<CValueChange<std::int32_t>> aci, units;
    // Each expected lineweight entry change, by its 1-based position, with an empty side for an
    // entry that only one list has.
    std::vector<CLineweightChange> lineweights;
    std::string entries;
    std::vector<Visibility> visibility; // of each changed style's only field
};

// In Renumbered, style lineweight 1 names 0.25 in {0.25, 0.35}, and lineweight 2 names 0.25 in
// {0.35, 0.25}. The field changes from 1 to 2 and both list entries change, but the displayed
// weight is the same, so the style's one field is NotVisible.
class SettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTest, ReportsTableLevelDifferences) {
    const SettingsCase& c = GetParam();
    const CTableDiff diff = CompareTables(c.first, c.second);
    // has_value is asserted first, so the dereferences below run only when the change was both
    // expected and reported.
    ASSERT_EQ(diff.m_aciTableAvailable.has_value(), c.aci.has_value());
    if (c.aci) {
        EXPECT_EQ(diff.m_aciTableAvailable->m_old, c.aci->m_old);
        EXPECT_EQ(diff.m_aciTableAvailable->m_new, c.aci->m_new);
    }
    ASSERT_EQ(diff.m_lineweightDisplayUnits.has_value(), c.units.has_value());
    if (c.units) {
        EXPECT_EQ(diff.m_lineweightDisplayUnits->m_old, c.units->m_old);
        EXPECT_EQ(diff.m_lineweightDisplayUnits->m_new, c.units->m_new);
    }
    ASSERT_EQ(diff.m_lineweights.size(), c.lineweights.size());
    for (std::size_t i = 0; i < c.lineweights.size(); ++i) {
        EXPECT_EQ(diff.m_lineweights[i].m_nLineweight, c.lineweights[i].m_nLineweight);
        EXPECT_EQ(diff.m_lineweights[i].m_old, c.lineweights[i].m_old);
        EXPECT_EQ(diff.m_lineweights[i].m_new, c.lineweights[i].m_new);
    }
    // The lineweight table counts as changed when its units or any entry differ; a kind change
    // alone, as in Kinds, does not count.
    EXPECT_EQ(diff.LineweightTableChanged(), c.units || !c.lineweights.empty());
    EXPECT_EQ(Entries(diff), c.entries);
    std::vector<Visibility> visibility;
    for (const CStyleDiff& style : diff.m_styles)
        for (const CFieldChange& field : style.m_fields)
            visibility.push_back(field.m_visibility);
    EXPECT_EQ(visibility, c.visibility);
    // Every row has some difference, so none may be Same, not even those with no style entries.
    EXPECT_FALSE(diff.Same());
}

// Appends one default style that refers to the given lineweight position, so a list change can be
// checked against a style using it.
CPlotStyleTable WithLineweight(CPlotStyleTable table, std::int32_t lineweight) {
    table.m_arrStyles.Add().m_nLineweight = lineweight;
    return table;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, SettingsTest, ::testing::Values(
    // Styles hold positions, not values: a new value under the same position changes no style.
    SettingsCase{"ValueChanged",   WithLineweight(Table(true, {}, {0.25, 0.35}), 2), WithLineweight(Table(true, {}, {0.25, 0.3}), 2),
                 {}, {}, {{2, 0.35, 0.3}}, "", {}},
    SettingsCase{"EntriesAdded",   Table(true, {}, {0.25}), Table(true, {}, {0.25, 0.35, 0.5}),
                 {}, {}, {{2, {}, 0.35}, {3, {}, 0.5}}, "", {}},
    SettingsCase{"EntryRemoved",   Table(true, {}, {0.25, 0.35}), Table(true, {}, {0.25}),
                 {}, {}, {{2, 0.35, {}}}, "", {}},
    // The same lineweight, now at another position: the field changed, the cell did not.
    SettingsCase{"Renumbered",     WithLineweight(Table(true, {}, {0.25, 0.35}), 1), WithLineweight(Table(true, {}, {0.35, 0.25}), 2),
                 {}, {}, {{1, 0.25, 0.35}, {2, 0.35, 0.25}}, "~0:0", {Visibility::NotVisible}},
    SettingsCase{"Units",          Table(true, {u"A"}, {}, 1), Table(true, {u"A"}, {}, 2),
                 {}, CValueChange<std::int32_t>{1, 2}, {}, "", {}},
    SettingsCase{"Kinds",          Table(true, {u"A"}), Table(false, {u"A"}),
                 CValueChange<std::int32_t>{1, 0}, {}, {}, "", {}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

// "~0:1": a changed style (first position, count of fields), "-2" removed, "+1" added.
std::string StyleEvent(const CStyleDiff& style) {
    const bool added = style.m_change == StyleChange::Added;
    // Indexes the string by the enum's value, so this relies on Changed, Removed and Added
    // converting to 0, 1 and 2.
    std::string text(1, "~-+"[static_cast<int>(style.m_change)]);
    text += std::to_string(added ? style.m_nSecond : style.m_nFirst);
    if (style.m_change == StyleChange::Changed) {
        text += ':';
        text += std::to_string(style.m_fields.size());
    }
    return text;
}

// Writes each difference as it comes, and stops once it has seen `limit` of them.
struct CRecorder : CDiffVisitor {
    // The largest size_t, so a recorder with the default limit never asks to stop.
    std::size_t limit = static_cast<std::size_t>(-1);
    std::vector<std::string> seen;

    bool Lineweight(const CLineweightChange& change) override {
        seen.push_back("lw" + std::to_string(change.m_nLineweight));
        // Returning false asks the visit to stop, which happens right after the limit-th event is
        // recorded.
        return seen.size() < limit;
    }
    // The style arrives as an rvalue that a visitor may take over; this one only reads it.
    bool Style(CStyleDiff&& style) override {
        seen.push_back(StyleEvent(style));
        return seen.size() < limit;
    }
};

TEST(TableDiff, VisitingSeesWhatTheListHoldsOneAtATimeAndStopsWhenAsked) {
    const CPlotStyleTable first = Table(false, {u"A/x", u"B", u"C", u"D/y"}, {0.25, 0.35, 0.5});
    const CPlotStyleTable second = Table(false, {u"D/z", u"E", u"A/w", u"B"}, {0.25, 0.3});
    const CTableDiff diff = CompareTables(first, second);
    std::vector<std::string> listed;
    for (const CLineweightChange& change : diff.m_lineweights)
        listed.push_back("lw" + std::to_string(change.m_nLineweight));
    for (const CStyleDiff& style : diff.m_styles)
        listed.push_back(StyleEvent(style));
    // Lineweight entries come before style entries. Positions 2 and 3 differ (0.35 against 0.3,
    // and 0.5 against none). Then A/x at 0 meets A/w at 2 with one field changed, C at 2 is
    // removed, D/y at 3 meets D/z at 0, and E at second position 1 is added. B is identical and
    // omitted.
    ASSERT_EQ(listed, (std::vector<std::string>{"lw2", "lw3", "~0:1", "-2", "~3:1", "+1"}));

    CRecorder all;
    // Visiting must produce the same events, in the same order, as the stored diff, and its
    // summary must carry the diff's counts.
    const CDiffSummary summary = VisitTableDiff(first, second, all);
    EXPECT_EQ(all.seen, listed);
    EXPECT_EQ(summary.m_nLineweights, 2u);
    EXPECT_EQ(summary.m_nChanged, diff.m_nChanged);
    EXPECT_EQ(summary.m_nAdded, diff.m_nAdded);
    EXPECT_EQ(summary.m_nRemoved, diff.m_nRemoved);
    // SummarizeTableDiff visits nothing, but its four counts must match those of a full visit.
    const CDiffSummary counted = SummarizeTableDiff(first, second);
    EXPECT_EQ(
        std::tie(counted.m_nLineweights, counted.m_nChanged, counted.m_nAdded, counted.m_nRemoved),
        std::tie(summary.m_nLineweights, summary.m_nChanged, summary.m_nAdded, summary.m_nRemoved));

    // For each cut-off, the visit must stop after exactly that many events, and the summary must
    // still report a difference however early it stopped.
    for (std::size_t limit = 1; limit <= listed.size(); ++limit) {
        SCOPED_TRACE(limit);
        CRecorder some;
        some.limit = limit;
        EXPECT_FALSE(VisitTableDiff(first, second, some).Same());
        EXPECT_EQ(some.seen, std::vector<std::string>(listed.begin(), listed.begin() + limit));
    }
    EXPECT_FALSE(SameTables(first, second));
    EXPECT_TRUE(SameTables(first, first));
}

TEST(TableDiff, SameTablesLooksAtEveryKindOfDifference) {
    // Each case changes one thing in base: kind, units, a lineweight value or count, or one style.
    // SameTables must see it in either argument order, and SummarizeTableDiff must agree.
    const CPlotStyleTable base = Table(true, {u"A", u"B"}, {0.25}, 1);
    // clang-format off
    const struct {
        const char* what;
        CPlotStyleTable other;
    } cases[] = {
        {"kind",            Table(false, {u"A", u"B"}, {0.25}, 1)},
        {"units",           Table(true,  {u"A", u"B"}, {0.25}, 0)},
        {"lineweight",      Table(true,  {u"A", u"B"}, {0.3},  1)},
        {"lineweight more", Table(true,  {u"A", u"B"}, {0.25, 0.3}, 1)},
        {"style changed",   Table(true,  {u"A", u"C"}, {0.25}, 1)},
        {"style removed",   Table(true,  {u"A"},       {0.25}, 1)},
        {"style added",     Table(true,  {u"A", u"B", u"C"}, {0.25}, 1)},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(SameTables(base, c.other));
        EXPECT_FALSE(SameTables(c.other, base));
        EXPECT_FALSE(SummarizeTableDiff(base, c.other).Same());
    }
    // A separately built equal table shows that SameTables compares contents, not objects.
    EXPECT_TRUE(SameTables(base, Table(true, {u"A", u"B"}, {0.25}, 1)));
}

} // namespace

// The table's own settings differ without touching a style or the lineweight table.
TEST(TableDiff, TableSettingsAreTableLevelChanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const struct {
        const char* label;
        std::u16string description;
        double scale;
        std::int32_t apply;
        bool description_, scale_, apply_;
    } cases[] = {
        {"same",        u"office", 1.0,  0, false, false, false},
        {"description", u"Office", 1.0,  0, true,  false, false},
        {"scale",       u"office", 2.5,  0, false, true,  false},
        {"negative 0",  u"office", -0.0, 0, false, true,  false},
        {"apply",       u"office", 1.0,  1, false, false, true},
    };
    // clang-format on
    CPlotStyleTable first = Table(true, {u"A"}, {0.25});
    // Only second's description, scale factor and apply flag vary. The "same" row, which expects
    // no change, shows that first's untouched scale and flag compare equal to 1.0 and 0.
    first.m_strDescription = u"office";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CPlotStyleTable second = Table(true, {u"A"}, {0.25});
        second.m_strDescription = c.description;
        second.m_dScaleFactor = c.scale;
        second.m_bApplyFactor = c.apply;
        const CTableDiff diff = CompareTables(first, second);
        // Each setting is reported in its own optional, present only when that setting differs.
        EXPECT_EQ(diff.m_description.has_value(), c.description_);
        EXPECT_EQ(diff.m_scaleFactor.has_value(), c.scale_);
        EXPECT_EQ(diff.m_applyFactor.has_value(), c.apply_);
        EXPECT_EQ(diff.Same(), !c.description_ && !c.scale_ && !c.apply_);
        // These settings touch neither the lineweight table nor any style.
        EXPECT_FALSE(diff.LineweightTableChanged());
        EXPECT_TRUE(diff.m_styles.empty());
    }
    // A scale factor that is not a number is the same stored value as itself.
    first.m_dScaleFactor = nan;
    EXPECT_TRUE(CompareTables(first, first).Same());
}
