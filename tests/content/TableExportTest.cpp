/*
 * Checks that content::WriteTableCsv hands its output to the writer in several pieces, and that
 * those pieces joined give exactly the CSV that content::CsvFile makes from the column titles and
 * each style's formatted row. It also checks that a writer which fails ends the export.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CsvContent.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"
#include "StyleColumns.h"
#include "TableExport.h"

namespace {

// Output that takes several writes, with one name longer than any single write among the styles.
TEST(WriteTableCsv, PiecesJoinToTheWholeCsvAndAFailedPieceEndsTheWrite) {
    // NamedText(1500) gives 1500 styles, so the export needs more than three writes, which the
    // check below asserts.
    std::string text = sample::NamedText(1500);
    const std::string shortName = "\n  name=\"Style 700\n";
    text.replace(text.find(shortName), shortName.size(),
                 "\n  name=\"" + std::string(300000, 'n') + "\n");
    CPlotStyleTable table;
    ASSERT_EQ(plotstyle::LoadPlotStyleBytes(sample::MakeFile(text), table),
              plotstyle::LoadOutcome::Loaded);
    std::vector<std::vector<std::u16string>> rows;
    for (const CColorStyle& style : table.m_arrStyles)
        rows.push_back(FormatStyleRow(style, table));

    std::vector<std::string> pieces;
    EXPECT_TRUE(content::WriteTableCsv(table, [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }));
    EXPECT_GT(pieces.size(), 3u);
    std::string joined;
    for (const std::string& piece : pieces)
        joined += piece;
    // The rows are built separately from FormatStyleRow, so the export must produce the same cells
    // in the same order.
    EXPECT_EQ(joined, content::CsvFile(StyleColumnTitles(), rows));

    int writes = 0;
    // The callback returns true on its first call (1 < 2) and false on its second (2 < 2). The
    // export must stop after that second write and report failure.
    EXPECT_FALSE(content::WriteTableCsv(table, [&](std::string_view) { return ++writes < 2; }));
    EXPECT_EQ(writes, 2);
}

} // namespace
