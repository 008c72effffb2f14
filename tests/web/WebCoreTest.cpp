/*
 * Checks the browser build's core functions against the desktop reader they mirror. Language tags
 * become locale names and ANSI code pages, and the browser's read results become load outcomes. A
 * table's bytes become flat cell text with cell ends, colours and CSV. Most tests load the same
 * sample bytes twice, once through a web function and once through plotstyle::LoadPlotStyleBytes,
 * and require equal cells, so the two paths cannot drift apart. InPieces builds the piece source
 * that LoadRowsInPieces, CompareFiles, CChartPages and CListTable read from, and it can make a
 * read fail after a set number of pieces. The list and compare tests also cover how long texts are
 * cut, the shown row order, the status line and paging through rows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AnsiDecoder.h"
#include "ChartCanvas.h"
#include "CopiedText.h"
#include "CsvContent.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"
#include "StyleColumns.h"
#include "TestEnvironment.h"
#include "WebCore.h"

using plotstyle::LoadOutcome;

namespace {

// One language tag and the locale name LocaleNameForLanguageTag must spell for it.
struct TagCase {
    const char* tag;
    const char* localeName;
};

TEST(LocaleNameForLanguageTag, SpellsTheTagAsLinuxNamesItsLocales) {
    // A script subtag decides region or modifier: zh-Hant with no region gives zh_TW, Hans beats a
    // TW region and gives zh_CN, and Latn becomes @latin after the region. Unicode extensions and
    // numeric regions such as 419 are dropped, case is normalised (DE-de to de_DE), and an empty
    // or * tag gives C.
    const TagCase cases[] = {
        {"ja-JP", "ja_JP"},
        {"ja", "ja"},
        {"DE-de", "de_DE"},
        {"zh-TW", "zh_TW"},
        {"zh-Hant", "zh_TW"},
        {"zh-Hant-HK", "zh_HK"},
        {"zh-Hans-TW", "zh_CN"},
        {"sr-Latn-RS", "sr_RS@latin"},
        {"sr-Cyrl", "sr"},
        {"en-US-u-ca-gregory", "en_US"},
        {"es-419", "es"},
        {"", "C"},
        {"*", "C"},
        {"x-private", "x"},
    };
    for (const TagCase& c : cases) {
        // All cases share one EXPECT, so the trace names the tag that failed.
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(web::LocaleNameForLanguageTag(c.tag), c.localeName);
    }
}

// A language tag, the raw codepage query parameter and the page UseBrowserCodePage must choose.
struct CodePageCase {
    const char* tag;
    const char* parameter;
    unsigned codePage;
};

TEST(UseBrowserCodePage, TakesTheParameterWhenSupportedElseTheLanguage) {
    // The parameter wins only as a plain decimal of a supported page. 65001, a trailing letter, a
    // sign or leading zeros all fall back to the tag's page, so ja with 932x still gives 932 and
    // en with 000000932 gives 1252.
    const CodePageCase cases[] = {
        {"ja-JP", "", 932},   {"zh-Hant", "", 950}, {"zh", "", 936},
        {"ko-KR", "", 949},   {"de-DE", "", 1252},  {"sr-Latn", "", 1250},
        {"sr", "", 1251},     {"th", "", 874},      {"en-US", "932", 932},
        {"ja", "1252", 1252}, {"en", "1258", 1258}, {"ja", "65001", 932},
        {"ja", "932x", 932},  {"ja", "-1252", 932}, {"en", "000000932", 1252},
    };
    // LC_ALL is taken away for this test and comes back when restore goes out of scope, so only
    // the case decides the locale.
    dovadude_test::ScopedEnv restore("LC_ALL", nullptr);
    for (const CodePageCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " ?codepage=" + c.parameter);
        // The call changes process state as well as returning a page; the next check reads that
        // state back through the plotstyle reader.
        EXPECT_EQ(web::UseBrowserCodePage(c.tag, c.parameter), c.codePage);
        // The reader takes the page from the locale, as the desktop does.
        EXPECT_EQ(plotstyle::CurrentAnsiCodePage(), c.codePage);
    }
}

TEST(OutcomeBeforeReading, RefusesFilesOf4GiBOrMore) {
    // The size arrives as a double, so the limit is tested on both sides of 2^32: 4294967295 bytes
    // still loads, 4294967296 is refused before any byte is read.
    EXPECT_EQ(web::OutcomeBeforeReading(0), LoadOutcome::Loaded);
    EXPECT_EQ(web::OutcomeBeforeReading(4294967295.0), LoadOutcome::Loaded);
    EXPECT_EQ(web::OutcomeBeforeReading(4294967296.0), LoadOutcome::NotPlotStyleTable);
}

// An error name as the browser reports it, the bytes it read, and the desktop outcome expected for
// them.
struct ReadingCase {
    const char* error;
    double bytesRead;
    LoadOutcome outcome;
};

TEST(OutcomeOfReading, GivesTheDesktopsOutcomeForWhatTheBrowserReports) {
    // With no error, zero bytes read is CannotCreateMapping, the same outcome LoadRows gives empty
    // input. NotFound, Security and NotAllowed mean the file could not be opened. Any other error
    // name is CannotMapView, even after bytes arrived.
    const ReadingCase cases[] = {
        {"", 100, LoadOutcome::Loaded},
        {"", 0, LoadOutcome::CannotCreateMapping},
        {"NotFoundError", 0, LoadOutcome::CannotOpen},
        {"SecurityError", 0, LoadOutcome::CannotOpen},
        {"NotAllowedError", 0, LoadOutcome::CannotOpen},
        {"NotReadableError", 0, LoadOutcome::CannotMapView},
        {"RangeError", 100, LoadOutcome::CannotMapView},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(std::string(c.error) + " " + std::to_string(c.bytesRead));
        EXPECT_EQ(web::OutcomeOfReading(c.error, c.bytesRead), c.outcome);
    }
}

TEST(LoadRows, GivesEveryCellOfEveryRowAndTheirCsv) {
    // Three rows, as m_nRows checks below.
    const std::vector<unsigned char> file = sample::MakeFile(sample::NamedText(3));
    const web::LoadedRows rows = web::LoadRows(file);
    ASSERT_EQ(rows.m_outcome, LoadOutcome::Loaded);
    ASSERT_EQ(rows.m_nRows, 3u);
    // Cells are stored flat: one end offset per cell, each row after the one before,
    // StyleColumns.size() cells to a row.
    ASSERT_EQ(rows.m_cellEnds.size(), 3u * StyleColumns.size());

    // The desktop path on the same bytes gives the expected cells, one FormatStyleRow per style.
    CPlotStyleTable table;
    ASSERT_EQ(plotstyle::LoadPlotStyleBytes(file, table), LoadOutcome::Loaded);
    std::vector<std::vector<std::u16string>> expected;
    for (std::size_t row = 0; row < 3; ++row)
        expected.push_back(FormatStyleRow(table.m_arrStyles.GetAt(row), table));
    // m_cellEnds holds exclusive end offsets into m_strCells, so each cell starts where the
    // previous one ended. With ends 4 and 9, the second cell is characters 4 to 8.
    std::size_t begin = 0;
    for (std::size_t cell = 0; cell < rows.m_cellEnds.size(); ++cell) {
        SCOPED_TRACE(cell);
        const std::size_t end = rows.m_cellEnds[cell];
        // Cell index k is row k / columns and column k % columns; with 13 columns, cell 14 is row
        // 1, column 1.
        EXPECT_EQ(rows.m_strCells.substr(begin, end - begin),
                  expected[cell / StyleColumns.size()][cell % StyleColumns.size()]);
        begin = end;
    }
    // CsvFromCells must rebuild from the flat form the very bytes content::CsvFile writes from the
    // nested rows, title line included.
    EXPECT_EQ(web::CsvFromCells(rows.m_strCells, rows.m_cellEnds),
              content::CsvFile(StyleColumnTitles(), expected));
}

TEST(LoadRows, ReportsFailuresWithoutRows) {
    // Empty input fails as no mapping before any header is looked at.
    EXPECT_EQ(web::LoadRows({}).m_outcome, LoadOutcome::CannotCreateMapping);
    // Fifty-nine zero bytes are not a table; the outcome is NotPlotStyleTable and no row or cell
    // text is left behind.
    const std::vector<unsigned char> shortFile(59, 0);
    const web::LoadedRows rows = web::LoadRows(shortFile);
    EXPECT_EQ(rows.m_outcome, LoadOutcome::NotPlotStyleTable);
    EXPECT_EQ(rows.m_nRows, 0u);
    EXPECT_TRUE(rows.m_strCells.empty());
}

// The file in pieces of `size` bytes, as the worker reads it; a read that fails after `failAfter`
// pieces reports `failure`.
web::PieceSource InPieces(const std::vector<unsigned char>& file, std::size_t size,
                          std::size_t failAfter = SIZE_MAX,
                          LoadOutcome failure = LoadOutcome::CannotMapView) {
    // The lambda keeps its own read position and piece count between calls. It captures the file
    // by reference, so the vector must outlive every call of the returned source.
    return [&file, size, failAfter, failure, at = std::size_t(0),
            pieces = std::size_t(0)](std::span<const unsigned char>& piece) mutable {
        // The count goes up before it is compared, so failAfter 3 gives three good pieces and
        // fails on the fourth call; the default SIZE_MAX is not reached.
        if (pieces++ == failAfter)
            return failure;
        // The last piece is shorter and later ones are empty: 10 bytes in pieces of 4 give 4, 4,
        // 2, then 0 on every further call.
        const std::size_t take = std::min(size, file.size() - at);
        piece = {file.data() + at, take};
        at += take;
        return LoadOutcome::Loaded;
    };
}

TEST(LoadRowsInPieces, GivesTheWholeFilesRowsAndTheirColoursAndStopsAtAFailedRead) {
    const std::vector<unsigned char> file = sample::MakeFile(sample::ColorDependentText(255));
    const web::LoadedRows whole = web::LoadRows(file);
    ASSERT_EQ(whole.m_outcome, LoadOutcome::Loaded);
    CPlotStyleTable table;
    ASSERT_EQ(plotstyle::LoadPlotStyleBytes(file, table), LoadOutcome::Loaded);
    // m_colors keeps the low 24 bits of each style's m_nColor, one entry per row.
    ASSERT_EQ(whole.m_colors.size(), 255u);
    for (std::size_t row = 0; row < 255; ++row)
        EXPECT_EQ(whole.m_colors[row],
                  static_cast<std::uint32_t>(table.m_arrStyles.GetAt(row).m_nColor) & 0xFFFFFF);
    // Each row's drawing colour from the one palette, the greys included.
    ASSERT_EQ(whole.m_drawingColors.size(), 255u);
    // Spot checks of the palette by row index from 0: the first entry, two greys, a dark grey near
    // the end and the last of 255.
    for (const auto& [row, rgb] : {std::pair{0, 0xFF0000u},
                                   {7, 0x808080u},
                                   {8, 0xC0C0C0u},
                                   {249, 0x333333u},
                                   {254, 0xFFFFFFu}})
        EXPECT_EQ(whole.m_drawingColors[row], rgb) << row;
    // Rows of a named table have no palette colour, so every entry is kNoDrawingColor.
    const web::LoadedRows named = web::LoadRows(sample::MakeFile(sample::NamedText(2)));
    EXPECT_EQ(named.m_drawingColors, (std::vector<std::uint32_t>(2, web::kNoDrawingColor)));
    // Single bytes, 61-byte pieces that end at odd offsets, and large pieces must all give the
    // cells of the one-shot LoadRows.
    for (std::size_t size : {1u, 61u, 4096u}) {
        const web::LoadedRows rows = web::LoadRowsInPieces(InPieces(file, size));
        EXPECT_EQ(rows.m_strCells, whole.m_strCells);
        EXPECT_EQ(rows.m_cellEnds, whole.m_cellEnds);
    }
    // A read that fails on the fourth call returns the read's own outcome, not a parse error, and
    // keeps no rows.
    const web::LoadedRows failed =
        web::LoadRowsInPieces(InPieces(file, 100, 3, LoadOutcome::CannotOpen));
    EXPECT_EQ(failed.m_outcome, LoadOutcome::CannotOpen);
    EXPECT_EQ(failed.m_nRows, 0u);
    // A source whose first piece is empty counts as an empty file.
    std::vector<unsigned char> none;
    EXPECT_EQ(web::LoadRowsInPieces(InPieces(none, 100)).m_outcome,
              LoadOutcome::CannotCreateMapping);
}

// Each side is read through its own source with a different piece size, so piece borders fall at
// different offsets. m_diff is set only when both tables load; each side's outcome is reported on
// its own.
TEST(CompareFiles, ComparesOnlyWhenBothLoad) {
    const std::vector<unsigned char> three = sample::MakeFile(sample::NamedText(3));
    const std::vector<unsigned char> four = sample::MakeFile(sample::NamedText(4));
    // Two hundred bytes of x are not a table.
    const std::vector<unsigned char> bad(200, 'x');
    web::ComparedFiles same = web::CompareFiles(InPieces(three, 50), InPieces(three, 70));
    ASSERT_TRUE(same.m_diff);
    EXPECT_TRUE(same.m_diff->Same());
    web::ComparedFiles added = web::CompareFiles(InPieces(three, 50), InPieces(four, 70));
    ASSERT_TRUE(added.m_diff);
    // Four styles against three: one added.
    EXPECT_EQ(added.m_diff->m_nAdded, 1u);
    web::ComparedFiles damaged = web::CompareFiles(InPieces(three, 50), InPieces(bad, 70));
    EXPECT_EQ(damaged.m_first, LoadOutcome::Loaded);
    EXPECT_EQ(damaged.m_second, LoadOutcome::NotPlotStyleTable);
    EXPECT_FALSE(damaged.m_diff);
}

// The side-by-side rows: the first table's styles in order against their partners by name, a new
// style after the row of the one before it; changed cells marked; the changed rows, all or those
// the list shows.
TEST(CompareFiles, PairsTheRowsOfBothListsSideBySide) {
    std::string second = sample::NamedText(3);
    // Replaces the first match only; find must succeed, so each string has to appear in the sample
    // text.
    const auto replace = [&second](const std::string& from, const std::string& to) {
        second.replace(second.find(from), from.size(), to);
    };
    // Changes Style 1's description, which gives Changed with column bit 1 set.
    replace("Pen set 1\n", "Pen set 9\n");
    // Renames Style 2, so nothing pairs with it: Style X is added and Style 2 removed.
    replace("\"Style 2\n", "\"Style X\n");
    replace("localized_name=\"Normal\n", "localized_name=\"Plain\n"); // not in the list
    // The first side has four styles, so Style 3 is only in the first table and is removed as
    // well.
    const std::vector<unsigned char> one = sample::MakeFile(sample::NamedText(4));
    const std::vector<unsigned char> two = sample::MakeFile(second);
    const web::ComparedFiles compared = web::CompareFiles(InPieces(one, 90), InPieces(two, 90));
    ASSERT_TRUE(compared.m_diff);
    using Kind = web::SideRowKind;
    // One expected side-by-side row: its kind, each side's name cell, and the changed-column mask,
    // where bit c marks column c.
    const struct {
        Kind kind;
        const char16_t* firstName;
        const char16_t* secondName;
        std::uint16_t changed;
    } rows[] = {
        {Kind::HiddenChanged, u"Normal", u"Normal", 0},
        {Kind::Changed, u"Style 1", u"Style 1", 1u << 1},
        {Kind::Added, u"", u"Style X", 0},
        {Kind::Removed, u"Style 2", u"", 0},
        {Kind::Removed, u"Style 3", u"", 0},
    };
    // Five rows: the change to Normal that the list does not show still makes a row.
    ASSERT_EQ(compared.RowCount(), std::size(rows));
    // ShownRows(first, count) gives at most count rows starting at first; 0 and 100 cover all
    // five.
    const web::SideRows shown = compared.ShownRows(0, 100);
    const std::size_t columns = StyleColumns.size();
    // Each shown row holds both sides' cells, the first table's columns followed by the second's.
    ASSERT_EQ(shown.m_cellEnds.size(), std::size(rows) * 2 * columns);
    // Only end offsets are stored, so cell 0 starts at 0 and cell k at the end of cell k - 1.
    const auto cell = [&shown](std::size_t at) {
        const std::size_t begin = at == 0 ? 0 : shown.m_cellEnds[at - 1];
        return shown.m_strCells.substr(begin, shown.m_cellEnds[at] - begin);
    };
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(shown.m_kinds[row], static_cast<std::uint8_t>(rows[row].kind));
        // Column 0 of each side is the name; the side that lacks the style has an empty name.
        EXPECT_EQ(cell(row * 2 * columns), rows[row].firstName);
        EXPECT_EQ(cell(row * 2 * columns + columns), rows[row].secondName);
        EXPECT_EQ(shown.m_changedColumns[row], rows[row].changed);
    }
    // From row 3 only two of the five remain; from 9, past the end, none, with no error.
    EXPECT_EQ(compared.ShownRows(3, 100).m_kinds.size(), 2u);
    EXPECT_TRUE(compared.ShownRows(9, 1).m_kinds.empty());
    // With false every row that is not the same is listed, the hidden change included; with true,
    // row 0, whose only change is HiddenChanged, is left out.
    EXPECT_EQ(compared.ChangedRows(false), (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(compared.ChangedRows(true), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

// The page's chart is the CLI's: the same layout of the same table under the same name, page by
// page, whatever paper; a file that fails to load has no pages.
TEST(ChartPages, AreTheSvgPagesOfTheTablesLayoutUnderItsName) {
    const std::vector<unsigned char> file = sample::MakeFile(sample::ColorDependentText(255));
    CPlotStyleTable table;
    ASSERT_EQ(plotstyle::LoadPlotStyleBytes(file, table), LoadOutcome::Loaded);
    // Every paper size must give more than one page, so page breaks are covered.
    for (chart::Paper paper : {chart::Paper::A4, chart::Paper::Letter, chart::Paper::A3}) {
        SCOPED_TRACE(static_cast<int>(paper));
        web::CChartPages pages;
        // The name is UTF-8 with an accented letter and is passed the same way to both paths,
        // since it appears in the page.
        ASSERT_EQ(pages.Load(InPieces(file, 4096), "pens \xc3\xa9.ctb", paper),
                  LoadOutcome::Loaded);
        const chart::CChartLayout layout(table, "pens \xc3\xa9.ctb", paper);
        ASSERT_GT(layout.PageCount(), 1u);
        ASSERT_EQ(pages.PageCount(), layout.PageCount());
        for (std::size_t page = 0; page < layout.PageCount(); ++page) {
            std::string expected;
            // The sink receives the SVG in pieces and returns true to go on; the pieces joined
            // make one page.
            chart::WriteSvgPage(layout, page, [&expected](std::string_view bytes) {
                expected.append(bytes);
                return true;
            });
            EXPECT_EQ(pages.PageSvg(page), expected);
        }
        // A page index one past the last gives an empty string, not an error.
        EXPECT_EQ(pages.PageSvg(layout.PageCount()), "");
    }
    // A failed load after a good one leaves no pages, unlike CListTable below, which keeps its
    // table.
    web::CChartPages pages;
    ASSERT_EQ(pages.Load(InPieces(file, 4096), "a.ctb", chart::Paper::A4), LoadOutcome::Loaded);
    const std::vector<unsigned char> bad(200, 'x');
    EXPECT_EQ(pages.Load(InPieces(bad, 70), "b.ctb", chart::Paper::A4),
              LoadOutcome::NotPlotStyleTable);
    EXPECT_EQ(pages.PageCount(), 0u);
    EXPECT_EQ(pages.PageSvg(0), "");
}

TEST(AppendShownText, CutsLongTextsOutsideSurrogatePairsAndMarksTheCut) {
    // The limit counts UTF-16 code units, not characters.
    const std::size_t most = web::kMostShownChars;
    // One character beyond the Basic Multilingual Plane, so two code units.
    const std::u16string pair = u"\U0001F58A";
    struct Case {
        std::u16string text, shown;
    };
    // With most = 5: five a's show whole; six show five and an ellipsis; three a's and a pair make
    // five units and show whole. Four a's and a pair make six, and a cut at five would split the
    // pair, so the cut falls at four.
    const Case cases[] = {
        {u"", u""},
        {std::u16string(most, u'a'), std::u16string(most, u'a')},
        {std::u16string(most + 1, u'a'), std::u16string(most, u'a') + u"\u2026"},
        {std::u16string(most - 2, u'a') + pair, std::u16string(most - 2, u'a') + pair},
        // A pair across the limit goes whole to the part that is not shown.
        {std::u16string(most - 1, u'a') + pair, std::u16string(most - 1, u'a') + u"\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        // The text is appended, so whatever out already holds stays in front.
        std::u16string out = u"x";
        web::AppendShownText(out, c.text);
        EXPECT_EQ(out, u"x" + c.shown);
    }
}

// The list's table: a text of a million characters is shown cut, and copied and written whole;
// rows come in the order asked for; a load that fails keeps the table shown.
TEST(ListTable, ShowsRowsCutAndCopiesAndWritesThemWhole) {
    // A name of a million characters, far more than is shown.
    const std::string huge(1000000, 'n');
    const std::string text = "aci_table_available=FALSE\ncustom_lineweight_display_units=0\n"
                             "plot_style{\n 0{\n  name=\"" +
                             huge +
                             "\n  color=-16711936\n }\n"
                             " 1{\n  name=\"=Second\n }\n}\n";
    const std::vector<unsigned char> file = sample::MakeFile(text);
    CPlotStyleTable table;
    ASSERT_EQ(plotstyle::LoadPlotStyleBytes(file, table), LoadOutcome::Loaded);
    // The desktop formatting of both styles, the expected full texts.
    const std::vector<std::u16string> first = FormatStyleRow(table.m_arrStyles.GetAt(0), table);
    const std::vector<std::u16string> second = FormatStyleRow(table.m_arrStyles.GetAt(1), table);
    // The formatted row keeps the whole name; only the shown text is cut.
    ASSERT_EQ(first[0].size(), huge.size());

    web::CListTable list;
    // Before any load there are no rows, and Csv of nothing is the title line alone.
    EXPECT_EQ(list.RowCount(), 0u);
    EXPECT_EQ(list.Csv({}), content::CsvFile(StyleColumnTitles(), {}));
    ASSERT_EQ(list.Load(InPieces(file, 4096)), LoadOutcome::Loaded);
    ASSERT_EQ(list.RowCount(), 2u);

    // Row 7 does not exist and is skipped, so two rows come back: style 1, then style 0.
    const std::vector<std::uint32_t> order = {1, 0, 7};
    const web::LoadedRows shown = list.ShownRows(order);
    ASSERT_EQ(shown.m_nRows, 2u);
    EXPECT_EQ(
        shown.m_colors,
        (std::vector<std::uint32_t>{
            static_cast<std::uint32_t>(table.m_arrStyles.GetAt(1).m_nColor) & 0xFFFFFF, 0x00FF00}));
    // The shown cells are each full cell passed through AppendShownText, in the order asked for.
    std::u16string expected;
    for (const std::vector<std::u16string>* row : {&second, &first})
        for (const std::u16string& cell : *row)
            web::AppendShownText(expected, cell);
    EXPECT_EQ(shown.m_strCells, expected);
    EXPECT_EQ(shown.m_cellEnds.size(), 2 * StyleColumns.size());
    // The second shown row's first cell is the huge name cut to kMostShownChars plus one unit for
    // the ellipsis, so its end is the first row's length plus kMostShownChars + 1.
    std::size_t secondRow = 0;
    for (const std::u16string& cell : second)
        secondRow += cell.size();
    EXPECT_EQ(shown.m_cellEnds[StyleColumns.size()], secondRow + web::kMostShownChars + 1);

    // Csv and Copied use the full texts, not the cut ones, in the same asked order.
    EXPECT_EQ(list.Csv(order), content::CsvFile(StyleColumnTitles(), {second, first}));
    EXPECT_EQ(list.Copied(order), content::CopiedRowsText(StyleColumnTitles(), {second, first}));
    // Copied of no rows is empty, unlike Csv, which still has the titles.
    EXPECT_EQ(list.Copied({}), u"");

    const std::vector<unsigned char> bad(200, 'x');
    // A failed load keeps the table that was shown before it: same count, same cells.
    EXPECT_EQ(list.Load(InPieces(bad, 70)), LoadOutcome::NotPlotStyleTable);
    EXPECT_EQ(list.RowCount(), 2u);
    EXPECT_EQ(list.ShownRows(order).m_strCells, expected);
}

TEST(ListTable, StatusSaysHowManyStylesWhichKindAndWhichUnits) {
    struct Case {
        std::string text;
        std::size_t shown;
        std::u16string status;
    };
    // One named style with display units 1, which the status calls inches.
    const std::string oneNamed = "aci_table_available=FALSE\ncustom_lineweight_display_units=1\n"
                                 "plot_style{\n 0{\n  name=\"A\n }\n}\n";
    // The count reads N of M only when fewer rows are shown than loaded, and 1 takes the singular.
    // A text with no styles and no header lines still loads, and is called named and in inches.
    const Case cases[] = {
        {sample::ColorDependentText(255), 255,
         u"255 plot styles \u00B7 colour-dependent \u00B7 lineweights in inches"},
        {sample::ColorDependentText(255), 12,
         u"12 of 255 plot styles \u00B7 colour-dependent \u00B7 lineweights in inches"},
        {sample::NamedText(3), 3, u"3 plot styles \u00B7 named \u00B7 lineweights in millimetres"},
        {oneNamed, 1, u"1 plot style \u00B7 named \u00B7 lineweights in inches"},
        {"plot_style{\n}\n", 0, u"0 plot styles \u00B7 named \u00B7 lineweights in inches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::vector<unsigned char> file = sample::MakeFile(c.text);
        CPlotStyleTable table;
        ASSERT_EQ(plotstyle::LoadPlotStyleBytes(file, table), LoadOutcome::Loaded);
        web::CListTable list;
        ASSERT_EQ(list.Load(InPieces(file, 4096)), LoadOutcome::Loaded);
        EXPECT_EQ(list.StatusText(c.shown), c.status);
    }
}

// The page's filter and sort are the core's: the rows it keeps and their order, by index.
TEST(ListTable, OrdersRowsByTheCoresFilterAndSort) {
    const std::vector<unsigned char> file = sample::MakeFile(sample::NamedText(12));
    web::CListTable list;
    std::u16string error;
    // Before any load the order is empty, whatever the expression.
    EXPECT_TRUE(list.Order(u"", std::nullopt, false, error).empty());
    ASSERT_EQ(list.Load(InPieces(file, 4096)), LoadOutcome::Loaded);
    // clang-format off
    const struct {
        const char16_t* expression;
        std::optional<std::size_t> column;
        bool descending;
        std::vector<std::uint32_t> rows;
        bool readable;
    } cases[] = {
        {u"\"style 1\"",  std::nullopt, false, {1, 10, 11},                true},
        {u"\"style 1\"",  0,            true,  {11, 10, 1},                true},
        {u"name~l",   0,            false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true},
        {u"name<1",   std::nullopt, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false},
        {u"zzz",      std::nullopt, false, {},                               true},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A quoted word matches names that hold it, whatever the letter case, so "style 1" keeps
        // Style 1, 10 and 11. Sorting column 0 descending reverses them. name<1 cannot be read, so
        // every row stays and error is set. An unknown word keeps no row but is readable.
        const std::vector<std::uint32_t> rows =
            list.Order(c.expression, c.column, c.descending, error);
        EXPECT_EQ(rows, c.rows);
        // error is written on each call, so after the unreadable case the readable one finds it
        // empty again.
        EXPECT_EQ(error.empty(), c.readable);
    }
}

TEST(CsvFromCells, WithoutRowsIsTheTitleLineAlone) {
    // No rows gives exactly CsvFile's title line.
    EXPECT_EQ(web::CsvFromCells({}, {}), content::CsvFile(StyleColumnTitles(), {}));
}

} // namespace
