/*
 * Connects the browser page to the plot style core. UseBrowserCodePage turns a language tag or a
 * ?codepage= number into an LC_ALL locale, and later loads decode with the resulting code page, so
 * it belongs before any load. OutcomeBeforeReading and OutcomeOfReading map the browser's file
 * size and read errors to load outcomes. Loaded tables become cell texts packed into one UTF-16
 * string with a cumulative end offset per cell. CListTable keeps its table for the list,
 * ComparedFiles pairs two tables for the side-by-side view, and CChartPages lays out SVG pages;
 * AppendRow and AppendShownText give the list and the comparison the same cut texts.
 */
#include "WebCore.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string>

#include "AnsiDecoder.h"
#include "ChartCanvas.h"
#include "ColorPalette.h"
#include "CopiedText.h"
#include "CsvContent.h"
#include "StyleColumns.h"
#include "StyleFilter.h"
#include "TableDiff.h"

namespace web {

namespace {

bool IsAsciiLetters(std::string_view text) {
    for (char ch : text)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')))
            return false;
    // The loop accepts an empty text, so this check makes "" fail; an empty first subtag therefore
    // yields "C".
    return !text.empty();
}

std::string Lower(std::string_view text) {
    std::string result(text);
    for (char& ch : result)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return result;
}

std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& ch : result)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return result;
}

// A locale name for each supported page, so that the reader, which takes the page from the
// locale as on the desktop, is told a page chosen by number.
constexpr std::string_view kLocaleNamesByPage[] = {"C",  "th", "ja", "zh_CN", "ko", "zh_TW", "pl",
                                                   "ru", "el", "tr", "he",    "ar", "lt",    "vi"};

} // namespace

// A text of up to kMostShownChars units is appended whole. A longer one keeps 4000 units, or 3999
// when unit 3999 is a high surrogate, and then gets '…'. Example: 5000 units with 0xD83D at index
// 3999 give 3999 units plus the ellipsis.
void AppendShownText(std::u16string& out, std::u16string_view text) {
    if (text.size() <= kMostShownChars) {
        out += text;
        return;
    }
    std::size_t end = kMostShownChars;
    // Only the high-surrogate range D800–DBFF is checked, because such a unit kept last would lose
    // its low partner.
    if (text[end - 1] >= 0xD800 && text[end - 1] < 0xDC00)
        --end;
    out += text.substr(0, end);
    out += u'\u2026';
}

namespace {

// Appends the cells and the colour of the table's row `row`; `shown`: its texts as the list shows
// them (AppendShownText), else whole.
void AppendRow(LoadedRows& rows, const CPlotStyleTable& table, std::size_t row, CCellBuffer& room,
               bool shown) {
    // Cells are appended in StyleColumns order, so cell k of row r ends at m_cellEnds[r * columns
    // + k] and starts at the previous entry's end.
    const CColorStyle& style = table.m_arrStyles.GetAt(row);
    for (const CStyleColumn& column : StyleColumns) {
        // One CCellBuffer serves every call, and each returned view is appended before the next
        // call.
        const std::u16string_view text = column.m_pfnCellText(style, table, room);
        if (shown)
            AppendShownText(rows.m_strCells, text);
        else
            rows.m_strCells += text;
        rows.m_cellEnds.push_back(static_cast<std::uint32_t>(rows.m_strCells.size()));
    }
    // Only the low 24 bits are kept, so the top byte of m_nColor never reaches the page.
    rows.m_colors.push_back(static_cast<std::uint32_t>(style.m_nColor) & 0xFFFFFF);
    const std::optional<std::int32_t> drawingColor = DrawingColorOfRow(table, row);
    // kNoDrawingColor is 0xFFFFFFFF and cannot equal any 24-bit colour. It stands both for a row
    // with no drawing colour and for an index AciPaletteRgb gives no RGB for.
    rows.m_drawingColors.push_back(
        drawingColor ? AciPaletteRgb(*drawingColor).value_or(kNoDrawingColor) : kNoDrawingColor);
    ++rows.m_nRows;
}

} // namespace

// Subtags split at '-' or '_'. The first must be letters. After it come at most one four-letter
// script (only before a region) and one two-letter region, and any other subtag stops the scan.
// Example: "es-419" stops at "419" and gives "es".
std::string LocaleNameForLanguageTag(std::string_view languageTag) {
    std::string language, script, region;
    std::size_t index = 0;
    while (!languageTag.empty()) {
        // With no separator left, substr(0, npos) takes the rest and the tag becomes empty, ending
        // the loop.
        const std::size_t end = languageTag.find_first_of("-_");
        const std::string_view part = languageTag.substr(0, end);
        languageTag =
            end == std::string_view::npos ? std::string_view() : languageTag.substr(end + 1);
        if (index++ == 0) {
            if (!IsAsciiLetters(part))
                return "C";
            language = Lower(part);
        } else if (part.size() == 4 && IsAsciiLetters(part) && script.empty() && region.empty()) {
            script = Lower(part);
        } else if (part.size() == 2 && IsAsciiLetters(part) && region.empty()) {
            region = Upper(part);
        } else {
            break; // variants and extensions choose no code page
        }
    }
    // Reached only by an empty tag, where the loop never runs.
    if (language.empty())
        return "C";
    // Linux names Chinese scripts by territory and Serbian Latin by a modifier.
    if (language == "zh" && script == "hant" && region != "TW" && region != "HK" && region != "MO")
        region = "TW";
    else if (language == "zh" && script == "hans")
        region = "CN";
    // Examples: "ja-jp" gives "ja_JP", "zh-Hans-SG" becomes "zh_CN", "zh-Hant-HK" stays "zh_HK",
    // and "sr-Latn-RS" gives "sr_RS@latin".
    std::string name = language;
    if (!region.empty())
        name += "_" + region;
    if (language == "sr" && script == "latn")
        name += "@latin";
    return name;
}

unsigned UseBrowserCodePage(std::string_view languageTag, std::string_view codePageParameter) {
    unsigned requested = 0;
    // At most five digits keeps `requested` below 100000, so it cannot overflow. One non-digit
    // rejects the whole parameter: "93a" falls back to the language tag.
    bool digits = !codePageParameter.empty() && codePageParameter.size() <= 5;
    for (char ch : codePageParameter) {
        digits = digits && ch >= '0' && ch <= '9';
        if (digits)
            requested = requested * 10 + static_cast<unsigned>(ch - '0');
    }
    std::string localeName = LocaleNameForLanguageTag(languageTag);
    // A number counts only if the reader supports it and a listed locale maps to it; otherwise the
    // tag's locale stands.
    if (digits && plotstyle::IsSupportedAnsiCodePage(requested)) {
        for (std::string_view name : kLocaleNamesByPage)
            if (plotstyle::AnsiCodePageForLocale(name) == requested)
                localeName = name;
    }
    // The overwrite flag replaces any LC_ALL already set. The result is what CurrentAnsiCodePage
    // reports afterwards, not `requested` itself.
    setenv("LC_ALL", localeName.c_str(), 1);
    return plotstyle::CurrentAnsiCodePage();
}

plotstyle::LoadOutcome OutcomeBeforeReading(double fileSize) {
    // 4294967296 is 2^32, so a file of exactly 4 GiB is already refused.
    return fileSize >= 4294967296.0 ? plotstyle::LoadOutcome::NotPlotStyleTable
                                    : plotstyle::LoadOutcome::Loaded;
}

plotstyle::LoadOutcome OutcomeOfReading(std::string_view errorName, double bytesRead) {
    using plotstyle::LoadOutcome;
    // As the desktop's file source: a file that is gone or not permitted cannot be opened, a read
    // that fails (or finds no room) after opening cannot map the view, and an empty file cannot
    // be mapped. The browser's size of a file can be stale, so only the bytes read count.
    if (errorName == "NotFoundError" || errorName == "SecurityError" ||
        errorName == "NotAllowedError")
        return LoadOutcome::CannotOpen;
    if (!errorName.empty())
        return LoadOutcome::CannotMapView;
    // The negated test also catches NaN, not only zero and negative counts.
    if (!(bytesRead > 0))
        return LoadOutcome::CannotCreateMapping;
    return LoadOutcome::Loaded;
}

LoadedRows LoadRowsInPieces(const PieceSource& pieces) {
    LoadedRows rows;
    CPlotStyleTable table;
    // On a failed load only m_outcome is set and every vector stays empty.
    rows.m_outcome = plotstyle::LoadPlotStylePieces(pieces, table);
    if (rows.m_outcome != plotstyle::LoadOutcome::Loaded)
        return rows;
    const std::size_t count = table.m_arrStyles.GetSize();
    // The number of cell ends is known exactly, count × columns; the text length is not.
    rows.m_cellEnds.reserve(count * StyleColumns.size());
    rows.m_colors.reserve(count);
    rows.m_drawingColors.reserve(count);
    // The cells' text grows as the rows come: its length cannot be told from a few rows, as one
    // row's description may be a hundred thousand times another's.
    CCellBuffer room;
    for (std::size_t row = 0; row < count; ++row)
        AppendRow(rows, table, row, room, false);
    return rows;
}

PieceSource WholeFilePieces(std::span<const unsigned char> fileBytes) {
    // The first call hands out the whole span and every later call an empty one, each with Loaded.
    // Only the span is captured, so the bytes must outlive the source.
    return [fileBytes, handedOut = false](std::span<const unsigned char>& piece) mutable {
        piece = handedOut ? std::span<const unsigned char>() : fileBytes;
        handedOut = true;
        return plotstyle::LoadOutcome::Loaded;
    };
}

LoadedRows LoadRows(std::span<const unsigned char> fileBytes) {
    return LoadRowsInPieces(WholeFilePieces(fileBytes));
}

plotstyle::LoadOutcome CListTable::Load(const PieceSource& pieces) {
    // The table is loaded into a fresh object, so a failed load leaves the previous m_table in
    // place.
    auto table = std::make_unique<CPlotStyleTable>();
    const plotstyle::LoadOutcome outcome = plotstyle::LoadPlotStylePieces(pieces, *table);
    if (outcome == plotstyle::LoadOutcome::Loaded)
        m_table = std::move(table);
    return outcome;
}

LoadedRows CListTable::ShownRows(std::span<const std::uint32_t> rows) const {
    LoadedRows shown;
    CCellBuffer room;
    for (std::uint32_t row : rows)
        if (row < RowCount())
            AppendRow(shown, *m_table, row, room, true);
    return shown;
}

std::string CListTable::Csv(std::span<const std::uint32_t> rows) const {
    // The title line is written even when no index is valid.
    std::string file = content::CsvFile(StyleColumnTitles(), {});
    CCellBuffer room;
    for (std::uint32_t row : rows) {
        if (row >= RowCount())
            continue;
        const CColorStyle& style = m_table->m_arrStyles.GetAt(row);
        for (const CStyleColumn& column : StyleColumns)
            content::AppendCsvField(file, column.m_pfnCellText(style, *m_table, room));
        file.append(content::CsvLineEnd);
    }
    return file;
}

std::vector<std::vector<std::u16string>>
CListTable::WholeRows(std::span<const std::uint32_t> rows) const {
    std::vector<std::vector<std::u16string>> whole;
    whole.reserve(rows.size());
    for (std::uint32_t row : rows)
        if (row < RowCount())
            whole.push_back(FormatStyleRow(m_table->m_arrStyles.GetAt(row), *m_table));
    return whole;
}

std::u16string CListTable::Copied(std::span<const std::uint32_t> rows) const {
    const std::vector<std::vector<std::u16string>> whole = WholeRows(rows);
    // Empty whenever no index is below RowCount(), including before any load.
    return whole.empty() ? std::u16string() : content::CopiedRowsText(StyleColumnTitles(), whole);
}

std::vector<std::uint32_t> CListTable::Order(std::u16string_view expression,
                                             std::optional<std::size_t> sortColumn, bool descending,
                                             std::u16string& error) const {
    const CStyleFilter filter(expression);
    // The filter's error is set before the table check, so it is reported even with no table
    // loaded.
    error = filter.Error();
    if (!m_table)
        return {};
    std::vector<std::size_t> rows = FilterStyleRows(filter, *m_table);
    // A sort column past StyleColumns leaves the filter's order, which is file order.
    if (sortColumn && *sortColumn < StyleColumns.size())
        SortStyleRows(rows, *m_table, *sortColumn, descending);
    return {rows.begin(), rows.end()};
}

std::u16string CListTable::StatusText(std::size_t shown) const {
    const std::size_t total = RowCount();
    std::u16string text;
    // to_string yields only ASCII digits, so widening each char to char16_t is exact.
    const auto number = [&text](std::size_t value) {
        for (char ch : std::to_string(value))
            text += static_cast<char16_t>(ch);
    };
    // Example: shown 12 of 255 gives "12 of 255 plot styles · …"; shown 1 of 1 gives "1 plot
    // style".
    if (shown != total) {
        number(shown);
        text += u" of ";
    }
    number(total);
    text += total == 1 ? u" plot style" : u" plot styles";
    if (!m_table)
        return text;
    text += compare::IsColorDependent(*m_table) ? u" \u00B7 colour-dependent" : u" \u00B7 named";
    // Only the value 1 means inches; every other value reads as millimetres.
    text += m_table->m_nLineweightDisplayUnits == 1 ? u" \u00B7 lineweights in inches"
                                                    : u" \u00B7 lineweights in millimetres";
    return text;
}

ComparedFiles CompareFiles(const PieceSource& first, const PieceSource& second) {
    ComparedFiles compared;
    try {
        // If allocation fails here, only m_bOutOfMemory is set and both outcomes keep their
        // default Loaded.
        compared.m_firstTable = std::make_unique<CPlotStyleTable>();
        compared.m_secondTable = std::make_unique<CPlotStyleTable>();
    } catch (const std::bad_alloc&) {
        compared.m_bOutOfMemory = true;
        return compared;
    }
    const CPlotStyleTable& one = *compared.m_firstTable;
    const CPlotStyleTable& two = *compared.m_secondTable;
    // The second file is read even when the first fails. Both tables sit on the heap, so `one` and
    // `two` stay valid when `compared` is moved.
    compared.m_first = plotstyle::LoadPlotStylePieces(first, *compared.m_firstTable);
    compared.m_second = plotstyle::LoadPlotStylePieces(second, *compared.m_secondTable);
    if (compared.m_first != plotstyle::LoadOutcome::Loaded ||
        compared.m_second != plotstyle::LoadOutcome::Loaded)
        return compared;
    try {
        compared.m_diff = compare::GroupTableDiff(one, two);
        compared.m_rows = compare::PairRows(one, two);
    } catch (const std::bad_alloc&) {
        // Partial results are dropped, so RowCount() is 0 and m_diff is empty.
        compared.m_diff.reset();
        compared.m_rows = {};
        compared.m_bOutOfMemory = true;
    }
    return compared;
}

// `row` must be below RowCount(), because m_rows is indexed unchecked. Added and Removed are
// tested before the changed-cell count.
SideRowKind ComparedFiles::RowKind(std::size_t row) const {
    const compare::CRowPair& pair = m_rows[row];
    if (pair.Added())
        return SideRowKind::Added;
    if (pair.Removed())
        return SideRowKind::Removed;
    if (pair.m_nChangedCells != 0)
        return SideRowKind::Changed;
    return pair.m_bFieldsDiffer ? SideRowKind::HiddenChanged : SideRowKind::Same;
}

SideRows ComparedFiles::ShownRows(std::size_t start, std::size_t count) const {
    SideRows shown;
    CCellBuffer room;
    // Example: start 10, count 50 and 30 rows give end 30. A start at or past the end gives 0, and
    // taking min with the remainder avoids overflowing start + count.
    const std::size_t end = start < RowCount() ? start + std::min(count, RowCount() - start) : 0;
    for (std::size_t row = start; row < end; ++row) {
        const std::size_t positions[] = {m_rows[row].m_nFirst, m_rows[row].m_nSecond};
        const CPlotStyleTable* tables[] = {m_firstTable.get(), m_secondTable.get()};
        for (int side = 0; side < 2; ++side) {
            for (const CStyleColumn& column : StyleColumns) {
                // A side without a style appends no text but still pushes an end, leaving empty
                // cells. Each row thus always has 2 × columns ends.
                if (positions[side] != compare::NoPosition)
                    AppendShownText(
                        shown.m_strCells,
                        column.m_pfnCellText(tables[side]->m_arrStyles.GetAt(positions[side]),
                                             *tables[side], room));
                shown.m_cellEnds.push_back(static_cast<std::uint32_t>(shown.m_strCells.size()));
            }
        }
        shown.m_kinds.push_back(static_cast<std::uint8_t>(RowKind(row)));
        shown.m_changedColumns.push_back(static_cast<std::uint16_t>(m_rows[row].m_nChangedCells));
    }
    return shown;
}

// Rows come in ascending order. Without visibleOnly every row not Same is listed; with it
// HiddenChanged is dropped too.
std::vector<std::uint32_t> ComparedFiles::ChangedRows(bool visibleOnly) const {
    std::vector<std::uint32_t> rows;
    for (std::size_t row = 0; row < RowCount(); ++row) {
        const SideRowKind kind = RowKind(row);
        if (kind != SideRowKind::Same && !(visibleOnly && kind == SideRowKind::HiddenChanged))
            rows.push_back(static_cast<std::uint32_t>(row));
    }
    return rows;
}

plotstyle::LoadOutcome CChartPages::Load(const PieceSource& pieces, std::string_view fileName,
                                         chart::Paper paper, chart::ChartChoices choices) {
    // The layout refers to the table, so it is dropped before the table is replaced. A failed load
    // leaves both null and PageCount() 0.
    m_layout.reset();
    m_table = std::make_unique<CPlotStyleTable>();
    const plotstyle::LoadOutcome outcome = plotstyle::LoadPlotStylePieces(pieces, *m_table);
    if (outcome != plotstyle::LoadOutcome::Loaded)
        m_table.reset();
    else
        m_layout = std::make_unique<chart::CChartLayout>(*m_table, fileName, paper, choices);
    return outcome;
}

std::string CChartPages::PageSvg(std::size_t index) const {
    std::string svg;
    if (index < PageCount())
        chart::WriteSvgPage(*m_layout, index, [&svg](std::string_view bytes) {
            svg.append(bytes);
            return true;
        });
    return svg;
}

std::string CsvFromCells(std::u16string_view cells, std::span<const std::uint32_t> cellEnds) {
    const std::size_t columns = StyleColumns.size();
    // Only whole rows count: 27 ends over 13 columns give 2 rows, and the last end is ignored.
    std::vector<std::vector<std::u16string>> rows(cellEnds.size() / columns);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < rows.size() * columns; ++i) {
        const std::size_t end =
            cellEnds[i] < begin ? begin : std::min<std::size_t>(cellEnds[i], cells.size());
        rows[i / columns].emplace_back(cells.substr(begin, end - begin));
        begin = end;
    }
    return content::CsvFile(StyleColumnTitles(), rows);
}

} // namespace web
