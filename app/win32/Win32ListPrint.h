#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

#include "CellBuffer.h"
#include "PlotStyleTable.h"

// The style list laid out on printer pages: every shown row in its order and every column, the
// columns fitted to the page's width with long texts wrapped onto further lines (never cut), the
// titles at the top of each page and the file's name and "page x of y" at the foot. The layout
// measures with the device context it is given, so that the printer's own fonts decide where
// lines break. Only where each page starts is kept; a page's texts are made when it is drawn.
class CListPrintLayout {
public:
    // One line of text on a page, at its place in device units.
    struct TextLine {
        int m_nX;
        int m_nY;
        std::u16string m_strText;
        bool m_bTitle;         // a column's title, set in bold
        std::size_t m_nColumn; // kNone in the footer
        std::size_t m_nRow;    // the position among the shown rows; kNone for titles and footer
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // When the rows are measured: all at once, or in steps through Measure.
    enum class Measuring { Now, InSteps };

    // Lays the rows of the table out on pages of the DC's printable area. The table and the rows
    // must stay unchanged while the layout lives.
    CListPrintLayout(HDC dc, const CPlotStyleTable& table, std::span<const std::size_t> rows,
                     std::u16string_view fileName, Measuring measuring = Measuring::Now);
    ~CListPrintLayout();
    CListPrintLayout(const CListPrintLayout&) = delete;
    CListPrintLayout& operator=(const CListPrintLayout&) = delete;

    // Measuring takes two passes over the rows: their widths fit the columns, then their wrapped
    // heights make the pages. Measure(begin, end) takes the steps [begin, end) of the
    // MeasureSteps() that both make, in order; the pages are known once all are taken.
    std::size_t MeasureSteps() const { return 2 * m_rows.size(); }
    void Measure(std::size_t nBegin, std::size_t nEnd);

    int GetPageCount() const { return static_cast<int>(m_pageStarts.size()); }
    // Each column's width in device units, its padding included.
    const std::vector<int>& GetColumnWidths() const { return m_columnWidths; }
    int GetPageWidth() const { return m_nPageWidth; }
    // The name of the table's file, without its folder, as the footer shows it.
    const std::u16string& GetFileName() const { return m_strFileName; }

    // Every line of text of a page (from 0): the titles, the cells row by row, the footer.
    std::vector<TextLine> PageLines(int nPage) const;
    // Draws the page (from 0) onto the DC the layout was made with.
    void DrawPage(int nPage) const;

private:
    // Widths of UTF-16 units in one font, measured once each.
    class CCharWidths {
    public:
        CCharWidths(HDC dc, HFONT font) : m_hDC(dc), m_hFont(font), m_widths(0x10000, -1) {}
        // The width of the character at `index`; `units` becomes how many units it takes.
        int At(std::u16string_view text, std::size_t index, std::size_t& units) const;
        int Width(std::u16string_view text) const;

    private:
        int Measure(const wchar_t* units, int count) const;
        HDC m_hDC;
        HFONT m_hFont;
        mutable std::vector<int> m_widths;
    };

    // Where a page begins: a position among the shown rows, and the first of that row's lines
    // that goes there (not 0 only for a row taller than a page).
    struct PageStart {
        std::size_t m_nRow;
        int m_nLine;
    };
    // The units [begin, end) of one line that a text wraps into.
    struct LineRange {
        std::size_t m_nBegin;
        std::size_t m_nEnd;
    };

    static void WrapText(std::u16string_view text, int nWidth, const CCharWidths& widths,
                         std::vector<LineRange>& lines);
    std::u16string_view CellText(std::size_t nRow, std::size_t nColumn) const;
    void StartColumns();
    void FitRow(std::size_t nRow);
    void FinishColumns();
    void PaginateRow(std::size_t nRow);
    template <typename Visit> void VisitPage(int nPage, Visit&& visit) const;
    int ColumnLeft(std::size_t nColumn) const;

    const CPlotStyleTable& m_table;
    std::span<const std::size_t> m_rows;
    std::u16string m_strFileName;
    HDC m_hDC;
    HFONT m_hFont = nullptr;
    HFONT m_hTitleFont = nullptr;
    int m_nPageWidth = 0;
    int m_nPageHeight = 0;
    int m_nMarginX = 0;
    int m_nMarginY = 0;
    int m_nPaddingX = 0; // between a cell's side and its text
    int m_nPaddingY = 0; // above and below a row's lines
    int m_nLineHeight = 0;
    int m_nTitleHeight = 0; // the titles' block, wrapped titles included
    int m_nBodyTop = 0;
    int m_nBodyBottom = 0;
    std::vector<int> m_columnWidths;
    std::vector<int> m_natural;       // what each column would like, while the widths are measured
    std::vector<int> m_least;         // what each column needs
    int m_nAvailable = 0;             // the page's width for the columns
    int m_nY = 0;                     // where the next row goes on the last page, while paginating
    std::vector<LineRange> m_wrapped; // a cell's lines, while paginating
    std::vector<std::vector<LineRange>> m_titleLines;
    std::vector<PageStart> m_pageStarts;
    CCharWidths m_cellWidths;
    CCharWidths m_titleWidths;
    mutable CCellBuffer m_cellRoom;
    mutable std::u16string m_strLongCell; // a text cut to what a cell shows
};

// Prints `pages` pages as one document named `documentName`, each drawn by `draw` (given the
// page from 0) between the printer's page calls; with `outputFile` not empty, into that file
// instead of onto paper. False when the printer refused or the job was cancelled.
bool PrintDocument(HDC dc, std::u16string_view documentName, std::u16string_view outputFile,
                   std::size_t pages, const std::function<void(std::size_t page)>& draw);
