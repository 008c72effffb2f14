#include "StyleColumns.h"

#include "ColorNames.h"
#include "NumberText.h"

using presentation::DecimalText;

namespace {

std::u16string YesNo(bool set) {
    return set ? u"yes" : u"no";
}

std::u16string NumberOr(std::int32_t value, std::int32_t special, std::u16string_view text) {
    return value == special ? std::u16string(text) : DecimalText(value);
}

std::u16string StyleCode(std::int32_t code, const std::array<std::u16string_view, 4>& names,
                         std::u16string_view fallback) {
    return std::u16string(code >= 0 && code <= 3 ? names[static_cast<std::size_t>(code)]
                                                 : fallback);
}

// The column table needs every rule in one shape.
template <std::u16string (*Rule)(const CColorStyle&)>
std::u16string StyleOnly(const CColorStyle& style, const CPlotStyleTable&) {
    return Rule(style);
}

std::u16string NameCell(const CColorStyle& style, const CPlotStyleTable&) {
    return style.m_strName;
}

std::u16string DescriptionCell(const CColorStyle& style, const CPlotStyleTable&) {
    return style.m_strDescription;
}

std::u16string LineweightCell(const CColorStyle& style, const CPlotStyleTable& table) {
    return FormatLineweightText(style.m_nLineweight, table);
}

} // namespace

// clang-format off
constinit const std::array<CStyleColumn, 13> StyleColumns = {{
    {u"Name",                 120, true, NameCell},
    {u"Description",          120, true, DescriptionCell},
    {u"Color",                120, true, StyleOnly<FormatColorName>},
    {u"Enable dithering",     120, true, StyleOnly<FormatDitheringText>},
    {u"Convert to grayscale", 120, true, StyleOnly<FormatGrayscaleText>},
    {u"Use assigned pen #",   120, true, StyleOnly<FormatPhysicalPenText>},
    {u"Virtual pen #",        120, true, StyleOnly<FormatVirtualPenText>},
    {u"Screening",            120, true, StyleOnly<FormatScreeningText>},
    {u"Linetype",             120, true, StyleOnly<FormatLinetypeText>},
    {u"Adaptive adjustment",  120, true, StyleOnly<FormatAdaptiveText>},
    {u"Lineweight",           120, true, LineweightCell},
    {u"Line End Style",       120, true, StyleOnly<FormatEndStyleText>},
    {u"Line Join Style",      120, true, StyleOnly<FormatJoinStyleText>},
}};
// clang-format on

std::u16string FormatDitheringText(const CColorStyle& style) {
    return YesNo((style.m_nColorPolicy & 1) != 0);
}

std::u16string FormatGrayscaleText(const CColorStyle& style) {
    return YesNo((style.m_nColorPolicy & 2) != 0);
}

std::u16string FormatPhysicalPenText(const CColorStyle& style) {
    return NumberOr(style.m_nPhysicalPenNumber, 0, u"Automatic");
}

std::u16string FormatVirtualPenText(const CColorStyle& style) {
    return NumberOr(style.m_nVirtualPenNumber, 0, u"Automatic");
}

std::u16string FormatScreeningText(const CColorStyle& style) {
    return DecimalText(style.m_nScreen);
}

std::u16string FormatLinetypeText(const CColorStyle& style) {
    return NumberOr(style.m_nLinetype, 31, u"Use object linetype");
}

std::u16string FormatAdaptiveText(const CColorStyle& style) {
    return YesNo(style.m_bAdaptiveLinetype != 0);
}

std::u16string FormatLineweightText(std::int32_t nLineweight, const CPlotStyleTable& table) {
    if (nLineweight <= 0)
        return u"Use object lineweight";
    const auto index = static_cast<std::size_t>(nLineweight) - 1;
    if (index >= table.m_arrCustomLineweights.GetSize())
        return u"Unknown Lineweight";
    const double millimetres = table.m_arrCustomLineweights.GetAt(index);
    if (table.m_nLineweightDisplayUnits == 1)
        return presentation::FixedFourText(millimetres / 25.4) + u'"';
    return presentation::FixedFourText(millimetres);
}

std::u16string FormatEndStyleText(const CColorStyle& style) {
    return StyleCode(style.m_nEndStyle, {u"Butt", u"Square", u"Round", u"Diamond"},
                     u"Use object end style");
}

std::u16string FormatJoinStyleText(const CColorStyle& style) {
    return StyleCode(style.m_nJoinStyle, {u"Miter", u"Bevel", u"Round", u"Diamond"},
                     u"Use object join style");
}

std::u16string FormatCellText(std::size_t column, const CColorStyle& style,
                              const CPlotStyleTable& table) {
    return StyleColumns.at(column).m_pfnFormat(style, table);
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
    for (const CStyleColumn& column : StyleColumns)
        cells.push_back(column.m_pfnFormat(style, table));
    return cells;
}
