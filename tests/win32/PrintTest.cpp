#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

#include "ListCells.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"
#include "StyleColumns.h"
#include "Win32ListPrint.h"
#include "Win32Text.h"

namespace {

using Line = CListPrintLayout::TextLine;
constexpr std::size_t kNone = CListPrintLayout::kNone;

// A device context measured like the screen, standing in for a printer's.
class CScreenLikeDC {
public:
    CScreenLikeDC() : m_hDC(::CreateCompatibleDC(nullptr)) {}
    CScreenLikeDC(const CScreenLikeDC&) = delete;
    CScreenLikeDC& operator=(const CScreenLikeDC&) = delete;
    ~CScreenLikeDC() { ::DeleteDC(m_hDC); }
    HDC Get() const { return m_hDC; }

private:
    HDC m_hDC;
};

std::vector<std::size_t> AllRows(const CPlotStyleTable& table) {
    std::vector<std::size_t> rows(table.m_arrStyles.GetSize());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    return rows;
}

std::u16string Number(int value) {
    return win32::U16String(std::to_wstring(value));
}

// The lines of every cell in page order, by shown row and column, and the pages each row is on.
struct Cells {
    std::map<std::pair<std::size_t, std::size_t>, std::vector<std::u16string>> m_lines;
    std::map<std::size_t, std::set<int>> m_pages;
};

Cells ReadCells(const CListPrintLayout& layout) {
    Cells cells;
    for (int page = 0; page < layout.GetPageCount(); ++page)
        for (const Line& line : layout.PageLines(page))
            if (line.m_nRow != kNone) {
                cells.m_lines[{line.m_nRow, line.m_nColumn}].push_back(line.m_strText);
                cells.m_pages[line.m_nRow].insert(page);
            }
    return cells;
}

} // namespace

// Every page carries the 13 titles and, at its foot, the file's name and "page x of y"; every row
// comes in the shown order with every column, and the columns fit the page.
TEST(Win32Print, EveryRowAndColumnInTheShownOrderTitlesOnEachPage) {
    CPlotStyleTable table;
    ASSERT_EQ(
        plotstyle::LoadPlotStyleBytes(sample::MakeFile(sample::ColorDependentText(255)), table),
        plotstyle::LoadOutcome::Loaded);
    std::vector<std::size_t> rows = AllRows(table);
    std::reverse(rows.begin(), rows.end()); // as a list sorted the other way shows them
    CScreenLikeDC dc;
    const CListPrintLayout layout(dc.Get(), table, rows, u"C:\\Plot Styles\\office.ctb");
    const int pages = layout.GetPageCount();
    ASSERT_GT(pages, 1);
    const std::vector<int>& widths = layout.GetColumnWidths();
    EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), layout.GetPageWidth());

    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        std::map<std::size_t, std::u16string> titles;
        std::vector<std::u16string> footer;
        for (const Line& line : layout.PageLines(page)) {
            if (line.m_bTitle)
                titles[line.m_nColumn] +=
                    (titles[line.m_nColumn].empty() ? u"" : u" ") + line.m_strText;
            else if (line.m_nColumn == kNone)
                footer.push_back(line.m_strText);
        }
        ASSERT_EQ(titles.size(), StyleColumns.size());
        for (std::size_t column = 0; column < StyleColumns.size(); ++column)
            EXPECT_EQ(titles[column], StyleColumns[column].m_strTitle);
        EXPECT_EQ(footer,
                  (std::vector<std::u16string>{u"office.ctb", u"page " + Number(page + 1) +
                                                                  u" of " + Number(pages)}));
    }

    const Cells cells = ReadCells(layout);
    int lastPage = 0;
    for (std::size_t position = 0; position < rows.size(); ++position) {
        SCOPED_TRACE(position);
        for (std::size_t column = 0; column < StyleColumns.size(); ++column) {
            const std::u16string text = ui::ShownCellText(table, rows[position], column);
            const auto found = cells.m_lines.find({position, column});
            if (text.empty()) {
                EXPECT_EQ(found, cells.m_lines.end());
                continue;
            }
            ASSERT_NE(found, cells.m_lines.end()) << column;
            EXPECT_EQ(found->second, std::vector<std::u16string>{text}) << column;
        }
        // In order: a row is never on an earlier page than the one before it.
        const int page = *cells.m_pages.at(position).begin();
        EXPECT_GE(page, lastPage);
        lastPage = page;
    }
}

// A long text takes further lines and loses nothing: words break at their spaces, a run without
// one where the column ends; a row taller than a page goes on over the next; a text of millions
// of characters prints what a cell shows of it.
TEST(Win32Print, LongTextsWrapAndATallRowGoesOnOverPages) {
    std::u16string words;
    for (int word = 0; words.size() < 3000; ++word)
        words += u"word" + Number(word) + u" ";
    words.pop_back();
    const std::u16string unbroken(900, u'x');
    const std::u16string huge(2'000'000, u'W');

    CPlotStyleTable table;
    const auto add = [&](std::u16string_view name, std::u16string_view description) {
        CColorStyle& style = table.m_arrStyles.Add();
        style.m_strName = name;
        style.m_strDescription = description;
    };
    add(u"Words", words);
    add(u"Unbroken", unbroken);
    add(huge, huge);
    CScreenLikeDC dc;
    const std::vector<std::size_t> rows = AllRows(table);
    const CListPrintLayout layout(dc.Get(), table, rows, u"long.stb");
    const Cells cells = ReadCells(layout);

    const auto joined = [&](std::size_t row, std::size_t column, std::u16string_view separator) {
        std::u16string text;
        for (const std::u16string& line : cells.m_lines.at({row, column}))
            text += (text.empty() ? u"" : std::u16string(separator)) + line;
        return text;
    };
    EXPECT_GT(cells.m_lines.at({0, 1}).size(), 1u);
    EXPECT_EQ(joined(0, 1, u" "), words);
    EXPECT_GT(cells.m_lines.at({1, 1}).size(), 1u);
    EXPECT_EQ(joined(1, 1, u""), unbroken);
    EXPECT_EQ(joined(2, 0, u""), ui::ShownText(huge));
    EXPECT_EQ(joined(2, 1, u""), ui::ShownText(huge));
    EXPECT_GT(cells.m_pages.at(2).size(), 1u);
}
