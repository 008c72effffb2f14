#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "PlotStyleTable.h"

// The pen chart: one row per plot style showing how it plots, laid out once as pages of shapes
// and texts in millimetres (origin at the top left corner of the page, y downwards). Back-ends
// only draw what the layout gives them.
namespace chart {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

enum class LineCap { Butt, Square, Round };
enum class LineJoin { Miter, Bevel, Round };
enum class TextAlign { Left, Center, Right };

struct FilledRect {
    double x, y, width, height;
    Rgb color;
    bool swatch = false; // the colour swatch of a row
    bool operator==(const FilledRect&) const = default;
};

struct FramedRect {
    double x, y, width, height;
    double lineWidth;
    Rgb color;
    bool operator==(const FramedRect&) const = default;
};

struct Polyline {
    std::vector<Point> points;
    double width;
    LineCap cap;
    LineJoin join;
    Rgb color;
    double dash = 0; // the length of each dash and of each gap; 0: a solid line
    bool operator==(const Polyline&) const = default;
};

struct FilledPolygon {
    std::vector<Point> points;
    Rgb color;
    bool operator==(const FilledPolygon&) const = default;
};

// One line of text; (x, y) is on its baseline, at the start, the middle or the end as `align`
// says. `size` is the font's em in millimetres. The text is valid UTF-8 without control
// characters; it was shortened to fit when it was laid out.
struct Text {
    double x, y;
    double size;
    std::string text;
    bool bold;
    TextAlign align;
    Rgb color;
    bool operator==(const Text&) const = default;
};

using Shape = std::variant<FilledRect, FramedRect, Polyline, FilledPolygon, Text>;

// Where a row's colour swatch is and what colour it shows; no colour when the object's colour
// applies.
struct Swatch {
    double x, y, width, height;
    std::optional<Rgb> color;
};

struct ChartRow {
    std::size_t m_nStyle; // position in the table (of the first style, for a row of several)
    Swatch m_swatch;
    std::optional<double> m_dLineMillimetres; // the width the sample is drawn at, if any (0.1 mm
                                              // for a lineweight of 0)
    std::vector<Shape> m_shapes;
    // With grouping, every style the row stands for, in the chart's order; empty for one style.
    std::vector<std::size_t> m_group;
};

struct PaperSize {
    double width;
    double height;
};

enum class Paper { A4, Letter, A3 };

PaperSize SizeOf(Paper paper);

struct ChartPage {
    std::size_t m_nIndex; // from 0
    PaperSize m_size;
    std::vector<Shape> m_frame; // header, column titles, foot
    std::vector<ChartRow> m_rows;
};

// Screening as the tint uses it: 0 to 100.
std::int32_t ClampScreening(std::int32_t screening);
// One channel screened toward white: 255 - (255 - c) * s / 100 with s clamped, rounded half up.
std::uint8_t TintChannel(std::uint8_t channel, std::int32_t screening);
// 0.299 R + 0.587 G + 0.114 B, rounded half up.
std::uint8_t Luminance(Rgb color);
// The colour that plots for the style at `position`: its own colour, or for "Use object color" in
// a colour-dependent table the palette colour that row stands for, screened and, when the style
// asks for it, turned grey. Empty when the object's colour applies.
std::optional<Rgb> PlotColor(const CColorStyle& style, std::size_t position,
                             const CPlotStyleTable& table);
// The width in millimetres of a lineweight position, by the same rule as the Lineweight column;
// empty for "use object" and for a position outside the table's list.
std::optional<double> LineweightMillimetres(std::int32_t nLineweight, const CPlotStyleTable& table);

// The widest line sample drawn; a wider lineweight is drawn at this width and marked.
inline constexpr double kMaxDrawnLineweight = 2.5;
// The magnified corner shows the ends and the join at this many times the lineweight, up to
// kMaxCornerWidth.
inline constexpr double kCornerMagnification = 5;
inline constexpr double kMaxCornerWidth = 2;
// The scale bar at the foot of every page: 100 mm, or 4 inches on Letter.
double ScaleBarLength(Paper paper);

// How the styles are put on the pages: a row each with every column, or a small tile each
// (swatch, name, lineweight, screening), 255 of them on one A4 or Letter sheet.
enum class ChartArrangement { Rows, Tiles };

struct ChartChoices {
    ChartArrangement arrangement = ChartArrangement::Rows;
    // Styles alike in every shown column but the name share one row (or tile) that lists their
    // names, or in a colour-dependent table their colour numbers ("1\u20137, 10\u2013249").
    bool group = false;
};

// The chart of one table on one paper size. Pages are laid out when asked for, one at a time, so
// that a table of any size needs the memory of one page. The table must outlive the layout.
class CChartLayout {
public:
    // `fileName` is shown in the header; bytes that are not UTF-8 are shown as U+FFFD.
    CChartLayout(const CPlotStyleTable& table, std::string_view fileName, Paper paper);
    // Only the styles at `rows` (positions in the table), in that order.
    CChartLayout(const CPlotStyleTable& table, std::string_view fileName, Paper paper,
                 std::vector<std::size_t> rows);
    // Arranged and grouped as `choices` say; `rows`, when given, as above.
    CChartLayout(const CPlotStyleTable& table, std::string_view fileName, Paper paper,
                 ChartChoices choices, std::optional<std::vector<std::size_t>> rows = {});

    PaperSize Size() const { return m_size; }
    // The file's name as the header shows it: the title a document of the chart carries.
    const std::string& FileName() const { return m_strFileName; }
    // The rows (or tiles) a page holds.
    std::size_t RowsPerPage() const { return m_nRowsPerPage; }
    std::size_t PageCount() const;
    // The styles the chart shows.
    std::size_t StyleCount() const;
    // The rows (or tiles) it shows them in: fewer than the styles when alike ones are grouped.
    std::size_t RowCount() const;
    const ChartChoices& Choices() const { return m_choices; }
    ChartPage Page(std::size_t index) const;

private:
    // The styles of the chart's row (or tile) `entry`.
    std::span<const std::size_t> Members(std::size_t entry, std::size_t& single) const;
    ChartRow Row(std::span<const std::size_t> members, double top) const;
    ChartRow Tile(std::span<const std::size_t> members, double left, double top) const;
    std::vector<Shape> Frame(std::size_t index) const;
    void GroupAlike();

    const CPlotStyleTable& m_table;
    std::string m_strFileName;
    Paper m_paper;
    PaperSize m_size;
    std::size_t m_nRowsPerPage;
    std::vector<double> m_columnLeft; // left edge of each column, then the right edge of the last
    std::vector<std::size_t> m_rows;  // the styles shown, when m_bSelected
    bool m_bSelected = false;
    ChartChoices m_choices;
    // With grouping, where each group of m_rows ends (m_rows holds the groups one after another).
    std::vector<std::size_t> m_groupEnds;
    std::size_t m_nTileColumns = 1;
    double m_dTileWidth = 0;
};

// Text helpers the layout fits its texts with, shared with the back-ends' tests.
// UTF-16 to UTF-8; control characters, unpaired surrogates and non-characters become U+FFFD so
// that every back-end shows them as a visible mark.
std::string DisplayText(std::u16string_view text);
// The same for 8-bit text that should be UTF-8.
std::string DisplayText(std::string_view utf8);
// An estimate of the width of `text` at font size `size` (DejaVu Sans, with room to spare for
// other fonts).
double TextWidth(std::string_view text, double size, bool bold);
// `text` cut to fit `width`, ending with an ellipsis when it was cut.
std::string FitText(std::string_view text, double width, double size, bool bold);
// `text` broken into at most `maxLines` lines of `width` at spaces (inside a word only where the
// word alone is too wide); the last line ends with an ellipsis when text was left over.
std::vector<std::string> WrapText(std::string_view text, double width, double size, bool bold,
                                  std::size_t maxLines);

} // namespace chart
