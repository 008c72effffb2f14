#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ChangeGroups.h"
#include "ChartLayout.h"
#include "PlotStyleFile.h"
#include "RowPairs.h"
#include "TableDiff.h"

// What the web page needs of the core, in plain C++ so that it is tested natively; Bindings.cpp
// only hands it to JavaScript. The page itself decides nothing.
namespace web {

// The POSIX locale name that stands for a browser language tag (BCP 47, "ja-JP", "zh-Hant",
// "sr-Latn-RS"): language, region and, where Linux spells the script as a modifier, that.
std::string LocaleNameForLanguageTag(std::string_view languageTag);

// The ANSI code page of the page: `codePageParameter` (the page's ?codepage=) when it names a
// supported page, else the page that the Linux build takes for the browser's language. From then
// on the reader decodes with it, as the desktop decodes with the page of the user's locale.
unsigned UseBrowserCodePage(std::string_view languageTag, std::string_view codePageParameter);

// Whether the chosen file may be read at all, from the size the browser reports: one of 4 GiB
// or more is no plot style table, as on the desktop, and is not read. Loaded means: read it.
plotstyle::LoadOutcome OutcomeBeforeReading(double fileSize);

// How reading the chosen file ended in the browser: the name of the DOMException if reading
// failed ("" if not) and how many bytes it gave. Loaded means: go on and load the bytes.
plotstyle::LoadOutcome OutcomeOfReading(std::string_view errorName, double bytesRead);

// The chosen file as the browser reads it, piece by piece (see plotstyle::LoadPlotStylePieces): a
// read that fails returns its outcome, from OutcomeOfReading.
using PieceSource = std::function<plotstyle::LoadOutcome(std::span<const unsigned char>&)>;

// A whole file's bytes held in memory, as one piece.
PieceSource WholeFilePieces(std::span<const unsigned char> fileBytes);

// The rows of the style list after a load: every cell's text, row by row and column by column,
// one after the other, and where each ends; and each row's colour for its swatch. Empty unless
// the outcome is Loaded.
struct LoadedRows {
    plotstyle::LoadOutcome m_outcome = plotstyle::LoadOutcome::Loaded;
    std::size_t m_nRows = 0;
    std::u16string m_strCells;
    std::vector<std::uint32_t> m_cellEnds;
    std::vector<std::uint32_t> m_colors; // the low 24 bits of each style's colour, 0xRRGGBB
    // The colour of the drawing colour each row stands for in a colour-dependent table, 0xRRGGBB,
    // or kNoDrawingColor.
    std::vector<std::uint32_t> m_drawingColors;
};

inline constexpr std::uint32_t kNoDrawingColor = 0xFFFFFFFF;

// Loads a file with the code page in use and makes the list's cells.
LoadedRows LoadRowsInPieces(const PieceSource& pieces);
// The same for a whole file's bytes held in memory.
LoadedRows LoadRows(std::span<const unsigned char> fileBytes);

// How a row of the side-by-side view differs: the two styles paired, or one side alone.
enum class SideRowKind : std::uint8_t {
    Same,
    Changed,       // a cell of the list differs
    HiddenChanged, // only what the list does not show differs
    Removed,       // the first table's style has no partner
    Added,         // the second table's style has no partner
};

// Rows of the side-by-side view: each row's 13 cells of the first table's style, then its 13 of
// the second's (empty for a side without one), texts cut as the list shows them; its kind; and
// which columns' texts differ (bit n: column n).
struct SideRows {
    std::u16string m_strCells;
    std::vector<std::uint32_t> m_cellEnds;
    std::vector<std::uint8_t> m_kinds;
    std::vector<std::uint16_t> m_changedColumns;
};

// Two files loaded and compared, as `dovadude-cli diff` compares them, with the changes grouped
// and the rows of the two lists paired for the side-by-side view (compare::PairRows). The
// comparison is there only when both loaded; `m_bOutOfMemory` when the comparison itself found no
// room.
struct ComparedFiles {
    plotstyle::LoadOutcome m_first = plotstyle::LoadOutcome::Loaded;
    plotstyle::LoadOutcome m_second = plotstyle::LoadOutcome::Loaded;
    // On the heap, so that the comparison can be moved.
    std::unique_ptr<CPlotStyleTable> m_firstTable, m_secondTable;
    std::optional<compare::CGroupedDiff> m_diff;
    bool m_bOutOfMemory = false;
    std::vector<compare::CRowPair> m_rows;

    SideRowKind RowKind(std::size_t row) const;
    std::size_t RowCount() const { return m_rows.size(); }
    // The rows at `start` and after (at most `count`), as the side-by-side view shows them.
    SideRows ShownRows(std::size_t start, std::size_t count) const;
    // The rows that differ, in order; `visibleOnly`: those where the list shows a difference.
    std::vector<std::uint32_t> ChangedRows(bool visibleOnly) const;
};

ComparedFiles CompareFiles(const PieceSource& first, const PieceSource& second);

// The longest part of a text that the list shows in a cell, in its tooltip and in the row's
// detail: a longer text is cut there (never inside a surrogate pair) and ends in "…", so that one
// huge name cannot hold up drawing. The table, the CSV and the copy keep every text whole.
inline constexpr std::size_t kMostShownChars = 4000;

// Appends `text` to `out` as the list shows it.
void AppendShownText(std::u16string& out, std::u16string_view text);

// The table the list shows, kept in the worker: the page holds no cell texts, only asks for the
// rows it draws. What the list adds to the table is nothing per row here and a byte per row in
// the page (its selection), so a table the load's budget admits can be shown.
class CListTable {
public:
    // Loads a file; the table shown before stays unless the outcome is Loaded.
    plotstyle::LoadOutcome Load(const PieceSource& pieces);
    std::size_t RowCount() const { return m_table ? m_table->m_arrStyles.GetSize() : 0; }
    // The cells of the rows at `rows` (indexes into the table) as the list shows them, texts cut
    // by AppendShownText; an index past the end gives no row.
    LoadedRows ShownRows(std::span<const std::uint32_t> rows) const;
    // Output's CSV bytes for the rows at `rows`, in that order, texts whole.
    std::string Csv(std::span<const std::uint32_t> rows) const;
    // The copied text of the rows at `rows` (CopiedRowsText); empty for no rows.
    std::u16string Copied(std::span<const std::uint32_t> rows) const;
    // The rows that the filter `expression` keeps, ordered by `sortColumn` (ascending, or
    // descending) or in file order without one, as the core's filter and sort decide; `error`
    // says which term cannot be read and why, and then every row is kept.
    std::vector<std::uint32_t> Order(std::u16string_view expression,
                                     std::optional<std::size_t> sortColumn, bool descending,
                                     std::u16string& error) const;
    // The line below the list: "255 plot styles · colour-dependent · lineweights in millimetres",
    // "12 of 255 plot styles · ..." while only `shown` of them are listed.
    std::u16string StatusText(std::size_t shown) const;

private:
    std::vector<std::vector<std::u16string>> WholeRows(std::span<const std::uint32_t> rows) const;

    std::unique_ptr<CPlotStyleTable> m_table;
};

// The pen chart of a file for the page's Chart view, kept while the view shows it so that its
// pages are laid out one at a time as they are asked for. Each page is the SVG document that
// `dovadude-cli chart FILE -o OUT.svg` writes for it (with the same --layout and --group), given
// the same file name.
class CChartPages {
public:
    // Loads the file; no pages unless the outcome is Loaded.
    plotstyle::LoadOutcome Load(const PieceSource& pieces, std::string_view fileName,
                                chart::Paper paper, chart::ChartChoices choices = {});
    std::size_t PageCount() const { return m_layout ? m_layout->PageCount() : 0; }
    // The page at `index` (from 0) as SVG; empty for a page that is not there.
    std::string PageSvg(std::size_t index) const;

private:
    // The layout refers to the table: both live on the heap, so the pages can be moved.
    std::unique_ptr<CPlotStyleTable> m_table;
    std::unique_ptr<chart::CChartLayout> m_layout;
};

// The exported CSV file's bytes for the rows the list shows, given as LoadRows gives them (no
// rows before any load: the title line alone).
std::string CsvFromCells(std::u16string_view cells, std::span<const std::uint32_t> cellEnds);

} // namespace web
