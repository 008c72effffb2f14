/*
 * Lays out a plot style table's rows as a paged grid on a printer DC and draws or lists each page.
 * Measuring runs as numbered steps, either all in the constructor or spread over calls to Measure.
 * The early steps widen columns from each row's text, FinishColumns fixes widths and the title
 * band, and the later steps assign rows to pages as recorded start points of a row and line.
 * VisitPage replays one page from those points for both PageLines and DrawPage. PrintDocument runs
 * a page callback inside a print job.
 */
#include "Win32ListPrint.h"

#include <algorithm>
#include <numeric>

#include "DialogTemplate.h"
#include "ListCells.h"
#include "StyleColumns.h"
#include "Win32Text.h"

namespace {

// At 600 dots per inch, MakeFont turns this into a height of -67 device units.
constexpr int kFontPoints = 8;

// A high unit followed by a low unit is one character, and CCharWidths measures the pair together.
bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool IsLineBreak(char16_t unit) {
    return unit == u'\n' || unit == u'\r';
}
bool IsSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

// A negative height asks for the character height. At most LF_FACESIZE - 1 units of the face are
// copied, so the zeroed struct keeps a terminator.
HFONT MakeFont(HDC dc, int nWeight) {
    LOGFONTW font{};
    font.lfHeight = -::MulDiv(kFontPoints, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = nWeight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = win32::WideString(ui::DovadudeDialogTemplate.m_strFontFace);
    face.copy(font.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    return ::CreateFontIndirectW(&font);
}

// For the second of five pages: "page 2 of 5".
std::u16string PageNumberText(int nPage, int nPages) {
    return u"page " + win32::U16String(std::to_wstring(nPage)) + u" of " +
           win32::U16String(std::to_wstring(nPages));
}

// Keeps what follows the last slash or backslash, so "dir/a.ctb" gives "a.ctb". A path with
// neither is kept whole.
std::u16string_view FileNameOf(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

// The font is selected only while measuring, and the previous object is put back.
int CListPrintLayout::CCharWidths::Measure(const wchar_t* units, int count) const {
    const HGDIOBJ previous = ::SelectObject(m_hDC, m_hFont);
    SIZE size{};
    ::GetTextExtentPoint32W(m_hDC, units, count, &size);
    ::SelectObject(m_hDC, previous);
    return size.cx;
}

// A surrogate pair counts as two units and is measured on each call. Any other unit, a lone
// surrogate included, is measured once and cached by its value, where a negative entry means not
// yet measured.
int CListPrintLayout::CCharWidths::At(std::u16string_view text, std::size_t index,
                                      std::size_t& units) const {
    const char16_t unit = text[index];
    if (IsHighSurrogate(unit) && index + 1 < text.size() && IsLowSurrogate(text[index + 1])) {
        units = 2;
        return Measure(reinterpret_cast<const wchar_t*>(text.data() + index), 2);
    }
    units = 1;
    int& width = m_widths[unit];
    if (width < 0)
        width = Measure(reinterpret_cast<const wchar_t*>(&unit), 1);
    return width;
}

int CListPrintLayout::CCharWidths::Width(std::u16string_view text) const {
    int width = 0;
    for (std::size_t index = 0, units = 0; index < text.size(); index += units)
        width += At(text, index, units);
    return width;
}

// Lines end at a line break, or before a word that would pass the width (the spaces between
// go), or inside a word wider than the whole width; every line holds at least one character.
void CListPrintLayout::WrapText(std::u16string_view text, int nWidth, const CCharWidths& widths,
                                std::vector<LineRange>& lines) {
    // Since begin may reach text.size(), empty text gives one empty line, and text ending in a
    // break gives a final empty line. Example: with 10-pixel characters, width 30 and "ab cd", the
    // line takes a, b and the space; c would pass 30, so the lines are "ab" and "cd".
    lines.clear();
    std::size_t begin = 0;
    while (begin <= text.size()) {
        int used = 0;
        std::size_t index = begin;
        std::size_t lastBreak = std::u16string_view::npos; // a space where the line may end
        std::size_t end = text.size();
        std::size_t next = text.size() + 1;
        while (index < text.size()) {
            if (IsLineBreak(text[index])) {
                end = index;
                // CR LF counts as one break, and a lone CR or LF as one too.
                next = index +
                       (text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n'
                            ? 2
                            : 1);
                break;
            }
            std::size_t units = 1;
            const int width = widths.At(text, index, units);
            // The index > begin test keeps at least one character on every line. A space never
            // forces a break here; spaces past the width are trimmed below.
            if (used + width > nWidth && !IsSpace(text[index]) && index > begin) {
                if (lastBreak != std::u16string_view::npos) {
                    end = lastBreak;
                    next = lastBreak;
                } else {
                    end = index;
                    next = index;
                }
                // The spaces at the break are skipped, so the next line starts at a word.
                while (next < text.size() && IsSpace(text[next]))
                    ++next;
                break;
            }
            if (IsSpace(text[index]))
                lastBreak = index;
            used += width;
            index += units;
        }
        // Spaces at the end of a line take no room.
        while (end > begin && IsSpace(text[end - 1]))
            --end;
        lines.push_back({begin, end});
        if (next > text.size())
            break;
        begin = next;
    }
}

CListPrintLayout::CListPrintLayout(HDC dc, const CPlotStyleTable& table,
                                   std::span<const std::size_t> rows, std::u16string_view fileName,
                                   Measuring measuring)
    : m_table(table), m_rows(rows), m_strFileName(FileNameOf(fileName)), m_hDC(dc),
      m_hFont(MakeFont(dc, FW_NORMAL)), m_hTitleFont(MakeFont(dc, FW_BOLD)),
      m_cellWidths(dc, m_hFont), m_titleWidths(dc, m_hTitleFont) {
    // Zero resolutions become 1 to keep the divisions meaningful. At 600 dpi the margins are 150,
    // with padding 25 across and 12 down.
    const int dpiX = std::max(::GetDeviceCaps(dc, LOGPIXELSX), 1);
    const int dpiY = std::max(::GetDeviceCaps(dc, LOGPIXELSY), 1);
    m_nPageWidth = ::GetDeviceCaps(dc, HORZRES);
    m_nPageHeight = ::GetDeviceCaps(dc, VERTRES);
    // A quarter of an inch inside what the printer can reach.
    m_nMarginX = dpiX / 4;
    m_nMarginY = dpiY / 4;
    m_nPaddingX = std::max(dpiX / 24, 1);
    m_nPaddingY = std::max(dpiY / 48, 1);

    const HGDIOBJ previous = ::SelectObject(dc, m_hFont);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    // At least 1, so the page arithmetic never divides by zero.
    m_nLineHeight = std::max<int>(metrics.tmHeight + metrics.tmExternalLeading, 1);

    // Otherwise the steps are left to calls to Measure, and the pages are incomplete until every
    // step has run.
    StartColumns();
    if (measuring == Measuring::Now)
        Measure(0, MeasureSteps());
}

CListPrintLayout::~CListPrintLayout() {
    ::DeleteObject(m_hFont);
    ::DeleteObject(m_hTitleFont);
}

// The view may point into m_strLongCell, which the next long cell overwrites, so each caller uses
// it before asking for another cell.
std::u16string_view CListPrintLayout::CellText(std::size_t nRow, std::size_t nColumn) const {
    const CColorStyle& style = m_table.m_arrStyles.GetAt(m_rows[nRow]);
    const std::u16string_view text =
        StyleColumns[nColumn].m_pfnCellText(style, m_table, m_cellRoom.Clear());
    // Paper takes the same bounded prefix as the screen: a text of millions of characters
    // would otherwise fill thousands of pages.
    if (text.size() <= ui::kShownTextLimit)
        return text;
    m_strLongCell = ui::ShownText(text);
    return m_strLongCell;
}

// Steps below the row count widen columns; the rest paginate row step minus that count. The steps
// must run in order, since FinishColumns runs at the last widening step. nEnd is capped, so any
// range may be passed.
void CListPrintLayout::Measure(std::size_t nBegin, std::size_t nEnd) {
    const std::size_t rows = m_rows.size();
    for (std::size_t step = nBegin; step < std::min(nEnd, MeasureSteps()); ++step) {
        if (step < rows) {
            FitRow(step);
            if (step + 1 == rows)
                FinishColumns();
        } else {
            PaginateRow(step - rows);
        }
    }
}

// What each column would like: its title and its widest text on one line. What it needs: the
// title's widest word, unless that is more than a fair share.
void CListPrintLayout::StartColumns() {
    const std::size_t columns = StyleColumns.size();
    // At least one pixel per column, so the fair share is never 0.
    m_nAvailable = std::max(m_nPageWidth - 2 * m_nMarginX, static_cast<int>(columns));
    const int fair = m_nAvailable / static_cast<int>(columns);
    m_natural.assign(columns, 0);
    m_least.assign(columns, 0);
    for (std::size_t column = 0; column < columns; ++column) {
        const std::u16string_view title = StyleColumns[column].m_strTitle;
        m_natural[column] = m_titleWidths.Width(title);
        int word = 0;
        // Splits the title at spaces. Its widest word is the least a column needs to keep every
        // word whole.
        for (std::size_t begin = 0; begin < title.size();) {
            const std::size_t end = std::min(title.find(u' ', begin), title.size());
            word = std::max(word, m_titleWidths.Width(title.substr(begin, end - begin)));
            begin = end + 1;
        }
        // Example: 1200 pixels for 8 columns gives a fair share of 150. A 90-pixel widest word
        // with 25 padding needs 140, while a 200-pixel word still gets only 150.
        m_least[column] = std::min(word + 2 * m_nPaddingX, fair);
    }
    // With no rows, no widening step will call FinishColumns, so it runs here.
    if (m_rows.empty())
        FinishColumns();
}

void CListPrintLayout::FitRow(std::size_t nRow) {
    for (std::size_t column = 0; column < StyleColumns.size(); ++column) {
        int& widest = m_natural[column];
        // A column already as wide as the page cannot grow. Measuring a text stops once it passes
        // the page width, which bounds the work for long cells.
        if (widest >= m_nAvailable)
            continue;
        const std::u16string_view text = CellText(nRow, column);
        int width = 0;
        for (std::size_t index = 0, units = 0; index < text.size() && width <= m_nAvailable;
             index += units)
            width += m_cellWidths.At(text, index, units);
        widest = std::max(widest, width);
    }
}

void CListPrintLayout::FinishColumns() {
    const std::size_t columns = StyleColumns.size();
    const int available = m_nAvailable;
    std::vector<int>& natural = m_natural;
    const std::vector<int>& least = m_least;
    // Natural widths gain padding, are capped at the page width and never fall below the least
    // width.
    for (std::size_t column = 0; column < columns; ++column)
        natural[column] =
            std::max(std::min(natural[column] + 2 * m_nPaddingX, available), least[column]);

    m_columnWidths = least;
    if (std::accumulate(natural.begin(), natural.end(), 0) <= available) {
        m_columnWidths = natural;
    } else {
        // The room beyond what each needs goes to the columns that want more, in equal shares;
        // a column that wants less than its share takes only that.
        int extra = available - std::accumulate(least.begin(), least.end(), 0);
        std::vector<std::size_t> wanting;
        for (std::size_t column = 0; column < columns; ++column)
            if (natural[column] > least[column])
                wanting.push_back(column);
        // Example: available 100, least 10, 10, 10, natural 60, 20, 50. Extra is 70 and the share
        // 23, so column 1 takes its 10 and extra drops to 60. Next round the share of 30 is below
        // both remaining wants, so columns 0 and 2 get 30 each: 40, 20, 40.
        while (!wanting.empty() && extra > 0) {
            const int share = extra / static_cast<int>(wanting.size());
            std::vector<std::size_t> still;
            for (std::size_t column : wanting) {
                const int want = natural[column] - m_columnWidths[column];
                if (want <= share) {
                    m_columnWidths[column] += want;
                    extra -= want;
                } else {
                    still.push_back(column);
                }
            }
            // In a round where no column was satisfied, what is left is split equally. The first
            // extra % count columns get one pixel more, and the loop ends.
            if (still.size() == wanting.size()) {
                for (std::size_t index = 0; index < still.size(); ++index)
                    m_columnWidths[still[index]] +=
                        share +
                        (static_cast<int>(index) < extra % static_cast<int>(still.size()) ? 1 : 0);
                break;
            }
            wanting = std::move(still);
        }
    }

    // Titles wrap to the final widths, and the tallest sets the title band on every page, at least
    // one line high.
    m_titleLines.resize(columns);
    for (std::size_t column = 0; column < columns; ++column)
        WrapText(StyleColumns[column].m_strTitle,
                 std::max(m_columnWidths[column] - 2 * m_nPaddingX, 1), m_titleWidths,
                 m_titleLines[column]);
    std::size_t titleLines = 1;
    for (const std::vector<LineRange>& lines : m_titleLines)
        titleLines = std::max(titleLines, lines.size());
    m_nTitleHeight = static_cast<int>(titleLines) * m_nLineHeight + 2 * m_nPaddingY;
    m_nBodyTop = m_nMarginY + m_nTitleHeight;
    // The footer: a gap, then one line.
    m_nBodyBottom = m_nPageHeight - m_nMarginY - m_nLineHeight - 2 * m_nPaddingY;
    m_pageStarts.assign(1, PageStart{0, 0});
    m_nY = m_nBodyTop;
}

void CListPrintLayout::PaginateRow(std::size_t nRow) {
    std::vector<LineRange>& lines = m_wrapped;
    int count = 1;
    for (std::size_t column = 0; column < StyleColumns.size(); ++column) {
        WrapText(CellText(nRow, column), std::max(m_columnWidths[column] - 2 * m_nPaddingX, 1),
                 m_cellWidths, lines);
        // A row is as tall as its tallest wrapped cell, and at least one line.
        count = std::max(count, static_cast<int>(lines.size()));
    }
    const int pageLines =
        std::max((m_nBodyBottom - m_nBodyTop - 2 * m_nPaddingY) / m_nLineHeight, 1);
    int& y = m_nY;
    int line = 0;
    for (;;) {
        int room = (m_nBodyBottom - y - 2 * m_nPaddingY) / m_nLineHeight;
        // An empty page always takes at least one line, so the loop ends even when the body is
        // shorter than one line.
        if (y == m_nBodyTop)
            room = std::max(room, 1);
        if (count - line <= room) {
            y += (count - line) * m_nLineHeight + 2 * m_nPaddingY;
            break;
        }
        // A row that fits a page of its own is not split; a taller one fills what is left.
        if (line == 0 && y > m_nBodyTop && count <= pageLines) {
            m_pageStarts.push_back({nRow, 0});
            y = m_nBodyTop;
            continue;
        }
        line += std::max(room, 0);
        m_pageStarts.push_back({nRow, line});
        y = m_nBodyTop;
    }
}

// With the column count as argument, it gives the table's right edge, which DrawPage uses for the
// rules.
int CListPrintLayout::ColumnLeft(std::size_t nColumn) const {
    return m_nMarginX + std::accumulate(m_columnWidths.begin(),
                                        m_columnWidths.begin() + static_cast<long>(nColumn), 0);
}

// Calls visit(line, cell, false) for every text line of the page with the rectangle it is drawn
// in, and visit({}, {left, y}, true) for the rule below the titles and below each row.
template <typename Visit> void CListPrintLayout::VisitPage(int nPage, Visit&& visit) const {
    const std::size_t columns = StyleColumns.size();
    // An empty line range draws nothing. Column 0 stays left-aligned even when marked centered.
    const auto place = [&](std::u16string_view text, LineRange range, std::size_t column, int y,
                           std::size_t row) {
        const bool title = row == kNone;
        const std::u16string_view shown =
            text.substr(range.m_nBegin, range.m_nEnd - range.m_nBegin);
        if (shown.empty())
            return;
        const int left = ColumnLeft(column);
        const int inner = m_columnWidths[column] - 2 * m_nPaddingX;
        int x = left + m_nPaddingX;
        if (column > 0 && StyleColumns[column].m_bCentered) {
            const int width = (title ? m_titleWidths : m_cellWidths).Width(shown);
            // Example: inner width 100 and text 40 give an offset of 30. Text wider than the
            // column is not moved left.
            x += std::max((inner - width) / 2, 0);
        }
        visit(TextLine{x, y, std::u16string(shown), title, column, row},
              RECT{left, y, left + m_columnWidths[column], y + m_nLineHeight}, false);
    };

    for (std::size_t column = 0; column < columns; ++column) {
        const std::vector<LineRange>& lines = m_titleLines[column];
        for (std::size_t line = 0; line < lines.size(); ++line)
            place(StyleColumns[column].m_strTitle, lines[line], column,
                  m_nMarginY + m_nPaddingY + static_cast<int>(line) * m_nLineHeight, kNone);
    }
    // Of a separator's rectangle only left and top are set.
    visit(TextLine{}, RECT{m_nMarginX, m_nBodyTop, 0, 0}, true);

    // A page runs up to the next page's start point, or to the end of the rows for the last page.
    const PageStart start = m_pageStarts[static_cast<std::size_t>(nPage)];
    const bool last = static_cast<std::size_t>(nPage) + 1 >= m_pageStarts.size();
    const PageStart end =
        last ? PageStart{m_rows.size(), 0} : m_pageStarts[static_cast<std::size_t>(nPage) + 1];
    std::vector<std::vector<LineRange>> cells(columns);
    int y = m_nBodyTop;
    for (std::size_t row = start.m_nRow; row < m_rows.size(); ++row) {
        if (row == end.m_nRow && end.m_nLine == 0)
            break;
        int count = 1;
        for (std::size_t column = 0; column < columns; ++column) {
            WrapText(CellText(row, column), std::max(m_columnWidths[column] - 2 * m_nPaddingX, 1),
                     m_cellWidths, cells[column]);
            count = std::max(count, static_cast<int>(cells[column].size()));
        }
        const int first = row == start.m_nRow ? start.m_nLine : 0;
        const int stop = row == end.m_nRow ? end.m_nLine : count;
        for (std::size_t column = 0; column < columns; ++column) {
            // The text is fetched again because the view used for wrapping may have been
            // overwritten by a later long cell.
            const std::u16string_view text = CellText(row, column);
            for (int line = first; line < stop && line < static_cast<int>(cells[column].size());
                 ++line)
                place(text, cells[column][static_cast<std::size_t>(line)], column,
                      y + m_nPaddingY + (line - first) * m_nLineHeight, row);
        }
        y += (stop - first) * m_nLineHeight + 2 * m_nPaddingY;
        visit(TextLine{}, RECT{m_nMarginX, y, 0, 0}, true);
        if (row == end.m_nRow)
            break;
    }

    // The footer: the file's name on the left, cut with "…" where it would meet the page number.
    const std::u16string number = PageNumberText(nPage + 1, GetPageCount());
    const int right = m_nPageWidth - m_nMarginX;
    const int numberWidth = m_cellWidths.Width(number);
    const int footerY = m_nPageHeight - m_nMarginY - m_nLineHeight;
    // The name gets what is left after the number and a gap of four paddings.
    const int nameRoom = right - numberWidth - 4 * m_nPaddingX - m_nMarginX;
    std::u16string name = m_strFileName;
    if (m_cellWidths.Width(name) > nameRoom) {
        const int ellipsis = m_cellWidths.Width(u"\u2026");
        int used = 0;
        std::size_t index = 0;
        // Keeps whole characters while they and the ellipsis fit. With no room at all, the name
        // becomes the ellipsis alone.
        for (std::size_t units = 0; index < name.size(); index += units) {
            const int width = m_cellWidths.At(name, index, units);
            if (used + width + ellipsis > nameRoom)
                break;
            used += width;
        }
        name = name.substr(0, index) + u"\u2026";
    }
    visit(TextLine{m_nMarginX, footerY, name, false, kNone, kNone},
          RECT{m_nMarginX, footerY, m_nMarginX + std::max(nameRoom, 0), footerY + m_nLineHeight},
          false);
    visit(TextLine{right - numberWidth, footerY, number, false, kNone, kNone},
          RECT{right - numberWidth, footerY, right, footerY + m_nLineHeight}, false);
}

// A page out of range gives no lines, and separators are left out.
std::vector<CListPrintLayout::TextLine> CListPrintLayout::PageLines(int nPage) const {
    std::vector<TextLine> lines;
    if (nPage < 0 || nPage >= GetPageCount())
        return lines;
    VisitPage(nPage, [&](TextLine line, const RECT&, bool separator) {
        if (!separator)
            lines.push_back(std::move(line));
    });
    return lines;
}

void CListPrintLayout::DrawPage(int nPage) const {
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    // RestoreDC undoes the mode, colour, alignment and font changes made while drawing.
    const int saved = ::SaveDC(m_hDC);
    ::SetBkMode(m_hDC, TRANSPARENT);
    ::SetTextColor(m_hDC, RGB(0, 0, 0));
    ::SetTextAlign(m_hDC, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    // At 600 dpi, padding 12 gives rules 4 pixels wide.
    const HPEN pen = ::CreatePen(PS_SOLID, std::max(m_nPaddingY / 3, 1), RGB(160, 160, 160));
    const HGDIOBJ previousPen = ::SelectObject(m_hDC, pen);
    const int right = ColumnLeft(StyleColumns.size());
    VisitPage(nPage, [&](const TextLine& line, const RECT& cell, bool separator) {
        if (separator) {
            ::MoveToEx(m_hDC, m_nMarginX, cell.top, nullptr);
            ::LineTo(m_hDC, right, cell.top);
            return;
        }
        ::SelectObject(m_hDC, line.m_bTitle ? m_hTitleFont : m_hFont);
        ::ExtTextOutW(m_hDC, line.m_nX, line.m_nY, ETO_CLIPPED, &cell,
                      reinterpret_cast<const wchar_t*>(line.m_strText.data()),
                      static_cast<UINT>(line.m_strText.size()), nullptr);
    });
    ::SelectObject(m_hDC, previousPen);
    ::DeleteObject(pen);
    ::RestoreDC(m_hDC, saved);
}

bool PrintDocument(HDC dc, std::u16string_view documentName, std::u16string_view outputFile,
                   std::size_t pages, const std::function<void(std::size_t page)>& draw) {
    const std::wstring name = win32::WideString(documentName);
    const std::wstring output = win32::WideString(outputFile);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = name.c_str();
    // An empty output name leaves the destination to the DC's device; otherwise the job goes to
    // that file.
    document.lpszOutput = output.empty() ? nullptr : output.c_str();
    if (::StartDocW(dc, &document) <= 0)
        return false;
    // draw runs once per page between StartPage and EndPage. Any failure aborts the whole job and
    // returns false, and only a successful EndDoc returns true.
    for (std::size_t page = 0; page < pages; ++page) {
        if (::StartPage(dc) <= 0) {
            ::AbortDoc(dc);
            return false;
        }
        draw(page);
        if (::EndPage(dc) <= 0) {
            ::AbortDoc(dc);
            return false;
        }
    }
    return ::EndDoc(dc) > 0;
}
