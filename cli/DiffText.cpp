/*
 * Turns the comparison of two plot style tables into text for a person. Summary folds the counts
 * into one line, and WriteFilesDiffer writes the single line a quiet comparison needs.
 * WriteDetails hands a TextReport to compare::VisitTableDiff, which calls Begin with the tables'
 * own settings and then Lineweight and Style for each difference it finds. Every call writes at
 * once and returns whether the stream still works, so a failed output ends the comparison early.
 * Texts read from the tables reach the terminal only through TerminalText.
 */
#include "DiffText.h"

#include <array>
#include <cstdio>
#include <optional>

#include "ColorForm.h"
#include "DiffShared.h"
#include "StyleColumns.h"
#include "StyleFields.h"
#include "TerminalText.h"
#include "Utf8.h"

namespace cli::diff {

namespace {

constexpr std::string_view Arrow = " \xE2\x86\x92 "; // U+2192

std::string Quoted(std::u16string_view text) {
    return '"' + TerminalText(text) + '"';
}

// Integer fields leave the switch and are written after it: as a colour for colour fields, and as
// a plain number otherwise. A flag is true for any nonzero value, so 2 reads as true.
std::string ValueText(const CStyleField& field, const FieldValue& value) {
    switch (field.m_kind) {
    case FieldKind::Text:
        return Quoted(std::get<std::u16string>(value));
    case FieldKind::Real:
        return RealText(std::get<double>(value));
    case FieldKind::Flag:
        return std::get<std::int32_t>(value) != 0 ? "true" : "false";
    case FieldKind::Integer:
        break;
    }
    const std::int32_t number = std::get<std::int32_t>(value);
    return IsColorField(field) ? ColorText(number) : std::to_string(number);
}

// Cells are the list's own texts, already formatted, so only text fields get quotes around them.
std::string CellText(const CStyleField& field, std::u16string_view text) {
    return field.m_kind == FieldKind::Text ? Quoted(text) : TerminalText(text);
}

// Picks the singular only for exactly one: 1 gives "1 style", while 0 and 2 give "0 styles" and "2
// styles".
std::string Count(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

std::string_view KindName(const CPlotStyleTable& table) {
    return compare::IsColorDependent(table) ? "colour-dependent" : "named";
}

// Only 1 counts as inches; every other value, 0 included, is shown as millimetres.
std::string_view UnitsName(std::int32_t units) {
    return units == 1 ? "inches" : "millimetres";
}

// The removed value in red and the added one in green, as diff --color shows lines.
std::string Removed(const std::string& text, bool color) {
    return color ? "\x1b[31m" + text + "\x1b[0m" : text;
}
std::string Added(const std::string& text, bool color) {
    return color ? "\x1b[32m" + text + "\x1b[0m" : text;
}

// Writes one line for each list column the change touches. Then, unless the list shows all of the
// change, it adds a line with the field's key and its raw values, noting whether the list hides it
// wholly or in part.
void WriteFieldLines(const CFieldChange& change, std::ostream& out, std::string_view indent,
                     bool color) {
    const CStyleField& field = StyleFields[change.m_nField];
    for (const compare::CCellChange& cell : change.m_cells)
        out << indent << presentation::ToUtf8(StyleColumns[cell.m_nColumn].m_strTitle) << ": "
            << Removed(CellText(field, cell.m_strOld), color) << Arrow
            << Added(CellText(field, cell.m_strNew), color) << '\n';
    if (change.m_visibility == Visibility::Visible)
        return;
    out << indent << field.m_strKey << ": " << Removed(ValueText(field, change.m_old), color)
        << Arrow << Added(ValueText(field, change.m_new), color)
        << (change.m_visibility == Visibility::NotVisible ? " (not visible in the list)\n"
                                                          : " (not all visible in the list)\n");
}

// Writes each difference as a line (or a few) as the comparison finds it, and stops the
// comparison once standard output fails.
class TextReport : public compare::CDiffVisitor {
public:
    TextReport(const CPlotStyleTable& first, const CPlotStyleTable& second, std::ostream& out,
               std::string_view indent, bool color)
        : m_first(first), m_second(second), m_out(out), m_indent(indent),
          m_fieldIndent(std::string(indent) + "  "), m_bColor(color) {}

    // The tables' own settings.
    bool Begin(const compare::CDiffSummary& settings) override {
        // Where the kinds differ, the sentence about kinds takes the place of the
        // aci_table_available line, which is written only for tables of one kind.
        if (settings.m_bKindsDiffer)
            m_out << m_indent << "The first table is " << KindName(m_first) << ", the second "
                  << KindName(m_second) << "; styles are paired by name\n";
        else if (const auto& aci = settings.m_aciTableAvailable)
            m_out << m_indent << "aci_table_available: " << aci->m_old << Arrow << aci->m_new
                  << '\n';
        if (const auto& units = settings.m_lineweightDisplayUnits) {
            m_out << m_indent << "custom_lineweight_display_units: " << units->m_old << Arrow
                  << units->m_new;
            // Both values are shown as numbers, and the unit names are added only where they tell
            // the two apart. A change from 0 to 2 is millimetres on both sides, so the line says
            // the list shows no difference.
            if (UnitsName(units->m_old) != UnitsName(units->m_new))
                m_out << " (" << UnitsName(units->m_old) << Arrow << UnitsName(units->m_new) << ')';
            else
                m_out << " (not visible in the list)";
            m_out << '\n';
        }
        if (const auto& description = settings.m_description)
            m_out << m_indent << "description: " << Quoted(description->m_old) << Arrow
                  << Quoted(description->m_new) << '\n';
        if (const auto& scale = settings.m_scaleFactor)
            m_out << m_indent << "scale_factor: " << RealText(scale->m_old) << Arrow
                  << RealText(scale->m_new) << '\n';
        if (const auto& apply = settings.m_applyFactor)
            m_out << m_indent << "apply_factor: " << apply->m_old << Arrow << apply->m_new << '\n';
        // Returning false here, as from every callback, stops the comparison.
        return static_cast<bool>(m_out);
    }

    bool Lineweight(const compare::CLineweightChange& change) override {
        m_out << m_indent << "custom_lineweights, lineweight " << change.m_nLineweight << ": ";
        // A lineweight only in the second table has no old value and is shown as added; one only
        // in the first is shown as removed.
        if (!change.m_old)
            m_out << "added " << RealText(*change.m_new);
        else if (!change.m_new)
            m_out << "removed " << RealText(*change.m_old);
        else
            m_out << RealText(*change.m_old) << Arrow << RealText(*change.m_new);
        m_out << '\n';
        return static_cast<bool>(m_out);
    }

    bool Style(CStyleDiff&& style) override {
        m_out << m_indent << "Style " << Quoted(style.m_strName);
        if (const std::optional<std::size_t> number = ColorNumber(style, m_first, m_second))
            m_out << " (color " << *number << ')';
        // A style with no field changes ends its line here; otherwise a colon introduces its field
        // lines.
        m_out << ' ' << ChangeName(style.m_change) << (style.m_fields.empty() ? "\n" : ":\n");
        for (const CFieldChange& change : style.m_fields)
            WriteFieldLines(change, m_out, m_fieldIndent, m_bColor);
        return static_cast<bool>(m_out);
    }

private:
    // The report holds references to both tables and to the stream, so it must not outlive them;
    // WriteDetails keeps it local to one comparison.
    const CPlotStyleTable& m_first;
    const CPlotStyleTable& m_second;
    std::ostream& m_out;
    std::string_view m_indent;
    std::string m_fieldIndent;
    bool m_bColor;
};

} // namespace

// With 1 changed, 2 added, 0 removed, a changed lineweight table and differing kinds, this gives
// "1 style changed, 2 added, 0 removed; lineweight table changed; kinds differ".
std::string Summary(const compare::CDiffSummary& diff) {
    std::string text = Count(diff.m_nChanged, "style", "styles") + " changed, " +
                       std::to_string(diff.m_nAdded) + " added, " +
                       std::to_string(diff.m_nRemoved) + " removed; lineweight table " +
                       (diff.LineweightTableChanged() ? "changed" : "unchanged");
    if (diff.TableSettingsChanged())
        text += "; table settings changed";
    if (diff.m_bKindsDiffer)
        text += "; kinds differ";
    return text;
}

compare::CDiffSummary WriteDetails(const CPlotStyleTable& first, const CPlotStyleTable& second,
                                   std::ostream& out, std::string_view indent, bool color) {
    // The summary that VisitTableDiff returns is passed back, so the caller can still write the
    // summary line after the details.
    TextReport report(first, second, out, indent, color);
    return compare::VisitTableDiff(first, second, report);
}

void WriteFilesDiffer(const std::filesystem::path& first, const std::filesystem::path& second,
                      std::ostream& out) {
    out << "Files " << Shown(first) << " and " << Shown(second) << " differ\n";
}

} // namespace cli::diff
