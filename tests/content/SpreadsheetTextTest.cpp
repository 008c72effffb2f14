/*
 * Checks how spreadsheet exports treat texts that a spreadsheet could read as formulas, and how
 * tab-separated and RFC 4180 output handle quotes, tabs and breaks. Tables come from a sample plot
 * style file whose first style's name and description are replaced. FirstRow captures that style's
 * line from any writer that feeds a TextSink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CopiedText.h"
#include "CsvContent.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"
#include "SpreadsheetText.h"
#include "TableExport.h"

using namespace std::string_literals;

namespace {

// A text that starts with =, +, - or @ after any leading spaces, tabs, CR or LF reads as a formula
// unless it is a plain signed decimal number, so -1, +5 and -0.0000 pass while -1e5 and a lone -
// do not.
TEST(ReadsAsFormula, FormulaStartsAreGuardedAndPlainNumbersAreNot) {
    // clang-format off
    const struct {
        std::u16string text;
        bool formula;
    } cases[] = {
        {u"=HYPERLINK(\"http://x\",\"a\")",  true},
        {u"=cmd|' /C calc'!A0",              true},
        {u"+1+2",                            true},
        {u"-2+3",                            true},
        {u"@SUM(A1:A2)",                     true},
        {u"-",                               true},
        {u"\t=1",                            true},
        {u"\r@x",                            true},
        {u"  \n=1",                          true},
        {u"-1e5",                            true},
        {u"-1",                              false},
        {u"-2147483648",                     false},
        {u"-0.0000",                         false},
        {u"+5",                              false},
        {u" -0.25",                          false},
        {u"",                                false},
        {u"   ",                             false},
        {u"a=b",                             false},
        {u"Use object color",                false},
        {u"\u00ff=1",                        false},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The trace narrows each UTF-16 unit to char, which is enough to tell these mostly ASCII
        // cases apart.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(content::ReadsAsFormula(c.text), c.formula);
    }
}

// A named table whose first style's name and description are the given texts (8-bit).
CPlotStyleTable TableWith(const std::string& name, const std::string& description) {
    // Values in this text open with a quote and run to the end of the line, so the replacement
    // keeps that shape; only the first Normal style found is replaced.
    std::string text = sample::NamedText(2);
    const std::string normal = "name=\"Normal\n  localized_name=\"Normal\n  description=\"";
    const std::size_t at = text.find(normal);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void; a
    // failed find or load is reported and the test goes on.
    EXPECT_NE(at, std::string::npos);
    text.replace(at, normal.size(),
                 "name=\"" + name + "\n  localized_name=\"x\n  description=\"" + description);
    CPlotStyleTable table;
    EXPECT_EQ(plotstyle::LoadPlotStyleBytes(sample::MakeFile(text), table),
              plotstyle::LoadOutcome::Loaded);
    return table;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The second line (the first style's) of what a writer writes.
std::string FirstRow(const std::function<bool(const content::TextSink&)>& writer) {
    std::string bytes;
    // The sink keeps each piece and returns true to let the writer continue, and the writer's own
    // result must be true.
    EXPECT_TRUE(writer([&](std::string_view piece) {
        bytes += piece;
        return true;
    }));
    // Skips the title line and keeps the first style's line, including its newline.
    const std::size_t begin = bytes.find('\n') + 1;
    return bytes.substr(begin, bytes.find('\n', begin) - begin + 1);
}

TEST(SpreadsheetWriters, GuardFormulasUnlessAskedForTextsAsTheyAre) {
    const CPlotStyleTable table = TableWith("=cmd|' /C calc'!A0", "-1");
    using content::CellTexts;
    using content::DataFormat;
    const auto data = [&](DataFormat format, CellTexts texts) {
        return FirstRow([&](const content::TextSink& write) {
            return content::WriteTableData(table, format, write, texts);
        });
    };
    const auto viewer = [&](CellTexts texts) {
        return FirstRow([&](const content::TextSink& write) {
            return content::WriteTableCsv(table, write, texts);
        });
    };
    // Guarded cells get a leading apostrophe in both data formats, while -1 is a plain number and
    // stays as it is.
    EXPECT_PRED2(StartsWith, data(DataFormat::Rfc4180, CellTexts::Guarded),
                 "'=cmd|' /C calc'!A0,-1,");
    EXPECT_PRED2(StartsWith, data(DataFormat::Rfc4180, CellTexts::AsTheyAre),
                 "=cmd|' /C calc'!A0,-1,");
    EXPECT_PRED2(StartsWith, data(DataFormat::Tsv, CellTexts::Guarded),
                 "'=cmd|' /C calc'!A0\t-1\t");
    EXPECT_PRED2(StartsWith, data(DataFormat::Tsv, CellTexts::AsTheyAre),
                 "=cmd|' /C calc'!A0\t-1\t");
    // The viewer's fixed layout keeps its widths: the apostrophe takes one of the padding.
    EXPECT_PRED2(StartsWith, viewer(CellTexts::Guarded),
                 "'=cmd|' /C calc'!A0       ,-1                        ,");
    EXPECT_PRED2(StartsWith, viewer(CellTexts::AsTheyAre),
                 "=cmd|' /C calc'!A0        ,-1                        ,");
    // A guarded text that is already 26 wide grows to 27 with no padding, since longer texts are
    // kept whole.
    EXPECT_EQ(content::CsvLine({std::u16string(26, u'@')}), "'" + std::string(26, '@') + ",");

    // In copied rows the leading tab becomes a space, and the text, now a formula start after
    // whitespace, gets the apostrophe; -0.0000 is a plain number and stays.
    EXPECT_EQ(content::CopiedRowsText({u"Name", u"Description"}, {{u"\t+1+1", u"-0.0000"}}),
              u"Name\tDescription\n' +1+1\t-0.0000\n");
}

// Tab-separated text has no quoting: quotes stay as they are, and what would end a cell or a
// line becomes a space, so that every line has its 13 cells.
TEST(SpreadsheetWriters, TabSeparatedKeepsQuotesAndFlattensBreaks) {
    const CPlotStyleTable table = TableWith("\"quoted\" 0.0030\"", "tab\there\vand,comma");
    const std::string row = FirstRow([&](const content::TextSink& write) {
        return content::WriteTableData(table, content::DataFormat::Tsv, write);
    });
    EXPECT_PRED2(StartsWith, row, "\"quoted\" 0.0030\"\ttab here and,comma\t");
    // Twelve tabs mean 13 cells, so the tab and vertical tab inside the description became spaces
    // rather than cell breaks.
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 12);
    EXPECT_EQ(row.back(), '\n');
    const std::string csv = FirstRow([&](const content::TextSink& write) {
        return content::WriteTableData(table, content::DataFormat::Rfc4180, write);
    });
    // RFC 4180 output instead quotes both fields, doubles the inner quotes, and keeps the tab and
    // vertical tab raw inside the quotes.
    EXPECT_PRED2(StartsWith, csv, "\"\"\"quoted\"\" 0.0030\"\"\",\"tab\there\vand,comma\",");
}

} // namespace
