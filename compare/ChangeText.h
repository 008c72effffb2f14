#pragma once

// The comparison as text for a person: what `dovadude-cli diff` prints and what the viewers'
// compare windows show and copy.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "ChangeGroups.h"
#include "PlotStyleTable.h"
#include "StyleFields.h"
#include "TableDiff.h"

namespace compare::text {

// "3 styles changed, 1 added, 0 removed; lineweight table unchanged"
std::string Summary(const CDiffSummary& diff);

// How the details of a comparison are written.
enum class DetailForm {
    Grouped, // equal changes together: the table's own, added and removed styles, then each group
    ByStyle, // style by style, in table order, as the comparison finds them
    Stat,    // one line per field: how many styles changed it
};

struct DetailOptions {
    DetailForm form = DetailForm::Grouped;
    bool visibleOnly = false; // leave out what the list does not show, and say how much that is
    bool color = false;       // removed values in red, added ones in green
};

struct Details {
    CDiffSummary summary;    // what was compared: all of it, unless writing failed
    bool summaryLine = true; // false where one line said everything (only unseen changes)
};

// Everything but the summary line, each line starting with `indent`.
Details WriteDetails(const CPlotStyleTable& first, const CPlotStyleTable& second, std::ostream& out,
                     std::string_view indent, const DetailOptions& options);

// The grouped differences with the summary line first, as a window shows them.
std::string GroupedText(const CPlotStyleTable& first, const CPlotStyleTable& second,
                        bool visibleOnly);

// "nan", "inf" or "-inf".
std::string_view NonFiniteText(double value);
// The shortest text that reads back as the same double.
std::string RealText(double value);

// "#RRGGBB" of the low 24 bits.
std::string ColorRgb(std::int32_t color);
// "3254779904 (#000000, top byte 194)": the stored 32 bits as an unsigned number, the red, green
// and blue, and the top byte, which the table keeps without giving it a meaning.
std::string ColorText(std::int32_t color);

// Whether the field holds a colour, written in the colour form.
inline bool IsColorField(const CStyleField& field) {
    return field.m_strKey == "color" || field.m_strKey == "mode_color";
}

std::string_view ChangeName(StyleChange change);

// The style's colour, for the table it comes from when that table is colour-dependent.
std::optional<std::size_t> ColorNumber(const CStyleRef& style, const CPlotStyleTable& first,
                                       const CPlotStyleTable& second);
inline std::optional<std::size_t> ColorNumber(const CStyleDiff& style, const CPlotStyleTable& first,
                                              const CPlotStyleTable& second) {
    return ColorNumber(CStyleRef{style.m_change, style.m_nFirst, style.m_nSecond}, first, second);
}

} // namespace compare::text
