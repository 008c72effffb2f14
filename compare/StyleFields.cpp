/*
 * Describes each of a plot style's sixteen stored fields as a table entry: its key, its kind, a
 * member pointer to the record field of that kind, the list columns that show it and the bits no
 * column shows. The anonymous helpers build entries and set only the pointer that matches the
 * kind, leaving the other two null. Value and Same switch on the kind, so they must stay in step
 * with the helpers that choose which pointer is set.
 */
#include "StyleFields.h"

#include <cmath>
#include <cstring>

namespace compare {

namespace {

// Marks a field that no list column shows; Shown() reads only the first entry, so the first slot
// must be the one filled.
constexpr std::array<int, 2> None = {-1, -1};

constexpr CStyleField Text(std::string_view key, CStyleText CColorStyle::*field,
                           std::array<int, 2> columns) {
    // Only the text pointer is set, and text fields never carry hidden bits.
    return {key, FieldKind::Text, field, nullptr, nullptr, columns, 0};
}

// With the default hidden bits of 0, a changed value is never reported as partly visible. In the
// table, ~3u marks every bit except the lowest two as hidden.
constexpr CStyleField Integer(std::string_view key, std::int32_t CColorStyle::*field,
                              std::array<int, 2> columns, std::uint32_t hiddenBits = 0) {
    return {key, FieldKind::Integer, nullptr, field, nullptr, columns, hiddenBits};
}

// Real entries always get None, so no list column shows a real field.
constexpr CStyleField Real(std::string_view key, double CColorStyle::*field) {
    return {key, FieldKind::Real, nullptr, nullptr, field, None, 0};
}

// A Flag reads through the same integer pointer as an Integer; only its kind tells them apart.
constexpr CStyleField Flag(std::string_view key, std::int32_t CColorStyle::*field,
                           std::array<int, 2> columns) {
    return {key, FieldKind::Flag, nullptr, field, nullptr, columns, 0};
}

} // namespace

// clang-format off
constinit const std::array<CStyleField, 16> StyleFields = {{
    Text("name",                   &CColorStyle::m_strName,            {0, -1}),
    Text("localized_name",         &CColorStyle::m_strLocalizedName,   None),
    Text("description",            &CColorStyle::m_strDescription,     {1, -1}),
    Integer("color",               &CColorStyle::m_nColor,             {2, -1}, 0xFF000000u),
    Integer("mode_color",          &CColorStyle::m_nModeColor,         None),
    Integer("color_policy",        &CColorStyle::m_nColorPolicy,       {3, 4}, ~3u),
    Integer("physical_pen_number", &CColorStyle::m_nPhysicalPenNumber, {5, -1}),
    Integer("virtual_pen_number",  &CColorStyle::m_nVirtualPenNumber,  {6, -1}),
    Integer("screen",              &CColorStyle::m_nScreen,            {7, -1}),
    Real("linepattern_size",       &CColorStyle::m_dLinepatternSize),
    Integer("linetype",            &CColorStyle::m_nLinetype,          {8, -1}),
    Flag("adaptive_linetype",      &CColorStyle::m_bAdaptiveLinetype,  {9, -1}),
    Integer("lineweight",          &CColorStyle::m_nLineweight,        {10, -1}),
    Integer("fill_style",          &CColorStyle::m_nFillStyle,         None),
    Integer("end_style",           &CColorStyle::m_nEndStyle,          {11, -1}),
    Integer("join_style",          &CColorStyle::m_nJoinStyle,         {12, -1}),
}};
// clang-format on

FieldValue CStyleField::Value(const CColorStyle& style) const {
    // Integer and Flag both read m_pInteger, so they leave the switch and share the return after
    // it.
    switch (m_kind) {
    case FieldKind::Text:
        return style.*m_pText;
    case FieldKind::Real:
        return style.*m_pReal;
    case FieldKind::Integer:
    case FieldKind::Flag:
        break;
    }
    return style.*m_pInteger;
}

// Compares the bytes, so 0.0 and -0.0 differ. The isnan test also makes any two NaNs equal, even
// when their bit patterns differ.
bool SameReal(double first, double second) {
    // memcmp, not std::bit_cast: the WebAssembly build's standard library has no bit_cast.
    return std::memcmp(&first, &second, sizeof first) == 0 ||
           (std::isnan(first) && std::isnan(second));
}

// Reads the same pointer as Value for each kind, so two records are the same exactly when Value
// would give equal results; the one exception is reals, which compare by bytes.
bool CStyleField::Same(const CColorStyle& first, const CColorStyle& second) const {
    switch (m_kind) {
    case FieldKind::Text:
        return first.*m_pText == second.*m_pText;
    case FieldKind::Real:
        return SameReal(first.*m_pReal, second.*m_pReal);
    case FieldKind::Integer:
    case FieldKind::Flag:
        break;
    }
    return first.*m_pInteger == second.*m_pInteger;
}

} // namespace compare
