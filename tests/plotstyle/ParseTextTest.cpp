/*
 * Tests for CPlotStyleTable::ParseText. Each case turns a short text into a fresh table and
 * compares its styles, custom lineweights and table-level settings with what the text should give.
 * Small helpers build the text, wrap lines in a plot_style section and pull out names for
 * comparison. The cases cover line ends, settings, section and record headers, which record a
 * property goes to, numeric and boolean values, and lineweight lines. They also check that a
 * second parse starts from an empty table, how CGrowableArray grows, and that bytes are decoded by
 * the locale's code page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlotStyleTable.h"
#include "TestEnvironment.h"

namespace {

// Each call uses its own table, so nothing carries over between cases. Only c_str() is passed,
// with no length, so ParseText sees the text only up to its first zero byte.
CPlotStyleTable Parse(const std::string& text) {
    CPlotStyleTable table;
    table.ParseText(text.c_str());
    return table;
}

// The text of a table with one section around the given lines.
std::string InPlotStyle(const std::string& lines) {
    // Only the closing brace and its line end are added, so callers end their own last line with
    // "\n"; otherwise the brace would join that line.
    return "plot_style{\n" + lines + "}\n";
}

// Keeps the order of m_arrStyles. Comparing these vectors checks both how many records exist and
// what each is called; an empty name still counts as a record.
std::vector<std::u16string> Names(const CPlotStyleTable& table) {
    std::vector<std::u16string> names;
    for (const CColorStyle& style : table.m_arrStyles)
        names.push_back(style.m_strName);
    return names;
}

// The defaults of an empty table: no styles, no lineweights, the ACI flag off, and display units
// of 1, not 0.
void ExpectEmpty(const CPlotStyleTable& table) {
    EXPECT_EQ(table.m_arrStyles.GetSize(), 0u);
    EXPECT_EQ(table.m_arrCustomLineweights.GetSize(), 0u);
    EXPECT_EQ(table.m_bAciTableAvailable, 0);
    EXPECT_EQ(table.m_nLineweightDisplayUnits, 1);
}

} // namespace

TEST(ParseText, TextsThatHoldNothingLeaveTheTableEmpty) {
    for (const std::string text : {"", " \t\r\n\r\n\n \r", "garbage\nmore garbage"}) {
        SCOPED_TRACE(text);
        ExpectEmpty(Parse(text));
    }
    // The explicit length keeps the leading zero byte. ParseText stops there, so the valid record
    // after it is never read.
    ExpectEmpty(Parse(std::string("\0plot_style{\n0{\nname=\"A\n}\n}\n", 26)));
}

// One record that sets every field, with CRLF line ends and indented keys, plus both table
// settings and a three-entry lineweight table.
TEST(ParseText, ReadsACompleteRecordIntoEveryField) {
    const CPlotStyleTable table = Parse("aci_table_available=TRUE\r\n"
                                        "custom_lineweight_display_units=0\r\n"
                                        "plot_style{\r\n"
                                        " 0{\r\n"
                                        "  name=\"Thick red\r\n"
                                        "  localized_name=\"Rouge\r\n"
                                        "  description=\"For walls, doors\"\r\n"
                                        "  color=-1006632961\r\n"
                                        "  mode_color=16711680\r\n"
                                        "  color_policy=3\r\n"
                                        "  physical_pen_number=7\r\n"
                                        "  virtual_pen_number=-2\r\n"
                                        "  screen=100\r\n"
                                        "  linepattern_size=0.5\r\n"
                                        "  linetype=31\r\n"
                                        "  adaptive_linetype=TRUE\r\n"
                                        "  lineweight=2\r\n"
                                        "  fill_style=73\r\n"
                                        "  end_style=4\r\n"
                                        "  join_style=5\r\n"
                                        " }\r\n"
                                        "}\r\n"
                                        "custom_lineweight_table{\r\n"
                                        " 0=0.00\r\n"
                                        " 1=0.05\r\n"
                                        " 2=0.09\r\n"
                                        "}\r\n");
    CColorStyle expected;
    expected.m_strName = u"Thick red";
    expected.m_strLocalizedName = u"Rouge";
    expected.m_strDescription = u"For walls, doors\""; // a closing quote is part of the value
    expected.m_nColor = -1006632961;
    expected.m_nModeColor = 16711680;
    expected.m_nColorPolicy = 3;
    expected.m_nPhysicalPenNumber = 7;
    expected.m_nVirtualPenNumber = -2;
    expected.m_nScreen = 100;
    expected.m_dLinepatternSize = 0.5;
    expected.m_nLinetype = 31;
    expected.m_bAdaptiveLinetype = 1;
    expected.m_nLineweight = 2;
    expected.m_nFillStyle = 73;
    expected.m_nEndStyle = 4;
    expected.m_nJoinStyle = 5;
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    EXPECT_EQ(table.m_arrStyles[0], expected);
    EXPECT_EQ(table.m_bAciTableAvailable, 1);
    EXPECT_EQ(table.m_nLineweightDisplayUnits, 0);
    ASSERT_EQ(table.m_arrCustomLineweights.GetSize(), 3u);
    // This exact double comparison holds because the parser and the compiler both read the same
    // decimal text.
    EXPECT_EQ(table.m_arrCustomLineweights[1], 0.05);
    // Indexing past the size throws instead of reading past the stored styles.
    EXPECT_THROW((void)table.m_arrStyles[1], std::out_of_range);
}

// Builds CRLF and lone-CR copies of the LF text by replacing each '\n'. The trailing spaces after
// "A" and the tab after "5" are trimmed in every copy.
TEST(ParseText, EveryKindOfLineEndGivesTheSameTable) {
    const std::string lf = "plot_style{\n\n 1{\n\tname=\"A  \n color=5\t\n }\n}\n";
    std::string crlf, cr;
    for (char ch : lf) {
        crlf += ch == '\n' ? "\r\n" : std::string(1, ch);
        cr += ch == '\n' ? '\r' : ch;
    }
    const CPlotStyleTable expected = Parse(lf);
    ASSERT_EQ(Names(expected), std::vector<std::u16string>{u"A"});
    EXPECT_EQ(expected.m_arrStyles[0].m_nColor, 5);
    EXPECT_EQ(Parse(crlf), expected);
    EXPECT_EQ(Parse(cr), expected);
    // A mixed text where lone CRs, lone LFs and CRLFs each end a line, empty lines between them
    // are skipped, and the last line has no line end at all.
    EXPECT_EQ(Parse("plot_style{\r\r\n\n1{\n\rname=\"A\r\ncolor=5\r}\n\r}"), expected);
}

// The key is case-sensitive and takes no space on either side of '='. The value TRUE matches in
// any letter case. A later FALSE does not clear an earlier TRUE. Units read like a number, so "mm"
// gives 0, and the last line wins.
TEST(ParseText, TableSettings) {
    struct Case {
        const char* text;
        int aci;
        int units;
    };
    const Case cases[] = {
        {"aci_table_available=TRUE", 1, 1},
        {"aci_table_available=True", 1, 1},
        {"aci_table_available=true", 1, 1},
        {"aci_table_available=TRUE\naci_table_available=FALSE", 1, 1},
        {"aci_table_available =TRUE", 0, 1},
        {"aci_table_available= TRUE", 0, 1},
        {"aci_table_available=yes", 0, 1},
        {"aci_table_available=", 0, 1},
        {"aci_table_available=TRU", 0, 1},
        {"ACI_TABLE_AVAILABLE=TRUE", 0, 1},
        {"custom_lineweight_display_units=0", 0, 0},
        {"custom_lineweight_display_units=2", 0, 2},
        {"custom_lineweight_display_units=mm", 0, 0},
        {"custom_lineweight_display_units=0\ncustom_lineweight_display_units=7", 0, 7},
        // Settings are read in every section, inside a record too.
        {"plot_style{\n0{\naci_table_available=true\ncustom_lineweight_display_units=3", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CPlotStyleTable table = Parse(c.text);
        EXPECT_EQ(table.m_bAciTableAvailable, c.aci);
        EXPECT_EQ(table.m_nLineweightDisplayUnits, c.units);
    }
}

// The table's own description and scale settings count only outside every section; they leave
// every record and the other two settings as they were.
TEST(ParseText, TableDescriptionAndScale) {
    // scale_factor starts at 1.0 but becomes 0.0 for a non-number. Unlike aci_table_available, a
    // later apply_factor=FALSE clears an earlier TRUE. Lines inside a section never reach these
    // settings, while scale_factor after the section's closing brace does.
    struct Case {
        const char* text;
        const char16_t* description;
        double scale;
        int apply;
    };
    // clang-format off
    const Case cases[] = {
        {"",                                                                u"",         1.0,  0},
        {"description=\"Office pens\nscale_factor=2.5\napply_factor=TRUE",  u"Office pens", 2.5, 1},
        {"apply_factor=true\napply_factor=FALSE",                           u"",         1.0,  0},
        {"scale_factor=abc",                                                u"",         0.0,  0},
        {"description=\"\xE9t\xE9",                                         u"\u00E9t\u00E9", 1.0, 0},
        {"plot_style{\n0{\ndescription=\"Style\nscale_factor=3\n}\n}\n",      u"",         1.0,  0},
        {"custom_lineweight_table{\napply_factor=TRUE\n}\nscale_factor=4",     u"",         4.0,  0},
        {"description=\"First\ndescription=\"Last",                          u"Last",     1.0,  0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CPlotStyleTable table = Parse(c.text);
        EXPECT_EQ(table.m_strDescription, c.description);
        EXPECT_EQ(table.m_dScaleFactor, c.scale);
        EXPECT_EQ(table.m_bApplyFactor, c.apply);
    }
    // A table description and a record description in the same text stay apart, and neither
    // touches the ACI flag or the display units.
    const CPlotStyleTable styled =
        Parse("description=\"Table\n" + InPlotStyle("0{\nname=\"A\ndescription=\"Walls\n}\n"));
    EXPECT_EQ(styled.m_strDescription, u"Table");
    EXPECT_EQ(styled.m_arrStyles[0].m_strDescription, u"Walls");
    EXPECT_EQ(styled.m_bAciTableAvailable, 0);
    EXPECT_EQ(styled.m_nLineweightDisplayUnits, 1);
}

// Spaces may sit between the key and the brace and around the whole line, but a tab may not sit
// between them. The key is case-sensitive, and nothing but spaces may follow the brace.
TEST(ParseText, SectionHeaders) {
    struct Case {
        const char* header;
        bool opensPlotStyle;
    };
    const Case cases[] = {
        {"plot_style{", true},    {"plot_style {", true},  {"plot_style  {  ", true},
        {"plot_style\t{", false}, {"PLOT_STYLE{", false},  {"plot_style", false},
        {"plot_style{x", false},  {"plot_styles{", false}, {"  plot_style{", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const CPlotStyleTable table = Parse(std::string(c.header) + "\n0{\nname=\"A\n");
        EXPECT_EQ(table.m_arrStyles.GetSize(), c.opensPlotStyle ? 1u : 0u);
    }
}

// A record opens only with a decimal in the 32-bit signed range. The number may have a leading
// minus but no plus, no leading zero and no "-0", and the brace must follow it directly and end
// the line.
TEST(ParseText, RecordOpeningLines) {
    struct Case {
        const char* line;
        bool opens;
    };
    const Case cases[] = {
        {"0{", true},           {"-3{", true},   {"17{", true},  {"2147483647{", true},
        {"-2147483648{", true}, {"007{", false}, {"+1{", false}, {"1 {", false},
        {"{", false},           {"1{{", false},  {"{1{", false}, {"2147483648{", false},
        {"-0{", false},         {"1{ x", false}, {"a{", false},  {"-2147483649{", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const CPlotStyleTable table = Parse(InPlotStyle(std::string(c.line) + "\n"));
        EXPECT_EQ(table.m_arrStyles.GetSize(), c.opens ? 1u : 0u);
    }
}

// A repeated number adds a new record rather than replacing the first. A record left without its
// closing brace still ends when the next one opens.
TEST(ParseText, RecordsStandInTheOrderOfTheirOpeningLines) {
    const CPlotStyleTable table = Parse(InPlotStyle("5{\nname=\"five\n}\n2{\nname=\"two\n"
                                                    "5{\nname=\"again\n}\n"));
    EXPECT_EQ(Names(table), (std::vector<std::u16string>{u"five", u"two", u"again"}));
}

TEST(ParseText, PropertiesGoToTheRecordOpenedLast) {
    struct Case {
        const char* text;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        // Before any record, or outside plot_style, a property has nowhere to go.
        {"plot_style{\nname=\"lost\n0{\n}\n}", {u""}},
        {"name=\"lost\nplot_style{\n0{\n}\n}", {u""}},
        {"plot_style{\n0{\n}\n}\nname=\"lost", {u""}},
        {"plot_style{\n0{\naci_table{\nname=\"lost", {u""}},
        {"plot_style{\n0{\ncustom_lineweight_table{\nname=\"lost", {u""}},
        // After the record's brace, still inside plot_style: the last record.
        {"plot_style{\n0{\nname=\"a\n}\nname=\"b\n}", {u"b"}},
        // A record opened inside another takes over.
        {"plot_style{\n0{\nname=\"a\n1{\nname=\"b\n}\n}", {u"a", u"b"}},
        // A header switches at once; the next brace leaves every section.
        {"plot_style{\n0{\ncustom_lineweight_table{\n}\nname=\"x\n1{\n}", {u""}},
        {"plot_style{\n0{\n}\n}\n}\nplot_style{\nname=\"back\n}", {u"back"}},
        // Repeated keys: the last wins.
        {"plot_style{\n0{\nname=\"a\nname=\"b\n}", {u"b"}},
        {"plot_style{\n0{\nname=\"A\nname=\"\n}", {u""}},
        // Keys count letter case and need their quote.
        {"plot_style{\n0{\nName=\"a\nname=b\nname =\"c\n}", {u""}},
        {"plot_style{\n0{\nname=\"\n}", {u""}},
        {"plot_style{\n0{\nname=\"\"\n}", {u"\""}},
        {"plot_style{\n0{\n  name=\"  two spaces kept inside  \t\n}",
         {u"  two spaces kept inside"}},
        // Every ASCII white space character around a line goes, not only spaces and tabs.
        {"plot_style{\n0{\n\vname=\"A\v\n}", {u"A"}},
        {"plot_style{\n0{\n\f name=\"A\f\n}", {u"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Names(Parse(c.text)), c.names);
    }
}

// A text that is written again goes back to the table's memory only when nothing was kept after
// it: the texts kept later must never be overwritten.
TEST(ParseText, RewrittenTextsLeaveTheOtherTextsOfTheRecordAlone) {
    // name is written again after description was kept, and localized_name comes later still. The
    // expectations check that the rewritten name did not overwrite either of them.
    const CPlotStyleTable table = Parse(InPlotStyle(
        "0{\nname=\"First\ndescription=\"Second\nname=\"X\nlocalized_name=\"Overwrites\n}\n"));
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    // A reference into the table's own array. The table outlives it, so no copy is needed.
    const CColorStyle& style = table.m_arrStyles[0];
    EXPECT_EQ(style.m_strName, u"X");
    EXPECT_EQ(style.m_strDescription, u"Second");
    EXPECT_EQ(style.m_strLocalizedName, u"Overwrites");
}

// Each case names the field it checks through a pointer to member, so one loop covers every
// integer field of CColorStyle.
TEST(ParseText, NumericFields) {
    struct Case {
        const char* line;
        std::int32_t CColorStyle::*field;
        std::int32_t expected;
    };
    // 4294967295 is above the 32-bit range and comes out as 2147483647. A space after '=' is
    // accepted for numbers, although it is not for TRUE. For adaptive_linetype, only TRUE in some
    // letter case gives 1, "1" gives 0, and the last line wins.
    const Case cases[] = {
        {"color=-1", &CColorStyle::m_nColor, -1},
        {"color=4294967295", &CColorStyle::m_nColor, 2147483647},
        {"color=abc", &CColorStyle::m_nColor, 0},
        {"color= 12", &CColorStyle::m_nColor, 12},
        {"COLOR=12", &CColorStyle::m_nColor, 0},
        {"color_policy=2", &CColorStyle::m_nColorPolicy, 2},
        {"mode_color=9", &CColorStyle::m_nModeColor, 9},
        {"physical_pen_number=7", &CColorStyle::m_nPhysicalPenNumber, 7},
        {"virtual_pen_number=8", &CColorStyle::m_nVirtualPenNumber, 8},
        {"screen=50", &CColorStyle::m_nScreen, 50},
        {"linetype=31", &CColorStyle::m_nLinetype, 31},
        {"lineweight=-5", &CColorStyle::m_nLineweight, -5},
        {"fill_style=73", &CColorStyle::m_nFillStyle, 73},
        {"end_style=2", &CColorStyle::m_nEndStyle, 2},
        {"join_style=3", &CColorStyle::m_nJoinStyle, 3},
        {"adaptive_linetype=true", &CColorStyle::m_bAdaptiveLinetype, 1},
        {"adaptive_linetype=TRUE", &CColorStyle::m_bAdaptiveLinetype, 1},
        {"adaptive_linetype=FALSE", &CColorStyle::m_bAdaptiveLinetype, 0},
        {"adaptive_linetype=yes", &CColorStyle::m_bAdaptiveLinetype, 0},
        {"adaptive_linetype=1", &CColorStyle::m_bAdaptiveLinetype, 0},
        {"adaptive_linetype=", &CColorStyle::m_bAdaptiveLinetype, 0},
        {"adaptive_linetype=TRU", &CColorStyle::m_bAdaptiveLinetype, 0},
        {"adaptive_linetype=TRUE\nadaptive_linetype=FALSE", &CColorStyle::m_bAdaptiveLinetype, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const CPlotStyleTable table = Parse(InPlotStyle(std::string("0{\n") + c.line + "\n}\n"));
        ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
        // Reads the field the case names, through .* on the parsed record.
        EXPECT_EQ(table.m_arrStyles[0].*c.field, c.expected);
    }
}

TEST(ParseText, CustomLineweightLines) {
    struct Case {
        const char* lines;
        std::vector<double> values;
    };
    // Values are appended in line order, whatever the key: "3=0.30\n1=0.10" gives {0.30, 0.10}. A
    // key must be 0 to 255 with no sign, leading zero or space. A bad or empty value still adds
    // 0.0. "1,5" stops at the comma and gives 1.0, and 1e400 overflows to HUGE_VAL.
    const Case cases[] = {
        {"0=0.00\n1=0.05\n2=0.09", {0.0, 0.05, 0.09}},
        {"3=0.30\n1=0.10", {0.30, 0.10}},
        {"300=1.0\n05=0.5\n+7=1\n-1=1\n256=1\n7 =1\n=1", {}},
        {"255=2.5\n4= 0.25 \n6=\n7=x", {2.5, 0.25, 0.0, 0.0}},
        {"1=1,5\n2=1e400", {1.0, HUGE_VAL}},
        {"  9=0.35  ", {0.35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // The "1=9.9" after the closing brace must not appear in any expected list, so lineweight
        // lines count only inside their section.
        const CPlotStyleTable table =
            Parse(std::string("custom_lineweight_table{\n") + c.lines + "\n}\n1=9.9\n");
        EXPECT_EQ(std::vector<double>(table.m_arrCustomLineweights.begin(),
                                      table.m_arrCustomLineweights.end()),
                  c.values);
    }
}

// Each call first clears the table: styles, lineweights and both settings set by the first text go
// back to their defaults.
TEST(ParseText, ASecondCallStartsFromAnEmptyTable) {
    CPlotStyleTable table;
    table.ParseText("aci_table_available=TRUE\ncustom_lineweight_display_units=0\n"
                    "plot_style{\n0{\nname=\"A\n}\n}\ncustom_lineweight_table{\n0=1\n}\n");
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    table.ParseText("plot_style{\n0{\nname=\"B\n}\n}\n");
    EXPECT_EQ(Names(table), std::vector<std::u16string>{u"B"});
    EXPECT_EQ(table.m_arrCustomLineweights.GetSize(), 0u);
    EXPECT_EQ(table.m_bAciTableAvailable, 0);
    EXPECT_EQ(table.m_nLineweightDisplayUnits, 1);
    table.ParseText("");
    ExpectEmpty(table);
    // Capacity 0 shows that parsing an empty text frees the style storage rather than just
    // emptying it.
    EXPECT_EQ(table.m_arrStyles.GetCapacity(), 0u);
}

// A capacity is recorded whenever the array is full just before an Add, which gives the capacity
// at each growth step.
TEST(ParseText, StorageGrowsByAnEighthAndAtLeastFour) {
    CGrowableArray<double> values;
    std::vector<std::size_t> capacities;
    for (int i = 0; i < 20000; ++i) {
        if (values.GetSize() == values.GetCapacity())
            capacities.push_back(values.GetCapacity());
        values.Add(i);
    }
    // The first step goes from 0 to 1. After that each step adds max(4, capacity/8): 1+4=5, 5+4=9,
    // and so on, until capacity/8 passes 4 (for example 40+5=45).
    EXPECT_EQ(std::vector<std::size_t>(capacities.begin(), capacities.begin() + 6),
              (std::vector<std::size_t>{0, 1, 5, 9, 13, 17}));
    // Geometric growth without a cap keeps large tables linear to load.
    for (std::size_t i = 2; i < capacities.size(); ++i)
        EXPECT_EQ(capacities[i],
                  capacities[i - 1] + std::max<std::size_t>(4, capacities[i - 1] / 8));
}

TEST(ParseText, CharactersAboveLatin1StayInTheirLine) {
    // The C locale fixes the code page used to decode the description's bytes for this test.
    dovadude_test::ScopedEnv locale("LC_ALL", "C");
    // 0x80 is the euro sign in 1252; U+0100 and above are never separators.
    const CPlotStyleTable table = Parse("plot_style{\n0{\ndescription=\"5 \x80 each\n}\n}\n");
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    EXPECT_EQ(table.m_arrStyles[0].m_strDescription, u"5 \u20AC each");
}

// Only A to Z fold. Œ (0x8C in 1252, U+0152) and ť (0x9D in 1250, U+0165) have the low bytes of
// "R" and "e": a fold that looked at a character's low byte would read them as letters of TRUE.
TEST(ParseText, OnlyAsciiLettersFoldWhateverTheCodePage) {
    // Each case gives a locale and a value; the expected 1 or 0 applies to both the table flag and
    // the record flag.
    struct Case {
        const char* locale;
        const char* value;
        std::int32_t expected;
    };
    // clang-format off
    const Case cases[] = {
        {"C",     "tRuE",        1},
        {"C",     "T\x8C" "UE",  0},
        {"C",     "t\x9C" "ue",  0},
        {"pl_PL", "TRU\x9D",     0},
        {"pl_PL", "TRUE",        1},
    };
    // clang-format on
    for (const Case& c : cases) {
#ifdef _WIN32
        if (std::string(c.locale) != "C")
            continue; // Windows takes the code page from the thread, not the environment
#endif
        SCOPED_TRACE(std::string(c.locale) + " " + c.value);
        dovadude_test::ScopedEnv locale("LC_ALL", c.locale);
        const std::string value = c.value;
        // The same value goes to the table-level flag and to a record's flag, so both places where
        // TRUE is matched face the same bytes.
        const CPlotStyleTable table =
            Parse("aci_table_available=" + value + "\n" +
                  InPlotStyle("0{\nadaptive_linetype=" + value + "\n}\n"));
        ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
        EXPECT_EQ(table.m_arrStyles[0].m_bAdaptiveLinetype, c.expected);
        EXPECT_EQ(table.m_bAciTableAvailable, c.expected);
    }
}
