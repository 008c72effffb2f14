/*
 * Writes a plot style table as indented JSON in several writes. WriteTableJson builds the scalar
 * members as one string, then WriteArrayMember writes the custom lineweights and the styles,
 * dumping each element separately. Each dumped element is re-indented so the result matches a
 * single dump of the whole document with indent 2. ordered_json keeps keys in insertion order, so
 * StyleJson's members come out in the order they are listed.
 */
#include "TableJson.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "ColorForm.h"
#include "Utf8.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no infinities; a number that large reads back as the string the user would expect.
Json Real(double value) {
    // NaN is also written as a string, "nan", because JSON has no number for it either.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    return value;
}

Json StyleJson(const CColorStyle& style) {
    return {
        {"name", presentation::ToUtf8(style.m_strName)},
        {"localized_name", presentation::ToUtf8(style.m_strLocalizedName)},
        {"description", presentation::ToUtf8(style.m_strDescription)},
        {"color", style.m_nColor},
        {"color_parts", ColorJson(style.m_nColor)},
        {"mode_color", style.m_nModeColor},
        {"mode_color_parts", ColorJson(style.m_nModeColor)},
        {"color_policy", style.m_nColorPolicy},
        {"physical_pen_number", style.m_nPhysicalPenNumber},
        {"virtual_pen_number", style.m_nVirtualPenNumber},
        {"screen", style.m_nScreen},
        {"linepattern_size", Real(style.m_dLinepatternSize)},
        {"linetype", style.m_nLinetype},
        {"adaptive_linetype", style.m_bAdaptiveLinetype != 0},
        {"lineweight", style.m_nLineweight},
        {"fill_style", style.m_nFillStyle},
        {"end_style", style.m_nEndStyle},
        {"join_style", style.m_nJoinStyle},
    };
}

// One member of the document whose value is an array, its elements made and written one at a
// time, laid out exactly as dumping the whole document with an indent of 2 would lay it out.
template <class Items, class ToJson>
bool WriteArrayMember(std::string_view key, const Items& items, ToJson toJson, bool last,
                      const TextSink& write) {
    std::string text = "  \"";
    text.append(key).append("\": [");
    bool empty = true;
    for (const auto& item : items) {
        // The first element follows "[" on a new line; each later one begins with a comma first.
        text += empty ? "\n    " : ",\n    ";
        empty = false;
        // dump(2) indents the element as if it were at top level, so four spaces go after each of
        // its newlines to place it at depth 2: "{\n  \"name\"" becomes "{\n      \"name\"".
        for (char ch : toJson(item).dump(2)) {
            text += ch;
            if (ch == '\n')
                text += "    ";
        }
        // Each element is written as soon as it is made, so `text` never holds more than one
        // element.
        if (!write(text))
            return false;
        text.clear();
    }
    // An empty array closes as "[]", the way dump writes it; otherwise the bracket goes on its own
    // line, indented two spaces.
    text += empty ? "]" : "\n  ]";
    text += last ? "\n" : ",\n";
    return write(text);
}

} // namespace

bool WriteTableJson(const CPlotStyleTable& table, const TextSink& write) {
    const std::string head =
        "{\n  \"aci_table_available\": " + Json(table.m_bAciTableAvailable != 0).dump() +
        ",\n  \"custom_lineweight_display_units\": " +
        Json(table.m_nLineweightDisplayUnits).dump() +
        ",\n  \"description\": " + Json(presentation::ToUtf8(table.m_strDescription)).dump() +
        ",\n  \"scale_factor\": " + Real(table.m_dScaleFactor).dump() +
        ",\n  \"apply_factor\": " + Json(table.m_bApplyFactor != 0).dump() + ",\n";
    // The && chain stops at the first failed write.
    return write(head) &&
           WriteArrayMember("custom_lineweights", table.m_arrCustomLineweights, Real, false,
                            write) &&
           WriteArrayMember("plot_styles", table.m_arrStyles, StyleJson, true, write) &&
           write("}\n");
}

} // namespace cli
