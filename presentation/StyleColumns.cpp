/*
 * Defines the 13 columns of the style list as one constant table of titles, widths and cell-text
 * functions, and builds single cells, whole rows and the titles from it. Each cell function
 * returns a view into the record, into fixed text or into a caller's CCellBuffer, so a row of
 * cells needs no allocation until the caller copies them. Each Format function wraps one rule with
 * a buffer of its own and returns a string that the caller owns.
 */
#include "StyleColumns.h"

#include "ColorNames.h"

using namespace std::string_view_literals;

namespace {

using StyleRule = std::u16string_view (*)(const CColorStyle& style, CCellBuffer& room);

std::u16string_view YesNo(bool set) {
    return set ? u"yes"sv : u"no"sv;
}

// Gives the fixed text when value equals special, and otherwise the value's decimal digits written
// into room. For example, pen number 0 reads Automatic and 7 reads 7.
std::u16string_view NumberOr(std::int32_t value, std::int32_t special, std::u16string_view text,
                             CCellBuffer& room) {
    return value == special ? text : room.Clear().PutDecimal(value).Text();
}

// Codes 0 to 3 index the four names; any other code, whether negative or above 3, gives the
// fallback.
std::u16string_view StyleCode(std::int32_t code, const std::array<std::u16string_view, 4>& names,
                              std::u16string_view fallback) {
    return code >= 0 && code <= 3 ? names[static_cast<std::size_t>(code)] : fallback;
}

std::u16string_view DitheringCell(const CColorStyle& style, CCellBuffer&) {
    // Bit 0 of the colour policy is dithering and bit 1 is grayscale; other bits are ignored, so a
    // policy of 3 shows yes in both columns.
    return YesNo((style.m_nColorPolicy & 1) != 0);
}

std::u16string_view GrayscaleCell(const CColorStyle& style, CCellBuffer&) {
    return YesNo((style.m_nColorPolicy & 2) != 0);
}

std::u16string_view PhysicalPenCell(const CColorStyle& style, CCellBuffer& room) {
    return NumberOr(style.m_nPhysicalPenNumber, 0, u"Automatic"sv, room);
}

std::u16string_view VirtualPenCell(const CColorStyle& style, CCellBuffer& room) {
    return NumberOr(style.m_nVirtualPenNumber, 0, u"Automatic"sv, room);
}

// Always the bare number, with no special value.
std::u16string_view ScreeningCell(const CColorStyle& style, CCellBuffer& room) {
    return room.Clear().PutDecimal(style.m_nScreen).Text();
}

std::u16string_view LinetypeCell(const CColorStyle& style, CCellBuffer& room) {
    // Linetype 31 stands for the object's own linetype; every other value, including a negative
    // one, is shown as its number.
    return NumberOr(style.m_nLinetype, 31, u"Use object linetype"sv, room);
}

std::u16string_view AdaptiveCell(const CColorStyle& style, CCellBuffer&) {
    return YesNo(style.m_bAdaptiveLinetype != 0);
}

std::u16string_view EndStyleCell(const CColorStyle& style, CCellBuffer&) {
    static constexpr std::array<std::u16string_view, 4> names = {u"Butt", u"Square", u"Round",
                                                                 u"Diamond"};
    return StyleCode(style.m_nEndStyle, names, u"Use object end style"sv);
}

std::u16string_view JoinStyleCell(const CColorStyle& style, CCellBuffer&) {
    static constexpr std::array<std::u16string_view, 4> names = {u"Miter", u"Bevel", u"Round",
                                                                 u"Diamond"};
    return StyleCode(style.m_nJoinStyle, names, u"Use object join style"sv);
}

// Lineweights of 1 and up index the table's custom lineweights, which are held in millimetres:
// lineweight 1 is the first entry. Zero and negatives mean the object's own lineweight.
std::u16string_view LineweightText(std::int32_t nLineweight, const CPlotStyleTable& table,
                                   CCellBuffer& room) {
    if (nLineweight <= 0)
        return u"Use object lineweight"sv;
    const auto index = static_cast<std::size_t>(nLineweight) - 1;
    // A number past the array, such as 9 with eight entries, names no lineweight.
    if (index >= table.m_arrCustomLineweights.GetSize())
        return u"Unknown Lineweight"sv;
    const double millimetres = table.m_arrCustomLineweights.GetAt(index);
    // Display units of 1 show inches with a closing mark, so 0.35 mm gives 0.0138"; any other
    // value shows millimetres, as 0.3500.
    if (table.m_nLineweightDisplayUnits == 1)
        return room.Clear().PutFixedFour(millimetres / 25.4).Put(u"\""sv).Text();
    return room.Clear().PutFixedFour(millimetres).Text();
}

// The column table needs every rule in one shape.
template <StyleRule Rule>
std::u16string_view StyleOnly(const CColorStyle& style, const CPlotStyleTable&, CCellBuffer& room) {
    // Drops the table argument, which these rules do not need.
    return Rule(style, room);
}

// A rule's text as a string of its own, for callers that keep it.
template <StyleRule Rule> std::u16string Kept(const CColorStyle& style) {
    // The buffer lives only for this call, so the view is copied into a string before the buffer
    // goes.
    CCellBuffer room;
    return std::u16string(Rule(style, room));
}

std::u16string_view NameCell(const CColorStyle& style, const CPlotStyleTable&, CCellBuffer&) {
    // A view of the record's own name, valid while the record is unchanged.
    return style.m_strName;
}

std::u16string_view DescriptionCell(const CColorStyle& style, const CPlotStyleTable&,
                                    CCellBuffer&) {
    return style.m_strDescription;
}

std::u16string_view LineweightCell(const CColorStyle& style, const CPlotStyleTable& table,
                                   CCellBuffer& room) {
    return LineweightText(style.m_nLineweight, table, room);
}

} // namespace

// clang-format off
constinit const std::array<CStyleColumn, 13> StyleColumns = {{
    {u"Name",                 120, true, NameCell},
    {u"Description",          120, true, DescriptionCell},
    {u"Color",                120, true, StyleOnly<ColorNameText>},
    {u"Enable dithering",     120, true, StyleOnly<DitheringCell>},
    {u"Convert to grayscale", 120, true, StyleOnly<GrayscaleCell>},
    {u"Use assigned pen #",   120, true, StyleOnly<PhysicalPenCell>},
    {u"Virtual pen #",        120, true, StyleOnly<VirtualPenCell>},
    {u"Screening",            120, true, StyleOnly<ScreeningCell>},
    {u"Linetype",             120, true, StyleOnly<LinetypeCell>},
    {u"Adaptive adjustment",  120, true, StyleOnly<AdaptiveCell>},
    {u"Lineweight",           120, true, LineweightCell},
    {u"Line End Style",       120, true, StyleOnly<EndStyleCell>},
    {u"Line Join Style",      120, true, StyleOnly<JoinStyleCell>},
}};
// clang-format on

std::u16string FormatDitheringText(const CColorStyle& style) {
    return Kept<DitheringCell>(style);
}

std::u16string FormatGrayscaleText(const CColorStyle& style) {
    return Kept<GrayscaleCell>(style);
}

std::u16string FormatPhysicalPenText(const CColorStyle& style) {
    return Kept<PhysicalPenCell>(style);
}

std::u16string FormatVirtualPenText(const CColorStyle& style) {
    return Kept<VirtualPenCell>(style);
}

std::u16string FormatScreeningText(const CColorStyle& style) {
    return Kept<ScreeningCell>(style);
}

std::u16string FormatLinetypeText(const CColorStyle& style) {
    return Kept<LinetypeCell>(style);
}

std::u16string FormatAdaptiveText(const CColorStyle& style) {
    return Kept<AdaptiveCell>(style);
}

// Takes a bare lineweight number and the table, because the text depends on the table's custom
// lineweights and display units.
std::u16string FormatLineweightText(std::int32_t nLineweight, const CPlotStyleTable& table) {
    CCellBuffer room;
    return std::u16string(LineweightText(nLineweight, table, room));
}

std::u16string FormatEndStyleText(const CColorStyle& style) {
    return Kept<EndStyleCell>(style);
}

std::u16string FormatJoinStyleText(const CColorStyle& style) {
    return Kept<JoinStyleCell>(style);
}

std::u16string FormatCellText(std::size_t column, const CColorStyle& style,
                              const CPlotStyleTable& table) {
    CCellBuffer room;
    // at() throws std::out_of_range for a column of 13 or more; the view is copied before room
    // goes.
    return std::u16string(StyleColumns.at(column).m_pfnCellText(style, table, room));
}

std::vector<std::u16string> StyleColumnTitles() {
    std::vector<std::u16string> titles;
    titles.reserve(StyleColumns.size());
    for (const CStyleColumn& column : StyleColumns)
        titles.emplace_back(column.m_strTitle);
    return titles;
}

std::vector<std::u16string> FormatStyleRow(const CColorStyle& style, const CPlotStyleTable& table) {
    std::vector<std::u16string> cells;
    cells.reserve(StyleColumns.size());
    CCellBuffer room;
    for (const CStyleColumn& column : StyleColumns)
        cells.emplace_back(column.m_pfnCellText(style, table, room));
    return cells;
}
