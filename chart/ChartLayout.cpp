/*
 * Lays out a plot style table as printable pages of shapes, in millimetres. Each style, or each
 * group of alike styles, becomes either a row of cells or a compact tile. A row or tile holds a
 * colour swatch and the text of the shown columns; rows also get a line sample at true width. The
 * constructors fix the page size, the column edges and how many entries fit a page; they may also
 * narrow the table to chosen styles and group alike ones. Page takes that page's slice of entries
 * and returns the shared frame (titles, legend on page one, headings, scale bar, footer) plus one
 * ChartRow per entry. Colours are screened and optionally turned grey before they are shown.
 */
#include "ChartLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "CellBuffer.h"
#include "ColorPalette.h"
#include "StyleColumns.h"

namespace chart {

namespace {

// Page geometry, in millimetres.
constexpr double kSideMargin = 8;
constexpr double kTopMargin = 10;
constexpr double kBottomMargin = 10;
constexpr double kTitlesTop = 24;
constexpr double kTitlesHeight = 6.5;
// Rows start just below the heading band: 24 + 6.5 = 30.5 mm from the top edge.
constexpr double kRowsTop = kTitlesTop + kTitlesHeight;
constexpr double kFootHeight = 9;
constexpr double kRowHeight = 8.5;
// Gap kept between a cell's edge and its text on each side, so wrapping widths are the cell width
// less twice this.
constexpr double kCellPadding = 0.6;

constexpr double kTitleSize = 4.5;
constexpr double kSubtitleSize = 2.4;
constexpr double kLegendSize = 1.7;
constexpr double kHeadingSize = 1.9;
constexpr double kNameSize = 2.6;
constexpr double kDescriptionSize = 2.1;
constexpr double kCellSize = 2.0;
// Distance between the baselines of stacked lines in a cell, used by PutLines for headings and
// cell text.
constexpr double kLinePitch = 2.5;
constexpr double kMarkSize = 1.7;
// Thinnest line drawn; also the floor that measured lineweights are clamped to for the samples.
constexpr double kHairline = 0.1;

// Tiles: as many columns of at least kTileMinWidth as the page holds, rows of kTileHeight below a
// rule at kTilesTop (255 tiles on A4 and on Letter).
constexpr double kTilesTop = kTitlesTop;
// The spare width is shared among the columns. On A4, 194 mm of usable width gives 8 columns of
// 24.25 mm.
constexpr double kTileMinWidth = 24;
constexpr double kTileHeight = 7.2;
constexpr double kTileSwatchWidth = 5.2;
constexpr double kTileNameSize = 1.9;
constexpr double kTileTextSize = 1.6;

constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kMuted{90, 90, 90};
constexpr Rgb kRule{190, 190, 190};
constexpr Rgb kWhite{255, 255, 255};

// Left-to-right order of the columns. It indexes kColumnWidths, the heading table and
// m_columnLeft, and ColumnCount sizes them.
enum Column : std::size_t {
    NameColumn,
    ColorColumn,
    LineColumn,
    LineweightColumn,
    EndColumn,
    JoinColumn,
    ScreeningColumn,
    DitheringColumn,
    GrayscaleColumn,
    PenColumn,
    VirtualPenColumn,
    LinetypeColumn,
    AdaptiveColumn,
    ColumnCount
};

// Widths of every column but the name's, which takes what is left of the page's width.
constexpr std::array<double, ColumnCount> kColumnWidths = {0,    12,   24, 15, 12, 12, 12.5,
                                                           12.5, 12.5, 12, 12, 13, 12};

// The Lineweight heading names its unit: a display-unit setting of 1 reads inches, any other value
// millimetres, matching the summary line in Frame.
std::string Heading(std::size_t column, const CPlotStyleTable& table) {
    static constexpr std::array<const char*, ColumnCount> headings = {
        "Name",      "Color",     "Line", "Lineweight",  "End",      "Join",    "Screening",
        "Dithering", "Grayscale", "Pen",  "Virtual pen", "Linetype", "Adaptive"};
    std::string text = headings[column];
    if (column == LineweightColumn)
        text += table.m_nLineweightDisplayUnits == 1 ? " (in)" : " (mm)";
    return text;
}

// A non-zero flag switches group labels to colour numbers and the summary to "Colour-dependent
// table".
bool IsColorDependent(const CPlotStyleTable& table) {
    return table.m_bAciTableAvailable != 0;
}

// Unpacks a 0xRRGGBB value: 0x3366CC gives r 0x33, g 0x66, b 0xCC. Any bits above the low 24 are
// dropped by the masks.
Rgb FromValue(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 16 & 0xFF),
            static_cast<std::uint8_t>(value >> 8 & 0xFF), static_cast<std::uint8_t>(value & 0xFF)};
}

// Text lines centred in a cell, one below the other.
void PutLines(std::vector<Shape>& shapes, const std::vector<std::string>& lines, double centreX,
              double centreY, double size, bool bold, Rgb color) {
    // Centres the block on centreY. With three lines the first baseline sits one pitch (2.5 mm)
    // above centre, moved down by 0.36 of the text size to go from the glyph middle to the
    // baseline.
    const double first =
        centreY - kLinePitch * static_cast<double>(lines.size() - 1) / 2 + size * 0.36;
    for (std::size_t i = 0; i < lines.size(); ++i)
        shapes.push_back(Text{centreX, first + kLinePitch * static_cast<double>(i), size, lines[i],
                              bold, TextAlign::Center, color});
}

Point Along(Point from, Point to, double distance) {
    // Scales the unit direction from `from` to `to` by `distance`: from (0,0) towards (3,4) with
    // distance 1 gives (0.6, 0.8).
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    return {from.x + (to.x - from.x) / length * distance,
            from.y + (to.y - from.y) / length * distance};
}

// A square turned to point along `from` -> `to`, centred on `from`, reaching `half` each way.
FilledPolygon Diamond(Point from, Point to, double half, Rgb color) {
    const Point ahead = Along(from, to, half);
    // Turns the ahead offset by a quarter turn to get the corner at right angles. The other two
    // corners mirror these two through `from`.
    const Point side{from.x - (ahead.y - from.y), from.y + (ahead.x - from.x)};
    return {{ahead,
             side,
             {2 * from.x - ahead.x, 2 * from.y - ahead.y},
             {2 * from.x - side.x, 2 * from.y - side.y}},
            color};
}

LineCap CapOf(const CColorStyle& style) {
    // End style 0 is butt and 1 is square. Style 3 strokes as butt and gets its diamonds from
    // PutStroke. Any other value, in range or not, is drawn round.
    return style.m_nEndStyle == 0 || style.m_nEndStyle == 3 ? LineCap::Butt
           : style.m_nEndStyle == 1                         ? LineCap::Square
                                                            : LineCap::Round;
}

LineJoin JoinOf(const CColorStyle& style) {
    // Join style 0 mitres and 1 bevels. Style 3 also bevels, with a diamond that PutStroke adds.
    // Any other value is drawn round.
    return style.m_nJoinStyle == 0                              ? LineJoin::Miter
           : style.m_nJoinStyle == 1 || style.m_nJoinStyle == 3 ? LineJoin::Bevel
                                                                : LineJoin::Round;
}

// The style's ends and join on a path; diamond ends and joins have no stroke of their own: a
// butt end or a bevel with a diamond on it.
void PutStroke(std::vector<Shape>& shapes, const CColorStyle& style,
               const std::vector<Point>& points, double lineWidth, Rgb color) {
    shapes.push_back(Polyline{points, lineWidth, CapOf(style), JoinOf(style), color});
    const double half = lineWidth / 2;
    // The path needs at least two points: its first and last segments give the directions the end
    // diamonds point along.
    const Point start = points.front();
    const Point next = points[1];
    const Point end = points.back();
    const Point before = points[points.size() - 2];
    if (style.m_nEndStyle == 3) {
        // The target is start mirrored through next, so the diamond points outwards, away from the
        // first segment. The end diamond does the same with the last segment.
        shapes.push_back(Diamond(start, {2 * start.x - next.x, 2 * start.y - next.y}, half, color));
        shapes.push_back(Diamond(end, {2 * end.x - before.x, 2 * end.y - before.y}, half, color));
    }
    if (style.m_nJoinStyle == 3)
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            const Point bend = points[i];
            // Unit steps towards each neighbour. The target bend + (bend - back) + (bend - on)
            // points out of the corner, so a right-angle bend gets its diamond on the outside.
            const Point back = Along(bend, points[i - 1], 1);
            const Point on = Along(bend, points[i + 1], 1);
            shapes.push_back(Diamond(bend, {3 * bend.x - back.x - on.x, 3 * bend.y - back.y - on.y},
                                     half, color));
        }
}

// The line sample: a straight run, a bend and a rising run, with the style's ends and join.
void PutLineSample(std::vector<Shape>& shapes, const CColorStyle& style, double left, double top,
                   double cellWidth, double lineWidth, Rgb color) {
    // A horizontal run 6.3 mm below the row's top, out to 55% of the cell width, then a rise 4 mm
    // right and 4.6 mm up to 1.7 mm below the top.
    const Point start{left + 2.5, top + 6.3};
    const Point bend{left + cellWidth * 0.55, top + 6.3};
    const Point end{bend.x + 4, top + 1.7};
    PutStroke(shapes, style, {start, bend, end}, lineWidth, color);
}

// What the figures of a row mean, in two columns of two between `left` and `right`.
// Tiles have no line and no corner: their legend has the swatch and "object" only.
void PutLegend(std::vector<Shape>& shapes, double left, double right, bool tiles) {
    // Each item takes half the width. Its text starts 6 mm in, after the figure, and wraps to at
    // most two lines within the column less 7 mm.
    const double column = (right - left) / 2;
    const double textWidth = column - 7;
    const Rgb sample{0, 92, 175};
    const auto item = [&](std::size_t at, const char* text) {
        // Items fill the left column, then the right, on rows 5.6 mm apart: items 0 and 1 on the
        // first line, 2 and 3 below.
        const double x = left + column * static_cast<double>(at % 2) + 6;
        const double y = kTopMargin + 0.6 + 5.6 * static_cast<double>(at / 2);
        const std::vector<std::string> lines = WrapText(text, textWidth, kLegendSize, false, 2);
        for (std::size_t i = 0; i < lines.size(); ++i)
            shapes.push_back(Text{x, y + 1.9 + 2.2 * static_cast<double>(i), kLegendSize, lines[i],
                                  false, TextAlign::Left, kMuted});
        // Returns the item's top-left corner, where the caller draws its figure.
        return Point{x - 6, y};
    };
    const Point swatch =
        item(0, "Swatch: the colour as it prints, screening and grayscale applied");
    shapes.push_back(FilledRect{swatch.x, swatch.y, 4.5, 4, {128, 174, 215}});
    shapes.push_back(FramedRect{swatch.x, swatch.y, 4.5, 4, kHairline * 1.5, kMuted});
    if (!tiles) {
        const Point line =
            item(1, "Line: at the true lineweight (dashed: the object's lineweight)");
        shapes.push_back(Polyline{{{line.x, line.y + 2}, {line.x + 4.5, line.y + 2}},
                                  0.5,
                                  LineCap::Butt,
                                  LineJoin::Miter,
                                  sample});
        const Point corner = item(2, "Corner: the end and join styles, magnified 5\u00d7");
        shapes.push_back(Polyline{{{corner.x, corner.y + 3.2},
                                   {corner.x + 3.2, corner.y + 3.2},
                                   {corner.x + 3.2, corner.y + 0.6}},
                                  1,
                                  LineCap::Round,
                                  LineJoin::Round,
                                  sample});
    }
    // Tiles have no line or corner item, so the object item moves into the second slot of the
    // first line.
    const Point object = item(tiles ? 1 : 3, "object: the drawing object's own colour applies");
    shapes.push_back(FilledRect{object.x, object.y, 4.5, 4, kWhite});
    shapes.push_back(Polyline{{{object.x, object.y + 4}, {object.x + 4.5, object.y}},
                              kHairline * 2,
                              LineCap::Butt,
                              LineJoin::Miter,
                              kRule});
    shapes.push_back(FramedRect{object.x, object.y, 4.5, 4, kHairline * 1.5, kMuted});
}

// A ruler to check a printed sheet with: its length between the end ticks, a tick at each tenth.
void PutScaleBar(std::vector<Shape>& shapes, double left, double y, Paper paper) {
    // The length is in millimetres: 100 mm, or 4 × 25.4 = 101.6 mm on Letter.
    const double length = ScaleBarLength(paper);
    shapes.push_back(
        Polyline{{{left, y}, {left + length, y}}, 0.2, LineCap::Butt, LineJoin::Miter, kInk});
    // Ticks 0, 5 and 10 rise 1.8 mm and the others 1 mm. Each also dips 0.1 mm below the bar,
    // since y grows downwards.
    for (int tick = 0; tick <= 10; ++tick) {
        const double x = left + length * tick / 10;
        shapes.push_back(Polyline{{{x, y + 0.1}, {x, y - (tick % 5 == 0 ? 1.8 : 1)}},
                                  0.15,
                                  LineCap::Butt,
                                  LineJoin::Miter,
                                  kInk});
    }
    shapes.push_back(Text{left + length + 2.5, y + 0.2, kCellSize,
                          std::string(paper == Paper::Letter ? "4 in" : "100 mm") +
                              ": Print at 100 %, without fit to page",
                          false, TextAlign::Left, kInk});
}

std::string Percent(const CColorStyle& style) {
    return DisplayText(FormatScreeningText(style)) + "%";
}

// The box of a style whose colour is the drawing object's: white, struck through, said in words.
void PutObjectMark(std::vector<Shape>& shapes, const Swatch& swatch, double textSize) {
    // Diagonal from bottom-left to top-right, the same strike the legend's "object" figure uses.
    shapes.push_back(
        Polyline{{{swatch.x, swatch.y + swatch.height}, {swatch.x + swatch.width, swatch.y}},
                 kHairline * 2,
                 LineCap::Butt,
                 LineJoin::Miter,
                 kRule});
    // Putting the baseline 0.35 of the text size below the middle centres the word in the swatch.
    shapes.push_back(Text{swatch.x + swatch.width / 2,
                          swatch.y + swatch.height / 2 + textSize * 0.35, textSize, "object", false,
                          TextAlign::Center, kInk});
}

// An empty row (or tile) for the styles at `members`.
ChartRow RowOf(std::span<const std::size_t> members) {
    // m_group stays empty for a single style, so only grouped rows carry their members. Either way
    // the row is keyed by its first member.
    ChartRow row{members.front(), {}, {}, {}, {}};
    if (members.size() > 1)
        row.m_group.assign(members.begin(), members.end());
    return row;
}

// What the shown columns but the name say of a style: alike styles have the same key. The
// colour's value is added, as two colours may share a name.
std::u16string AlikeKey(const CColorStyle& style, const CPlotStyleTable& table) {
    // Joins the text of each shown column after the name, with a unit separator after each, so
    // neighbouring texts stay apart in the key.
    std::u16string key;
    CCellBuffer room;
    for (std::size_t column = 1; column < StyleColumns.size(); ++column) {
        key += StyleColumns[column].m_pfnCellText(style, table, room);
        key += u'\x1F';
    }
    // Only a real colour adds its value, as two UTF-16 units (0x123456 gives 0x0012 and 0x3456).
    // The object-colour value adds nothing.
    const auto value = static_cast<std::uint32_t>(style.m_nColor) & 0xFFFFFF;
    if (value != 0xFFFFFF) {
        key += static_cast<char16_t>(value >> 16);
        key += static_cast<char16_t>(value & 0xFFFF);
    }
    return key;
}

// The colour a row of several styles shows: theirs when they all print alike, else the
// object's (they use the object's colour, each for its own drawing colour).
std::optional<Rgb> SharedPlotColor(std::span<const std::size_t> members,
                                   const CPlotStyleTable& table) {
    // nullopt is compared like a colour. Members that all lack a resolvable colour stay alike and
    // give nullopt; any difference between members also gives nullopt.
    const std::optional<Rgb> first =
        PlotColor(table.m_arrStyles[members.front()], members.front(), table);
    for (const std::size_t member : members.subspan(1))
        if (PlotColor(table.m_arrStyles[member], member, table) != first)
            return std::nullopt;
    return first;
}

// A group's styles: in a colour-dependent table their colour numbers with runs joined
// ("Colours 1\u20137, 10\u2013249"), else their names. Long lists stop early: the cell shows the
// start only.
std::string GroupLabel(std::span<const std::size_t> members, const CPlotStyleTable& table) {
    // Appending stops once the label has reached 400 characters, so the last run or name added can
    // carry it past that.
    constexpr std::size_t enough = 400;
    std::vector<std::int32_t> numbers;
    if (IsColorDependent(table))
        for (const std::size_t member : members) {
            // If one member has no drawing colour number, all numbers are dropped and the label
            // falls back to names.
            const std::optional<std::int32_t> number = DrawingColorOfRow(table, member);
            if (!number) {
                numbers.clear();
                break;
            }
            numbers.push_back(*number);
        }
    std::string label;
    if (!numbers.empty()) {
        std::sort(numbers.begin(), numbers.end());
        label = "Colours ";
        // Runs of consecutive numbers collapse: 1,2,3,5,6,9 gives "Colours 1–3, 5, 6, 9". A run of
        // two is written out with a comma, not a dash.
        for (std::size_t i = 0; i < numbers.size() && label.size() < enough;) {
            std::size_t last = i;
            while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
                ++last;
            if (i > 0)
                label += ", ";
            label += std::to_string(numbers[i]);
            if (last > i)
                label += (last == i + 1 ? ", " : "\u2013") + std::to_string(numbers[last]);
            i = last + 1;
        }
        return label;
    }
    for (const std::size_t member : members) {
        if (label.size() >= enough)
            break;
        if (!label.empty())
            label += ", ";
        label += DisplayText(table.m_arrStyles[member].m_strName.View());
    }
    return label;
}

} // namespace

// Portrait width and height in millimetres. A4, and any value not listed, fall through to 210 ×
// 297.
PaperSize SizeOf(Paper paper) {
    switch (paper) {
    case Paper::Letter:
        return {215.9, 279.4};
    case Paper::A3:
        return {297, 420};
    case Paper::A4:
        break;
    }
    return {210, 297};
}

std::int32_t ClampScreening(std::int32_t screening) {
    return std::clamp(screening, 0, 100);
}

std::uint8_t TintChannel(std::uint8_t channel, std::int32_t screening) {
    const int s = ClampScreening(screening);
    // Blends towards white: at s% the channel keeps s parts and white the rest, rounded half up.
    // Channel 0 at 40% gives (25500 - 10200 + 50) / 100 = 153; at 100% the channel is unchanged,
    // and at 0% it is 255.
    return static_cast<std::uint8_t>((25500 - (255 - channel) * s + 50) / 100);
}

std::uint8_t Luminance(Rgb color) {
    // Weighted sum in thousandths, with 500 added to round: pure red gives (299 × 255 + 500) /
    // 1000 = 76.
    return static_cast<std::uint8_t>((299 * color.r + 587 * color.g + 114 * color.b + 500) / 1000);
}

std::optional<Rgb> PlotColor(const CColorStyle& style, std::size_t position,
                             const CPlotStyleTable& table) {
    // Only the low 24 bits are the colour, so the high byte never affects the test below.
    std::uint32_t value = static_cast<std::uint32_t>(style.m_nColor) & 0xFFFFFF;
    if (value == 0xFFFFFF) { // "Use object color"
        // The object colour is resolved through the row's drawing colour number and the colour
        // palette. If either is missing there is no colour, and callers draw the white object
        // mark.
        const std::optional<std::int32_t> drawingColor = DrawingColorOfRow(table, position);
        const std::optional<std::uint32_t> palette =
            drawingColor ? AciPaletteRgb(*drawingColor) : std::nullopt;
        if (!palette)
            return std::nullopt;
        value = *palette;
    }
    Rgb color = FromValue(value);
    // Screening comes before grayscale, so a grey is the luminance of the tinted colour.
    color = {TintChannel(color.r, style.m_nScreen), TintChannel(color.g, style.m_nScreen),
             TintChannel(color.b, style.m_nScreen)};
    // Bit 1 of the colour policy turns the screened colour to grey.
    if ((style.m_nColorPolicy & 2) != 0) {
        const std::uint8_t grey = Luminance(color);
        color = {grey, grey, grey};
    }
    return color;
}

std::optional<double> LineweightMillimetres(std::int32_t nLineweight,
                                            const CPlotStyleTable& table) {
    // Lineweight values are 1-based indexes into the custom lineweight list: 3 reads entry 2. A
    // value of 0 or less, or one past the list, gives no width.
    if (nLineweight <= 0)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(nLineweight) - 1;
    if (index >= table.m_arrCustomLineweights.GetSize())
        return std::nullopt;
    return table.m_arrCustomLineweights.GetAt(index);
}

double ScaleBarLength(Paper paper) {
    return paper == Paper::Letter ? 4 * 25.4 : 100;
}

CChartLayout::CChartLayout(const CPlotStyleTable& table, std::string_view fileName, Paper paper)
    : m_table(table), m_strFileName(DisplayText(fileName)), m_paper(paper), m_size(SizeOf(paper)) {
    // On A4, 297 - 10 - 9 - 30.5 = 247.5 mm is left for rows, which holds 29 rows of 8.5 mm.
    const double rowsHeight = m_size.height - kBottomMargin - kFootHeight - kRowsTop;
    m_nRowsPerPage = static_cast<std::size_t>(rowsHeight / kRowHeight);
    // The fixed widths add up to 161.5 mm. The name column gets the rest: 194 - 161.5 = 32.5 mm on
    // A4.
    double fixed = 0;
    for (double width : kColumnWidths)
        fixed += width;
    double left = kSideMargin;
    for (std::size_t column = 0; column < ColumnCount; ++column) {
        m_columnLeft.push_back(left);
        left +=
            column == NameColumn ? m_size.width - 2 * kSideMargin - fixed : kColumnWidths[column];
    }
    // There is one more edge than columns. Column c spans m_columnLeft[c] to m_columnLeft[c + 1],
    // and the final edge is the right margin.
    m_columnLeft.push_back(left);
}

CChartLayout::CChartLayout(const CPlotStyleTable& table, std::string_view fileName, Paper paper,
                           std::vector<std::size_t> rows)
    : CChartLayout(table, fileName, paper) {
    m_rows = std::move(rows);
    // Out-of-range positions are dropped; the given order and any duplicates are kept.
    std::erase_if(m_rows, [&](std::size_t row) { return row >= table.m_arrStyles.GetSize(); });
    // m_rows now lists the shown styles even if it ended up empty, which Frame reports as no style
    // asked for.
    m_bSelected = true;
}

CChartLayout::CChartLayout(const CPlotStyleTable& table, std::string_view fileName, Paper paper,
                           ChartChoices choices, std::optional<std::vector<std::size_t>> rows)
    : CChartLayout(table, fileName, paper) {
    if (rows) {
        m_rows = std::move(*rows);
        std::erase_if(m_rows, [&](std::size_t row) { return row >= table.m_arrStyles.GetSize(); });
        m_bSelected = true;
    }
    m_choices = choices;
    if (m_choices.arrangement == ChartArrangement::Tiles) {
        const double width = m_size.width - 2 * kSideMargin;
        // At least one column even on a page narrower than a tile. Dividing the width evenly makes
        // tiles at least kTileMinWidth wide.
        m_nTileColumns = std::max<std::size_t>(1, static_cast<std::size_t>(width / kTileMinWidth));
        m_dTileWidth = width / static_cast<double>(m_nTileColumns);
        // The extra 1 mm is the gap below the rule where the first tile row starts (kTilesTop + 1
        // in Page).
        const double height = m_size.height - kBottomMargin - kFootHeight - kTilesTop - 1;
        // Whole tile rows times columns: the number of entries per page that Page and PageCount
        // divide by.
        m_nRowsPerPage = m_nTileColumns * static_cast<std::size_t>(height / kTileHeight);
    }
    if (m_choices.group)
        GroupAlike();
}

void CChartLayout::GroupAlike() {
    std::vector<std::size_t> order;
    // Grouping starts from the chosen styles in their given order, or from every style in table
    // order.
    if (m_bSelected) {
        order = std::move(m_rows);
    } else {
        order.resize(m_table.m_arrStyles.GetSize());
        std::iota(order.begin(), order.end(), std::size_t{0});
    }
    // Groups in the order of their first style; keys are kept for none but compared again with
    // each group's first style, so that the memory is that of the positions.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> nextWithHash; // per group: the next group whose key hashes alike
    // Maps each key hash to the first group with that hash. Later groups with the same hash are
    // chained through nextWithHash.
    std::unordered_map<std::size_t, std::size_t> firstWithHash;
    for (const std::size_t style : order) {
        const std::u16string key = AlikeKey(m_table.m_arrStyles[style], m_table);
        const auto [found, added] =
            firstWithHash.try_emplace(std::hash<std::u16string>{}(key), groups.size());
        std::size_t group = none;
        // Walks the chain, comparing full keys rebuilt from each group's first style, so a hash
        // collision alone never merges styles. At the chain's end with no match, the group about
        // to be added is linked on.
        for (std::size_t g = added ? none : found->second; g != none; g = nextWithHash[g]) {
            if (AlikeKey(m_table.m_arrStyles[groups[g].front()], m_table) == key) {
                group = g;
                break;
            }
            if (nextWithHash[g] == none) {
                nextWithHash[g] = groups.size();
                break;
            }
        }
        if (group == none) {
            groups.push_back({style});
            nextWithHash.push_back(none);
        } else {
            groups[group].push_back(style);
        }
    }
    // Flattens the groups and records where each ends. If styles 0 and 3 are alike, groups
    // {0,3},{1},{2} give m_rows 0,3,1,2 and m_groupEnds 2,3,4.
    m_rows.clear();
    m_rows.reserve(order.size());
    m_groupEnds.reserve(groups.size());
    for (const std::vector<std::size_t>& group : groups) {
        m_rows.insert(m_rows.end(), group.begin(), group.end());
        m_groupEnds.push_back(m_rows.size());
    }
}

std::size_t CChartLayout::StyleCount() const {
    // When grouped, m_rows holds every grouped style, so this counts styles, not groups. With no
    // selection and no grouping, m_rows is unused and the table size is the count.
    return m_bSelected || m_choices.group ? m_rows.size() : m_table.m_arrStyles.GetSize();
}

std::size_t CChartLayout::RowCount() const {
    return m_choices.group ? m_groupEnds.size() : StyleCount();
}

std::size_t CChartLayout::PageCount() const {
    // Ceiling division, with at least one page so an empty table still gets its frame: 30 rows at
    // 29 per page make 2 pages.
    return std::max<std::size_t>(1, (RowCount() + m_nRowsPerPage - 1) / m_nRowsPerPage);
}

// For a group this is a span into m_rows. For a single style it points at `single`, which must
// outlive the returned span.
std::span<const std::size_t> CChartLayout::Members(std::size_t entry, std::size_t& single) const {
    if (m_choices.group) {
        const std::size_t begin = entry == 0 ? 0 : m_groupEnds[entry - 1];
        return std::span(m_rows).subspan(begin, m_groupEnds[entry] - begin);
    }
    single = m_bSelected ? m_rows[entry] : entry;
    return {&single, 1};
}

ChartPage CChartLayout::Page(std::size_t index) const {
    ChartPage page{index, m_size, Frame(index), {}};
    // Entries first to last - 1 belong to this page; the last page may hold fewer.
    const std::size_t first = index * m_nRowsPerPage;
    const std::size_t last = std::min(RowCount(), first + m_nRowsPerPage);
    for (std::size_t entry = first; entry < last; ++entry) {
        std::size_t single = 0;
        const std::span<const std::size_t> members = Members(entry, single);
        const std::size_t slot = entry - first;
        // Tiles fill left to right, then down: slot 9 with 8 columns is the second tile of the
        // second row.
        if (m_choices.arrangement == ChartArrangement::Tiles)
            page.m_rows.push_back(Tile(
                members, kSideMargin + m_dTileWidth * static_cast<double>(slot % m_nTileColumns),
                kTilesTop + 1 + kTileHeight * static_cast<double>(slot / m_nTileColumns)));
        else
            page.m_rows.push_back(Row(members, kRowsTop + kRowHeight * static_cast<double>(slot)));
    }
    return page;
}

std::vector<Shape> CChartLayout::Frame(std::size_t index) const {
    std::vector<Shape> shapes;
    const double left = kSideMargin;
    const double right = m_size.width - kSideMargin;
    const double width = right - left;
    // The left of the header names the table; the right holds the legend on the first page.
    const double headerWidth = width * 0.55;
    shapes.push_back(Text{left, kTopMargin + 4, kTitleSize,
                          FitText("Pen chart: " + m_strFileName, headerWidth, kTitleSize, true),
                          true, TextAlign::Left, kInk});
    const bool tiles = m_choices.arrangement == ChartArrangement::Tiles;
    const std::size_t styles = StyleCount();
    const std::size_t all = m_table.m_arrStyles.GetSize();
    // For example, a named table with 3 of 40 styles chosen and grouped into 2 rows reads "Named
    // table, 3 of 40 plot styles in 2 rows, lineweights in millimetres (mm)".
    const std::string summary =
        std::string(IsColorDependent(m_table) ? "Colour-dependent table" : "Named table") + ", " +
        (m_bSelected ? std::to_string(styles) + " of " + std::to_string(all) +
                           (all == 1 ? " plot style" : " plot styles")
                     : std::to_string(styles) + (styles == 1 ? " plot style" : " plot styles")) +
        (m_choices.group ? " in " + std::to_string(RowCount()) + (tiles ? " tile" : " row") +
                               (RowCount() == 1 ? "" : "s")
                         : "") +
        ", lineweights in " +
        (m_table.m_nLineweightDisplayUnits == 1 ? "inches (in)" : "millimetres (mm)");
    shapes.push_back(Text{left, kTopMargin + 9.5, kSubtitleSize,
                          FitText(summary, headerWidth, kSubtitleSize, false), false,
                          TextAlign::Left, kMuted});
    // The legend is drawn on the first page only.
    if (index == 0)
        PutLegend(shapes, left + headerWidth + 4, right, tiles);
    // Tiles have no column headings, so for them the bound is 0 and the loop does not run.
    for (std::size_t column = 0; column < (tiles ? 0 : std::size_t{ColumnCount}); ++column) {
        const double cellLeft = m_columnLeft[column];
        const double cellWidth = m_columnLeft[column + 1] - cellLeft;
        const std::vector<std::string> lines =
            WrapText(Heading(column, m_table), cellWidth - 2 * kCellPadding, kHeadingSize, true, 2);
        // The name heading is left-aligned on one line; the other headings are centred and may
        // wrap to two lines.
        if (column == NameColumn) {
            shapes.push_back(Text{cellLeft + kCellPadding, kTitlesTop + 4.2, kHeadingSize,
                                  lines.front(), true, TextAlign::Left, kInk});
            continue;
        }
        PutLines(shapes, lines, cellLeft + cellWidth / 2, kTitlesTop + kTitlesHeight / 2,
                 kHeadingSize, true, kInk);
    }
    const double rule = tiles ? kTilesTop : kRowsTop;
    shapes.push_back(
        Polyline{{{left, rule}, {right, rule}}, 0.25, LineCap::Butt, LineJoin::Miter, kInk});
    // Only an empty selection or an empty table reaches this; the text sits where the first row
    // would be.
    if (styles == 0)
        shapes.push_back(Text{left + kCellPadding, kRowsTop + 6, kNameSize,
                              m_bSelected ? "No plot style of this table was asked for."
                                          : "This table has no plot styles.",
                              false, TextAlign::Left, kMuted});
    // The bottom margin line holds the file name, fitted to under half the width, and the page
    // number. The scale bar sits 4.6 mm above it.
    const double foot = m_size.height - kBottomMargin;
    PutScaleBar(shapes, left, foot - 4.6, m_paper);
    shapes.push_back(Text{left, foot, kCellSize,
                          FitText(m_strFileName, width / 2 - 15, kCellSize, false), false,
                          TextAlign::Left, kMuted});
    shapes.push_back(
        Text{right, foot, kCellSize,
             "page " + std::to_string(index + 1) + " of " + std::to_string(PageCount()), false,
             TextAlign::Right, kInk});
    return shapes;
}

ChartRow CChartLayout::Row(std::span<const std::size_t> members, double top) const {
    const std::size_t position = members.front();
    const CColorStyle& style = m_table.m_arrStyles.GetAt(position);
    ChartRow row = RowOf(members);
    std::vector<Shape>& shapes = row.m_shapes;
    auto cellLeft = [&](Column column) { return m_columnLeft[column]; };
    auto cellWidth = [&](Column column) { return m_columnLeft[column + 1] - m_columnLeft[column]; };
    // A cell's text, wrapped to its width; a second text, if any, starts a line of its own.
    auto cellText = [&](Column column, const std::string& text, const std::string& more = {}) {
        const double width = cellWidth(column) - 2 * kCellPadding;
        std::vector<std::string> lines = WrapText(text, width, kCellSize, false, 3);
        if (!more.empty())
            lines.push_back(FitText(more, width, kCellSize, false));
        PutLines(shapes, lines, cellLeft(column) + cellWidth(column) / 2, top + kRowHeight / 2,
                 kCellSize, false, kInk);
    };

    // Name and description.
    const double nameLeft = cellLeft(NameColumn) + kCellPadding;
    const double nameWidth = cellWidth(NameColumn) - 2 * kCellPadding;
    const bool described = !style.m_strDescription.empty();
    // A group shows its label instead of a name, and its description, if any, after the count.
    if (members.size() > 1) {
        // The styles' numbers or names on two lines, then how many they are.
        const std::vector<std::string> lines =
            WrapText(GroupLabel(members, m_table), nameWidth, kCellSize, true, 2);
        for (std::size_t i = 0; i < lines.size(); ++i)
            shapes.push_back(Text{nameLeft, top + 2.9 + 2.3 * static_cast<double>(i), kCellSize,
                                  lines[i], true, TextAlign::Left, kInk});
        std::string count = std::to_string(members.size()) + " plot styles";
        if (described)
            count += ": " + DisplayText(style.m_strDescription.View());
        shapes.push_back(Text{nameLeft, top + 7.6, kMarkSize,
                              FitText(count, nameWidth, kMarkSize, false), false, TextAlign::Left,
                              kMuted});
    } else {
        // Without a description, the name drops to 5.2 mm, near the row's middle.
        shapes.push_back(
            Text{nameLeft, top + (described ? 3.6 : 5.2), kNameSize,
                 FitText(DisplayText(style.m_strName.View()), nameWidth, kNameSize, true), true,
                 TextAlign::Left, kInk});
    }
    if (described && members.size() == 1)
        shapes.push_back(Text{
            nameLeft, top + 7.0, kDescriptionSize,
            FitText(DisplayText(style.m_strDescription.View()), nameWidth, kDescriptionSize, false),
            false, TextAlign::Left, kMuted});

    // Colour swatch.
    const std::optional<Rgb> color = SharedPlotColor(members, m_table);
    // The swatch is inset 1 mm at the sides and 1.5 mm at top and bottom; it is also stored on the
    // row with its colour.
    row.m_swatch = {cellLeft(ColorColumn) + 1, top + 1.5, cellWidth(ColorColumn) - 2,
                    kRowHeight - 3, color};
    const Swatch& swatch = row.m_swatch;
    shapes.push_back(
        FilledRect{swatch.x, swatch.y, swatch.width, swatch.height, color.value_or(kWhite), true});
    if (!color)
        PutObjectMark(shapes, swatch, kMarkSize);
    shapes.push_back(
        FramedRect{swatch.x, swatch.y, swatch.width, swatch.height, kHairline * 1.5, kMuted});

    // Line sample at the true width.
    const std::optional<double> millimetres = LineweightMillimetres(style.m_nLineweight, m_table);
    // A lineweight of 0 plots as the thinnest line the plotter draws: a hairline here.
    if (millimetres && std::isfinite(*millimetres) && *millimetres >= 0) {
        // The sample is clamped to the drawable range. The unclamped value decides whether the ">
        // 2.5 mm" note is added.
        row.m_dLineMillimetres = std::clamp(*millimetres, kHairline, kMaxDrawnLineweight);
        PutLineSample(shapes, style, cellLeft(LineColumn), top, cellWidth(LineColumn),
                      *row.m_dLineMillimetres, color.value_or(kInk));
        if (*millimetres > kMaxDrawnLineweight)
            shapes.push_back(Text{cellLeft(LineColumn) + cellWidth(LineColumn) - kCellPadding,
                                  top + 8.1, kMarkSize, "> 2.5 mm", false, TextAlign::Right,
                                  kMuted});
    } else if (style.m_nLineweight <= 0) {
        // The object's lineweight: a thin dashed line, said in words.
        const double left = cellLeft(LineColumn) + 2.5;
        shapes.push_back(
            Polyline{{{left, top + 3.6}, {left + cellWidth(LineColumn) - 5, top + 3.6}},
                     kHairline * 2,
                     LineCap::Butt,
                     LineJoin::Miter,
                     color.value_or(kInk),
                     0.8});
        shapes.push_back(Text{cellLeft(LineColumn) + cellWidth(LineColumn) / 2, top + 7.2,
                              kMarkSize, "object lineweight", false, TextAlign::Center, kMuted});
    }

    cellText(LineweightColumn, DisplayText(FormatLineweightText(style.m_nLineweight, m_table)));
    // The ends and the join, magnified in a corner across both cells with each name below; a
    // style that leaves either to the object, or whose width is not known, has the names only.
    const bool cornerShown = row.m_dLineMillimetres && style.m_nEndStyle >= 0 &&
                             style.m_nEndStyle <= 3 && style.m_nJoinStyle >= 0 &&
                             style.m_nJoinStyle <= 3;
    // When the corner is not shown, the end and join names go into their cells as plain text
    // instead.
    if (cornerShown) {
        // The magnified width is capped, so a thick lineweight stays within the two cells.
        const double width =
            std::min(*row.m_dLineMillimetres * kCornerMagnification, kMaxCornerWidth);
        const double startX = cellLeft(EndColumn) + 3;
        const double bendX = cellLeft(JoinColumn) + cellWidth(JoinColumn) / 2;
        const double baseY = top + 4.3;
        // The path runs from the End cell to the middle of the Join cell and then up, so both the
        // end and the bend are visible.
        PutStroke(shapes, style, {{startX, baseY}, {bendX, baseY}, {bendX, top + 1.6}}, width,
                  color.value_or(kInk));
        for (const auto& [column, name] : {std::pair{EndColumn, FormatEndStyleText(style)},
                                           {JoinColumn, FormatJoinStyleText(style)}})
            shapes.push_back(Text{
                cellLeft(column) + cellWidth(column) / 2, top + 7.7, kCellSize,
                FitText(DisplayText(name), cellWidth(column) - 2 * kCellPadding, kCellSize, false),
                false, TextAlign::Center, kInk});
    } else {
        cellText(EndColumn, DisplayText(FormatEndStyleText(style)));
        cellText(JoinColumn, DisplayText(FormatJoinStyleText(style)));
    }
    const std::int32_t screening = style.m_nScreen;
    // A screening outside 0..100 keeps its stored text, with a second line giving what it prints
    // as: a stored 120 adds "(as 100%)".
    cellText(ScreeningColumn, Percent(style),
             ClampScreening(screening) == screening
                 ? ""
                 : "(as " + std::to_string(ClampScreening(screening)) + "%)");
    cellText(DitheringColumn, DisplayText(FormatDitheringText(style)));
    cellText(GrayscaleColumn, DisplayText(FormatGrayscaleText(style)));
    cellText(PenColumn, DisplayText(FormatPhysicalPenText(style)));
    cellText(VirtualPenColumn, DisplayText(FormatVirtualPenText(style)));
    cellText(LinetypeColumn, DisplayText(FormatLinetypeText(style)));
    cellText(AdaptiveColumn, DisplayText(FormatAdaptiveText(style)));

    const double bottom = top + kRowHeight;
    // The bottom rule spans every column, from the left margin to the right.
    shapes.push_back(Polyline{{{m_columnLeft.front(), bottom}, {m_columnLeft.back(), bottom}},
                              kHairline,
                              LineCap::Butt,
                              LineJoin::Miter,
                              kRule});
    return row;
}

// A tile: the swatch on the left; the name (or the group's numbers or names), the lineweight
// and the screening beside it.
ChartRow CChartLayout::Tile(std::span<const std::size_t> members, double left, double top) const {
    const std::size_t position = members.front();
    const CColorStyle& style = m_table.m_arrStyles.GetAt(position);
    ChartRow tile = RowOf(members);
    std::vector<Shape>& shapes = tile.m_shapes;
    const std::optional<Rgb> color = SharedPlotColor(members, m_table);
    // The swatch fills the tile's height less 0.8 mm at top and bottom, leaving the rest of the
    // width for text.
    tile.m_swatch = {left + 0.7, top + 0.8, kTileSwatchWidth, kTileHeight - 1.6, color};
    const Swatch& swatch = tile.m_swatch;
    shapes.push_back(
        FilledRect{swatch.x, swatch.y, swatch.width, swatch.height, color.value_or(kWhite), true});
    if (!color)
        PutObjectMark(shapes, swatch, 1.25);
    shapes.push_back(
        FramedRect{swatch.x, swatch.y, swatch.width, swatch.height, kHairline * 1.5, kMuted});
    // Tiles record the width but draw no line sample.
    if (const std::optional<double> millimetres =
            LineweightMillimetres(style.m_nLineweight, m_table);
        millimetres && std::isfinite(*millimetres) && *millimetres >= 0)
        tile.m_dLineMillimetres = std::clamp(*millimetres, kHairline, kMaxDrawnLineweight);

    const double textLeft = swatch.x + swatch.width + 1;
    const double textWidth = left + m_dTileWidth - 0.5 - textLeft;
    std::string lineweight = style.m_nLineweight <= 0
                                 ? "object lineweight"
                                 : DisplayText(FormatLineweightText(style.m_nLineweight, m_table));
    // " mm" is added only in millimetre display and only when the width is known, so "object
    // lineweight" never gets a unit.
    if (m_table.m_nLineweightDisplayUnits != 1 && tile.m_dLineMillimetres)
        lineweight += " mm";
    const std::string screening = "screening " + Percent(style);
    std::vector<std::string> lines;
    // A group shows its label on up to two lines, then the lineweight and screening together on
    // one line. A single style shows its name, lineweight and screening on three lines.
    if (members.size() > 1) {
        lines = WrapText(GroupLabel(members, m_table), textWidth, kTileNameSize, true, 2);
        lines.push_back(lineweight + ", " + Percent(style));
    } else {
        lines = {DisplayText(style.m_strName.View()), lineweight, screening};
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Bold dark lines are the first line and, in a group, every label line before the final
        // lineweight line.
        const bool name = i == 0 || (members.size() > 1 && i + 1 < lines.size());
        const double size = name ? kTileNameSize : kTileTextSize;
        shapes.push_back(Text{textLeft, top + 2.5 + 2.0 * static_cast<double>(i), size,
                              FitText(lines[i], textWidth, size, name), name, TextAlign::Left,
                              name ? kInk : kMuted});
    }
    // The tile's border is inset 0.2 mm so that neighbouring borders do not overlap.
    shapes.push_back(
        FramedRect{left + 0.2, top + 0.2, m_dTileWidth - 0.4, kTileHeight - 0.4, kHairline, kRule});
    return tile;
}

} // namespace chart
