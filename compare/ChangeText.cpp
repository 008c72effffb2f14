/*
 * Turns the comparison of two plot style tables into lines of text for a person. WriteDetails
 * takes one of two routes. By style, a TextReport visitor writes each difference as VisitTableDiff
 * finds it. Otherwise a CDiffGrouper gathers groups during the visit, passing each difference on
 * to a TableLines visitor unless visibleOnly is set. When the visit ends, a GroupedReport writes
 * the added, removed and grouped changes from the finished CCompactGroups. Each visitor returns
 * the stream's state, so a failed output stops the comparison.
 */
#include "ChangeText.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "StyleColumns.h"
#include "Utf8.h"

namespace compare::text {

namespace {

std::string TerminalText(std::u16string_view text) {
    return presentation::SafeUtf8(text);
}

// Goes between every old value and its new one; the bytes are the UTF-8 form of the arrow.
constexpr std::string_view Arrow = " \xE2\x86\x92 "; // U+2192

std::string Quoted(std::u16string_view text) {
    return '"' + TerminalText(text) + '"';
}

// Picks the form by the field's kind. Text is quoted, Real goes through RealText, and a Flag is
// "true" for any nonzero number, so 2 also gives "true". Integer breaks out of the switch so that
// it can share the colour check below.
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

// Cell texts come already formatted by the list, so only Text fields get quotes; an empty name
// still shows as "".
std::string CellText(const CStyleField& field, std::u16string_view text) {
    return field.m_kind == FieldKind::Text ? Quoted(text) : TerminalText(text);
}

// Count(1, "style", "styles") gives "1 style"; 0 and 2 take the plural: "0 styles", "2 styles".
std::string Count(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

std::string_view KindName(const CPlotStyleTable& table) {
    return IsColorDependent(table) ? "colour-dependent" : "named";
}

// Only 1 reads as inches, and every other stored value reads as millimetres. So two different
// stored values can give the same name, which is how WriteSettings tells whether the list shows a
// units change.
std::string_view UnitsName(std::int32_t units) {
    return units == 1 ? "inches" : "millimetres";
}

// The removed value in red and the added one in green, as diff --color shows lines.
std::string Removed(const std::string& text, bool color) {
    // ANSI SGR 31 sets red and 0 resets, so the colour stops before the arrow or the newline that
    // follows.
    return color ? "\x1b[31m" + text + "\x1b[0m" : text;
}
std::string Added(const std::string& text, bool color) {
    return color ? "\x1b[32m" + text + "\x1b[0m" : text;
}

// Writes one line per changed cell, under the column's title, then one line with the stored values
// under the field's key, unless the cells show the whole change.
void WriteFieldLines(const CFieldChange& change, std::ostream& out, std::string_view indent,
                     bool color) {
    const CStyleField& field = StyleFields[change.m_nField];
    for (const CCellChange& cell : change.m_cells)
        out << indent << presentation::ToUtf8(StyleColumns[cell.m_nColumn].m_strTitle) << ": "
            << Removed(CellText(field, cell.m_strOld), color) << Arrow
            << Added(CellText(field, cell.m_strNew), color) << '\n';
    // Visible means the cell lines above already carry all of the change, so the stored values
    // would only repeat it.
    if (change.m_visibility == Visibility::Visible)
        return;
    out << indent << field.m_strKey << ": " << Removed(ValueText(field, change.m_old), color)
        << Arrow << Added(ValueText(field, change.m_new), color)
        << (change.m_visibility == Visibility::NotVisible ? " (not visible in the list)\n"
                                                          : " (not all visible in the list)\n");
}

// The tables' own settings; with `visibleOnly`, only what the list shows of them.
void WriteSettings(const CDiffSummary& settings, const CPlotStyleTable& first,
                   const CPlotStyleTable& second, std::ostream& out, std::string_view indent,
                   bool visibleOnly) {
    // The else means that aci_table_available is never written when the kinds differ; the pairing
    // line takes its place.
    if (settings.m_bKindsDiffer)
        out << indent << "The first table is " << KindName(first) << ", the second "
            << KindName(second) << "; styles are paired by name\n";
    else if (const auto& aci = settings.m_aciTableAvailable; aci && !visibleOnly)
        out << indent << "aci_table_available: " << aci->m_old << Arrow << aci->m_new << '\n';
    if (const auto& units = settings.m_lineweightDisplayUnits) {
        // For example, old 1 and new 0 read "inches → millimetres" and show in the list. Old 0 and
        // new 2 both read as millimetres, so that change is written only without visibleOnly, and
        // is marked as not visible.
        const bool shown = UnitsName(units->m_old) != UnitsName(units->m_new);
        if (shown || !visibleOnly) {
            out << indent << "custom_lineweight_display_units: " << units->m_old << Arrow
                << units->m_new;
            if (shown)
                out << " (" << UnitsName(units->m_old) << Arrow << UnitsName(units->m_new) << ')';
            else
                out << " (not visible in the list)";
            out << '\n';
        }
    }
    // Under visibleOnly, the description, scale factor and apply factor are left out, while
    // HiddenChanges still counts them in the closing line.
    if (visibleOnly)
        return;
    if (const auto& description = settings.m_description)
        out << indent << "description: " << Quoted(description->m_old) << Arrow
            << Quoted(description->m_new) << '\n';
    if (const auto& scale = settings.m_scaleFactor)
        out << indent << "scale_factor: " << RealText(scale->m_old) << Arrow
            << RealText(scale->m_new) << '\n';
    if (const auto& apply = settings.m_applyFactor)
        out << indent << "apply_factor: " << apply->m_old << Arrow << apply->m_new << '\n';
}

void WriteLineweight(const CLineweightChange& change, std::ostream& out, std::string_view indent) {
    out << indent << "custom_lineweights, lineweight " << change.m_nLineweight << ": ";
    // An empty old value means the entry was added, and an empty new value means it was removed;
    // with both present, the line shows old → new.
    if (!change.m_old)
        out << "added " << RealText(*change.m_new);
    else if (!change.m_new)
        out << "removed " << RealText(*change.m_old);
    else
        out << RealText(*change.m_old) << Arrow << RealText(*change.m_new);
    out << '\n';
}

// The table's own changes, written as the comparison finds them; the custom lineweights one by
// one, or (for --stat) not at all.
class TableLines : public CDiffVisitor {
public:
    // Shared base of the by-style route and of the grouped and stat routes without visibleOnly;
    // the tables, the stream and the text viewed by `indent` must outlive it.
    TableLines(const CPlotStyleTable& first, const CPlotStyleTable& second, std::ostream& out,
               std::string_view indent, bool lineweights)
        : m_first(first), m_second(second), m_out(out), m_indent(indent),
          m_bLineweights(lineweights) {}

    bool Begin(const CDiffSummary& settings) override {
        // Passes visibleOnly as false. The grouper is handed this visitor only when visibleOnly is
        // off, and TextReport writes everything.
        WriteSettings(settings, m_first, m_second, m_out, m_indent, false);
        return static_cast<bool>(m_out);
    }
    bool Lineweight(const CLineweightChange& change) override {
        // Stat turns this off: the lineweights are still visited, but GroupedReport writes one
        // count line for them instead.
        if (m_bLineweights)
            WriteLineweight(change, m_out, m_indent);
        return static_cast<bool>(m_out);
    }

protected:
    const CPlotStyleTable& m_first;
    const CPlotStyleTable& m_second;
    std::ostream& m_out;
    std::string_view m_indent;
    bool m_bLineweights;
};

// Writes each difference as a line (or a few) as the comparison finds it, and stops the
// comparison once standard output fails.
class TextReport : public TableLines {
public:
    TextReport(const CPlotStyleTable& first, const CPlotStyleTable& second, std::ostream& out,
               std::string_view indent, bool color)
        : TableLines(first, second, out, indent, true), m_fieldIndent(std::string(indent) + "  "),
          m_bColor(color) {}

    bool Style(CStyleDiff&& style) override {
        m_out << m_indent << "Style " << Quoted(style.m_strName);
        if (const std::optional<std::size_t> number = ColorNumber(style, m_first, m_second))
            m_out << " (color " << *number << ')';
        // The colon comes only when field lines follow, so an added or removed style that has no
        // fields ends its line with the change's name.
        m_out << ' ' << ChangeName(style.m_change) << (style.m_fields.empty() ? "\n" : ":\n");
        for (const CFieldChange& change : style.m_fields)
            WriteFieldLines(change, m_out, m_fieldIndent, m_bColor);
        return static_cast<bool>(m_out);
    }

private:
    std::string m_fieldIndent;
    bool m_bColor;
};

// The same label that TextReport::Style writes, built from a position reference instead of a whole
// style difference.
std::string StyleLabel(const CStyleRef& style, const CPlotStyleTable& first,
                       const CPlotStyleTable& second) {
    std::string text = "Style " + Quoted(StyleRefName(style, first, second));
    if (const std::optional<std::size_t> number = ColorNumber(style, first, second))
        text += " (color " + std::to_string(*number) + ')';
    return text;
}

// The groups of one comparison written as lines, the styles of each by name in table order.
class GroupedReport {
public:
    // Holds only references; in WriteDetails the groups, tables, stream and options are all locals
    // that outlive it.
    GroupedReport(const CCompactGroups& diff, const CPlotStyleTable& first,
                  const CPlotStyleTable& second, std::ostream& out, std::string_view indent,
                  const DetailOptions& options)
        : m_diff(diff), m_first(first), m_second(second), m_out(out), m_indent(indent),
          m_options(options) {}

    // Returns whether the summary line should follow.
    bool Write() {
        const bool visibleOnly = m_options.visibleOnly;
        const std::size_t hidden = m_diff.HiddenChanges();
        // When the list shows nothing, one of two things happens. If the tables are the same, the
        // caller's summary line says it all. Otherwise one line such as "No difference that the
        // list shows; 1 change not visible in the list" stands in for the summary, which is why
        // this path returns false.
        if (visibleOnly && !m_diff.ShownChanges()) {
            if (m_diff.Same())
                return true;
            m_out << m_indent << "No difference that the list shows; "
                  << Count(hidden, "change", "changes") << " not visible in the list\n";
            return false;
        }
        // Without --visible, TableLines wrote the table's own changes as they came.
        if (visibleOnly)
            WriteSettings(m_diff, m_first, m_second, m_out, m_indent, true);
        const bool stat = m_options.form == DetailForm::Stat;
        // In the stat form the lineweights were not written one by one, so one count line stands
        // for them. Under visibleOnly they are left to the hidden count at the end.
        if (stat && !visibleOnly && m_diff.m_nLineweights != 0)
            m_out << m_indent
                  << "custom_lineweights: " << Count(m_diff.m_nLineweights, "entry", "entries")
                  << " changed\n";
        WriteStyles(m_diff.m_added, "added", stat);
        WriteStyles(m_diff.m_removed, "removed", stat);
        if (stat)
            WriteFieldCounts();
        else
            for (std::size_t n = 0; n < m_diff.GroupCount(); ++n)
                if (const CChangeGroup group = m_diff.Group(n, false);
                    group.m_bShown || !visibleOnly)
                    WriteGroup(m_diff.Group(n));
        if (visibleOnly && hidden != 0)
            m_out << m_indent << "and " << Count(hidden, "change", "changes")
                  << " not visible in the list\n";
        return true;
    }

private:
    // Writes the quoted names joined by ", ", with no separator before the first or after the
    // last.
    void WriteNames(const std::vector<std::size_t>& styles) {
        bool firstName = true;
        for (const std::size_t at : styles) {
            m_out << (firstName ? "" : ", ")
                  << Quoted(StyleRefName(m_diff.m_styles[at], m_first, m_second));
            firstName = false;
        }
    }

    void WriteStyles(const std::vector<std::size_t>& styles, std::string_view change, bool stat) {
        if (styles.empty())
            return;
        m_out << m_indent;
        // A single style, outside stat, gets its full label with its colour number. Several styles
        // get a count, followed by their names unless stat; for example, two added styles give `2
        // styles added: "A", "B"`.
        if (styles.size() == 1 && !stat) {
            m_out << StyleLabel(m_diff.m_styles[styles[0]], m_first, m_second) << ' ' << change
                  << '\n';
            return;
        }
        m_out << Count(styles.size(), "style", "styles") << ' ' << change;
        if (!stat) {
            m_out << ": ";
            WriteNames(styles);
        }
        m_out << '\n';
    }

    // Shown groups carry no mark. A hidden group is marked as wholly or partly outside the list,
    // by its visibility.
    static std::string_view Mark(const CChangeGroup& group) {
        if (group.m_bShown)
            return "";
        return group.m_visibility == Visibility::NotVisible ? " (not in the list)"
                                                            : " (not all in the list)";
    }

    static std::string FieldName(const CChangeGroup& group) {
        return group.m_bShown ? presentation::ToUtf8(StyleColumns[group.m_nColumn].m_strTitle)
                              : std::string(StyleFields[group.m_nField].m_strKey);
    }

    void WriteGroup(const CChangeGroup& group) {
        const CStyleField& field = StyleFields[group.m_nField];
        const bool color = m_options.color;
        m_out << m_indent;
        // With one style, its label leads the line. With more, the count and the names follow the
        // values instead.
        if (group.m_styles.size() == 1)
            m_out << StyleLabel(m_diff.m_styles[group.m_styles[0]], m_first, m_second) << ": ";
        m_out << FieldName(group) << ": ";
        // Shown groups write the cell texts as the list shows them; hidden groups write the stored
        // values as ValueText formats them.
        if (group.m_bShown)
            m_out << Removed(CellText(field, group.m_strOld), color) << Arrow
                  << Added(CellText(field, group.m_strNew), color);
        else
            m_out << Removed(ValueText(field, group.m_old), color) << Arrow
                  << Added(ValueText(field, group.m_new), color);
        if (group.m_styles.size() == 1) {
            m_out << Mark(group) << '\n';
            return;
        }
        m_out << " in " << group.m_styles.size() << " styles" << Mark(group) << ": ";
        WriteNames(group.m_styles);
        m_out << '\n';
    }

    // A style changes a column or a field in one way only, so the groups of one add up to the
    // styles that changed it.
    void WriteFieldCounts() {
        const std::size_t count = m_diff.GroupCount();
        // Groups come ordered by column, then by field, so each run of consecutive groups on one
        // column (shown) or one field (hidden) has its sizes summed. Groups of 3 and 2 styles on
        // one column write that column with "5 styles". The inner loop always takes group i
        // itself, so i always moves forward.
        for (std::size_t i = 0; i < count;) {
            const CChangeGroup first = m_diff.Group(i, false);
            std::size_t styles = 0, j = i;
            for (; j < count; ++j) {
                const CChangeGroup group = m_diff.Group(j, false);
                if (group.m_bShown != first.m_bShown || group.m_nColumn != first.m_nColumn ||
                    (!group.m_bShown && group.m_nField != first.m_nField))
                    break;
                styles += m_diff.StyleCount(j);
            }
            // Under visibleOnly, the runs of hidden groups are summed but not written.
            if (first.m_bShown || !m_options.visibleOnly)
                m_out << m_indent << FieldName(first) << ": " << Count(styles, "style", "styles")
                      << Mark(first) << '\n';
            i = j;
        }
    }

    const CCompactGroups& m_diff;
    const CPlotStyleTable& m_first;
    const CPlotStyleTable& m_second;
    std::ostream& m_out;
    std::string_view m_indent;
    const DetailOptions& m_options;
};

} // namespace

std::string Summary(const CDiffSummary& diff) {
    // Only the changed count goes through Count; added and removed are bare numbers. The three
    // clauses after it are added only when true.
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

Details WriteDetails(const CPlotStyleTable& first, const CPlotStyleTable& second, std::ostream& out,
                     std::string_view indent, const DetailOptions& options) {
    // By style, the visit writes everything as it goes, and the summary line always follows.
    if (options.form == DetailForm::ByStyle) {
        TextReport report(first, second, out, indent, options.color);
        return {VisitTableDiff(first, second, report), true};
    }
    // With --visible, what to write is known only at the end: one line may say it all.
    TableLines tableLines(first, second, out, indent, options.form == DetailForm::Grouped);
    // Kept lineweights are turned off because GroupedReport reads only the count m_nLineweights,
    // never the entries.
    CDiffGrouper grouper(first, second, options.visibleOnly ? nullptr : &tableLines, false);
    // The whole visit must end before Finish, which takes the summary that VisitTableDiff returns.
    const CCompactGroups diff = grouper.Finish(VisitTableDiff(first, second, grouper));
    GroupedReport report(diff, first, second, out, indent, options);
    const bool summaryLine = report.Write();
    // Copying into Details keeps only the CDiffSummary part of the groups.
    return {diff, summaryLine};
}

std::string GroupedText(const CPlotStyleTable& first, const CPlotStyleTable& second,
                        bool visibleOnly) {
    // Uses the grouped form with no colour codes. The summary line is put first, unless the
    // one-line notice of unseen changes takes its place.
    std::ostringstream details;
    const Details written =
        WriteDetails(first, second, details, "", {DetailForm::Grouped, visibleOnly, false});
    std::string text;
    if (written.summaryLine)
        text = Summary(written.summary) + '\n';
    text += details.str();
    return text;
}

std::string_view NonFiniteText(double value) {
    // NaN is checked first; any other value is named by its sign.
    return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
}

std::string RealText(double value) {
    // Finite values use nlohmann::json's number dump. Non-finite ones go to NonFiniteText, because
    // JSON has no form for them and the library would write null.
    return std::isfinite(value) ? nlohmann::json(value).dump() : std::string(NonFiniteText(value));
}

std::string ColorRgb(std::int32_t color) {
    char text[8];
    // The cast to 32 bits unsigned keeps negative numbers defined. Eight characters hold '#', six
    // hex digits and the terminator. For example, 0xC2FF8000 gives "#FF8000".
    std::snprintf(text, sizeof text, "#%06X",
                  static_cast<unsigned>(static_cast<std::uint32_t>(color) & 0xFFFFFFu));
    return text;
}

std::string ColorText(std::int32_t color) {
    const auto bits = static_cast<std::uint32_t>(color);
    // The same 32 bits are shown three ways. For 0xC2000000 the text is "3254779904 (#000000, top
    // byte 194)", since 0xC2 is 194.
    return std::to_string(bits) + " (" + ColorRgb(color) + ", top byte " +
           std::to_string(bits >> 24) + ')';
}

std::string_view ChangeName(StyleChange change) {
    static constexpr std::array<std::string_view, 3> Names = {"changed", "removed", "added"};
    // Indexed by the enum's value, so value 0 must be Changed, 1 Removed and 2 Added.
    return Names[static_cast<std::size_t>(change)];
}

std::optional<std::size_t> ColorNumber(const CStyleRef& style, const CPlotStyleTable& first,
                                       const CPlotStyleTable& second) {
    // A colour-dependent table numbers its styles by position, from one, so position 6 is colour
    // 7. The first table is preferred unless the style was added. A removed style from a named
    // first table gets no number, even when the second table is colour-dependent.
    if (style.m_change != StyleChange::Added && IsColorDependent(first))
        return style.m_nFirst + 1;
    if (style.m_change != StyleChange::Removed && IsColorDependent(second))
        return style.m_nSecond + 1;
    return std::nullopt;
}

} // namespace compare::text
