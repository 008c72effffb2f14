/*
 * Turns the comparison of two tables into JSON that is written onto the stream piece by piece.
 * WriteDiffJson opens one object through JsonObjectWriter and writes the paths and "same". It then
 * runs the comparison through a CDiffGrouper that is given a JsonReport. The report's Begin,
 * Lineweight and Style calls write the settings, then the custom lineweights' array, then the plot
 * styles' array. After the visit, WriteGroupJson writes the groups the grouper collected, and the
 * summary comes last. The helpers above map fields, values and visibilities to JSON values.
 */
#include "DiffJson.h"

#include <array>

#include "ColorForm.h"
#include "StyleColumns.h"
#include "StyleFields.h"
#include "Utf8.h"

namespace cli::diff {

namespace {

Json ValueJson(const CStyleField& field, const FieldValue& value) {
    // Text fields become UTF-8 strings, reals go through RealJson, and flags become true or false
    // depending on whether their int32 is nonzero. Integer, and any other kind, reads the value as
    // int32.
    switch (field.m_kind) {
    case FieldKind::Text:
        return presentation::ToUtf8(std::get<std::u16string>(value));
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
    // Indexed by the enum's value, so the enumerators must be 0, 1 and 2, in this order.
    static constexpr std::array<std::string_view, 3> Names = {"yes", "partly", "no"};
    return Names[static_cast<std::size_t>(visibility)];
}

template <typename T, typename ToJson>
Json ValueChangeJson(const std::optional<compare::CValueChange<T>>& change, ToJson toJson) {
    if (!change)
        return nullptr;
    return {{"old", toJson(change->m_old)}, {"new", toJson(change->m_new)}};
}

// Null stands for a side that has no value for this lineweight.
Json OptionalReal(const std::optional<double>& value) {
    return value ? RealJson(*value) : Json(nullptr);
}

// "old" and "new" are the stored values. "columns" holds, for each changed list column, the texts
// as the list shows them. Colour fields also get their parts, taken from the int32 value.
Json FieldJson(const CFieldChange& change) {
    const CStyleField& field = StyleFields[change.m_nField];
    Json columns = Json::array();
    for (const compare::CCellChange& cell : change.m_cells)
        columns.push_back({{"title", presentation::ToUtf8(StyleColumns[cell.m_nColumn].m_strTitle)},
                           {"old", presentation::ToUtf8(cell.m_strOld)},
                           {"new", presentation::ToUtf8(cell.m_strNew)}});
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
    Json json = {{"change", ChangeName(style.m_change)},
                 {"name", presentation::ToUtf8(style.m_strName)}};
    // An added style has no first position and a removed one no second, so each position key
    // appears only for a side the style exists on. "fields" is written only for a changed style.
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

// A group: its field (and column, where the list shows it), old and new as the list shows them
// or as stored, and its styles' names in table order, written one name at a time so that a group
// of a million styles is never held as one document.
void WriteGroupJson(std::ostream& out, const compare::CChangeGroup& group,
                    const compare::CGroupedStyles& diff, const CPlotStyleTable& first,
                    const CPlotStyleTable& second) {
    const CStyleField& field = StyleFields[group.m_nField];
    Json json = {{"key", field.m_strKey}};
    if (group.m_bShown) {
        json["title"] = presentation::ToUtf8(StyleColumns[group.m_nColumn].m_strTitle);
        json["visible"] = "yes";
        json["old"] = presentation::ToUtf8(group.m_strOld);
        json["new"] = presentation::ToUtf8(group.m_strNew);
    } else {
        json["visible"] = VisibilityName(group.m_visibility);
        json["old"] = ValueJson(field, group.m_old);
        json["new"] = ValueJson(field, group.m_new);
    }
    json["count"] = group.m_styles.size();
    // The head is dumped compactly and its closing brace removed, so that the "styles" array can
    // be streamed after it. Example: {"key":"k","count":2} loses its brace and is followed by
    // ,"styles":["a","b"]}. The head always has members, so the leading comma is valid.
    std::string head = Dump(json);
    head.pop_back(); // the closing brace; "styles" comes last
    out << head << ",\"styles\":[";
    bool firstName = true;
    // Each index points into the grouped styles of `diff`; StyleRefName resolves it against both
    // tables, and each name is dumped on its own.
    for (const std::size_t at : group.m_styles) {
        out << (firstName ? "" : ",")
            << Dump(presentation::ToUtf8(compare::StyleRefName(diff.m_styles[at], first, second)));
        firstName = false;
    }
    out << "]}";
}

} // namespace

// The plain key always comes first; its "_bytes" twin follows only for a path that is not UTF-8.
void JsonObjectWriter::PathMember(std::string_view key, const std::filesystem::path& path) {
    Member(key, PathBytes(path));
    if (const std::optional<std::string> bytes = BytesUnlessUtf8(path))
        Member(std::string(key) + "_bytes", *bytes);
}

Json SummaryJson(const compare::CDiffSummary& diff) {
    return {{"changed", diff.m_nChanged},
            {"added", diff.m_nAdded},
            {"removed", diff.m_nRemoved},
            {"lineweight_table_changed", diff.LineweightTableChanged()},
            {"kinds_differ", diff.m_bKindsDiffer},
            {"table_settings_changed", diff.TableSettingsChanged()}};
}

namespace {

// Writes the members that follow "same" as the comparison finds each difference: the settings,
// then the custom lineweights' array, then the styles'.
class JsonReport : public compare::CDiffVisitor {
public:
    JsonReport(JsonObjectWriter& object, const CPlotStyleTable& first,
               const CPlotStyleTable& second, std::ostream& out)
        : m_object(object), m_first(first), m_second(second), m_out(out) {}

    // Called before any lineweight or style: it writes every setting, null where unchanged, and
    // leaves "custom_lineweights" open for the Lineweight calls. Each callback returns whether the
    // stream is still good, so a failed write is passed back to the comparison.
    bool Begin(const compare::CDiffSummary& settings) override {
        m_object.Member("pairing",
                        settings.m_pairing == compare::Pairing::ByPosition ? "position" : "name");
        m_object.Member(
            "aci_table_available",
            ValueChangeJson(settings.m_aciTableAvailable, [](std::int32_t v) { return v != 0; }));
        m_object.Member(
            "custom_lineweight_display_units",
            ValueChangeJson(settings.m_lineweightDisplayUnits, [](std::int32_t v) { return v; }));
        m_object.Member("description",
                        ValueChangeJson(settings.m_description, [](const std::u16string& v) {
                            return presentation::ToUtf8(v);
                        }));
        m_object.Member("scale_factor", ValueChangeJson(settings.m_scaleFactor, RealJson));
        m_object.Member("apply_factor", ValueChangeJson(settings.m_applyFactor,
                                                        [](std::int32_t v) { return v != 0; }));
        m_object.BeginArray("custom_lineweights");
        return static_cast<bool>(m_out);
    }

    bool Lineweight(const compare::CLineweightChange& change) override {
        m_object.Element({{"lineweight", change.m_nLineweight},
                          {"old", OptionalReal(change.m_old)},
                          {"new", OptionalReal(change.m_new)}});
        return static_cast<bool>(m_out);
    }

    // The first style closes the lineweights' array and opens "plot_styles". The writer tracks
    // only one open array, so the two arrays must not overlap.
    bool Style(CStyleDiff&& style) override {
        StylesBegin();
        m_object.Element(StyleJson(style, m_first, m_second));
        return static_cast<bool>(m_out);
    }

    // Closes what is still open, once the comparison is over.
    void End() {
        // Calling StylesBegin here makes "plot_styles" appear as [] even when no style differed;
        // it relies on Begin having opened the lineweights' array.
        StylesBegin();
        m_object.EndArray();
    }

private:
    // Runs its body once; m_bStyles stops later styles from closing and reopening arrays.
    void StylesBegin() {
        if (m_bStyles)
            return;
        m_object.EndArray();
        m_object.BeginArray("plot_styles");
        m_bStyles = true;
    }

    JsonObjectWriter& m_object;
    const CPlotStyleTable& m_first;
    const CPlotStyleTable& m_second;
    std::ostream& m_out;
    bool m_bStyles = false;
};

} // namespace

compare::CDiffSummary WriteDiffJson(const std::filesystem::path& firstPath,
                                    const std::filesystem::path& secondPath,
                                    const CPlotStyleTable& first, const CPlotStyleTable& second,
                                    std::ostream& out, int depth, std::optional<bool> same) {
    JsonObjectWriter object(out, depth);
    object.PathMember("first", firstPath);
    object.PathMember("second", secondPath);
    // "same" comes before the differences: a first look that stops at the first difference.
    object.Member("same", same ? *same : compare::SameTables(first, second));
    JsonReport report(object, first, second, out);
    compare::CDiffGrouper grouper(first, second, &report, false);
    // VisitTableDiff drives the comparison into the grouper. Finish returns the compacted groups,
    // which also serve as the summary bound below.
    const compare::CCompactGroups grouped =
        grouper.Finish(compare::VisitTableDiff(first, second, grouper));
    const compare::CDiffSummary& summary = grouped;
    // Must come after the visit, when the last style has arrived, and before "groups", since the
    // writer can have only one array open at a time.
    report.End();
    object.BeginArray("groups");
    for (std::size_t n = 0; n < grouped.GroupCount(); ++n)
        WriteGroupJson(object.ElementStart(), grouped.Group(n), grouped, first, second);
    object.EndArray();
    object.Member("summary", SummaryJson(summary));
    object.End();
    // Returns a copy of the summary part of `grouped`, so the caller keeps the counts after
    // `grouped` is gone.
    return summary;
}

} // namespace cli::diff
