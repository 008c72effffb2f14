#include "TableJson.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "Utf8.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no infinities; a number that large reads back as the string the user would expect.
Json Real(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    return value;
}

Json StyleJson(const CColorStyle& style) {
    return {
        {"name", ToUtf8(style.m_strName)},
        {"localized_name", ToUtf8(style.m_strLocalizedName)},
        {"description", ToUtf8(style.m_strDescription)},
        {"color", style.m_nColor},
        {"mode_color", style.m_nModeColor},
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

} // namespace

std::string TableJson(const CPlotStyleTable& table) {
    Json lineweights = Json::array();
    for (double value : table.m_arrCustomLineweights)
        lineweights.push_back(Real(value));
    Json styles = Json::array();
    for (const CColorStyle& style : table.m_arrStyles)
        styles.push_back(StyleJson(style));
    const Json document = {
        {"aci_table_available", table.m_bAciTableAvailable != 0},
        {"custom_lineweight_display_units", table.m_nLineweightDisplayUnits},
        {"custom_lineweights", std::move(lineweights)},
        {"plot_styles", std::move(styles)},
    };
    return document.dump(2) + "\n";
}

} // namespace cli
