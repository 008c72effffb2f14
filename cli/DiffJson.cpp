#include "DiffJson.h"

#include <array>

#include "ColorForm.h"
#include "StyleColumns.h"
#include "StyleFields.h"
#include "Utf8.h"

namespace cli::diff {

namespace {

Json ValueJson(const CStyleField& field, const FieldValue& value) {
    switch (field.m_kind) {
    case FieldKind::Text:
        return ToUtf8(std::get<std::u16string>(value));
    case FieldKind::Real:
        return RealJson(std::get<double>(value));
    case FieldKind::Flag:
        return std::get<std::int32_t>(value) != 0;
    case FieldKind::Integer:
        break;
    }
    return std::get<std::int32_t>(value);
}

std::string_view VisibilityName(Visibility visibility) {
    static constexpr std::array<std::string_view, 3> Names = {"yes", "partly", "no"};
    return Names[static_cast<std::size_t>(visibility)];
}

template <typename T, typename ToJson>
Json ValueChangeJson(const std::optional<compare::CValueChange<T>>& change, ToJson toJson) {
    if (!change)
        return nullptr;
    return {{"old", toJson(change->m_old)}, {"new", toJson(change->m_new)}};
}

Json OptionalReal(const std::optional<double>& value) {
    return value ? RealJson(*value) : Json(nullptr);
}

Json FieldJson(const CFieldChange& change) {
    const CStyleField& field = StyleFields[change.m_nField];
    Json columns = Json::array();
    for (const compare::CCellChange& cell : change.m_cells)
        columns.push_back({{"title", ToUtf8(StyleColumns[cell.m_nColumn].m_strTitle)},
                           {"old", ToUtf8(cell.m_strOld)},
                           {"new", ToUtf8(cell.m_strNew)}});
    Json json = {{"key", field.m_strKey},
                 {"old", ValueJson(field, change.m_old)},
                 {"new", ValueJson(field, change.m_new)}};
    if (IsColorField(field)) {
        json["old_parts"] = ColorJson(std::get<std::int32_t>(change.m_old));
        json["new_parts"] = ColorJson(std::get<std::int32_t>(change.m_new));
    }
    json["visible"] = VisibilityName(change.m_visibility);
    json["columns"] = std::move(columns);
    return json;
}

Json StyleJson(const CStyleDiff& style, const CPlotStyleTable& first,
               const CPlotStyleTable& second) {
    Json json = {{"change", ChangeName(style.m_change)}, {"name", ToUtf8(style.m_strName)}};
    if (style.m_change != StyleChange::Added)
        json["first_position"] = style.m_nFirst;
    if (style.m_change != StyleChange::Removed)
        json["second_position"] = style.m_nSecond;
    if (const std::optional<std::size_t> number = ColorNumber(style, first, second))
        json["color_number"] = *number;
    if (style.m_change == StyleChange::Changed) {
        Json fields = Json::array();
        for (const CFieldChange& change : style.m_fields)
            fields.push_back(FieldJson(change));
        json["fields"] = std::move(fields);
    }
    return json;
}

} // namespace

Json SummaryJson(const CTableDiff& diff) {
    return {{"changed", diff.m_nChanged},
            {"added", diff.m_nAdded},
            {"removed", diff.m_nRemoved},
            {"lineweight_table_changed", diff.LineweightTableChanged()},
            {"kinds_differ", diff.m_bKindsDiffer},
            {"table_settings_changed", diff.TableSettingsChanged()}};
}

void WriteDiffJson(const std::filesystem::path& firstPath, const std::filesystem::path& secondPath,
                   const CTableDiff& diff, const CPlotStyleTable& first,
                   const CPlotStyleTable& second, std::ostream& out, int depth) {
    JsonObjectWriter object(out, depth);
    object.Member("first", PathBytes(firstPath));
    object.Member("second", PathBytes(secondPath));
    object.Member("same", diff.Same());
    object.Member("pairing", diff.m_pairing == compare::Pairing::ByPosition ? "position" : "name");
    object.Member("aci_table_available",
                  ValueChangeJson(diff.m_aciTableAvailable, [](std::int32_t v) { return v != 0; }));
    object.Member("custom_lineweight_display_units",
                  ValueChangeJson(diff.m_lineweightDisplayUnits, [](std::int32_t v) { return v; }));
    object.Member("description", ValueChangeJson(diff.m_description, [](const std::u16string& v) {
                      return ToUtf8(v);
                  }));
    object.Member("scale_factor", ValueChangeJson(diff.m_scaleFactor, RealJson));
    object.Member("apply_factor",
                  ValueChangeJson(diff.m_applyFactor, [](std::int32_t v) { return v != 0; }));
    object.Array("custom_lineweights", diff.m_lineweights,
                 [](const compare::CLineweightChange& change) {
                     return Json{{"lineweight", change.m_nLineweight},
                                 {"old", OptionalReal(change.m_old)},
                                 {"new", OptionalReal(change.m_new)}};
                 });
    object.Array("plot_styles", diff.m_styles,
                 [&](const CStyleDiff& style) { return StyleJson(style, first, second); });
    object.Member("summary", SummaryJson(diff));
    object.End();
}

} // namespace cli::diff
