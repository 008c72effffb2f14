#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "PlotStyleTable.h"

// The sixteen fields of a plot style, in record order, under the keys of the file's text (which
// `dovadude-cli json` uses too), with the list columns that show each of them.
namespace compare {

enum class FieldKind {
    Text,    // UTF-16 text
    Integer, // 32-bit signed
    Real,    // double
    Flag,    // 32-bit, 0 or 1
};

// A field's stored value: the text, the integer (Integer and Flag) or the real.
using FieldValue = std::variant<std::u16string, std::int32_t, double>;

struct CStyleField {
    std::string_view m_strKey;
    FieldKind m_kind;
    CStyleText CColorStyle::*m_pText;
    std::int32_t CColorStyle::*m_pInteger; // Integer and Flag
    double CColorStyle::*m_pReal;
    // The list columns (indexes into StyleColumns) that show this field; empty for hidden fields.
    std::array<int, 2> m_columns; // -1: none
    // Bits of an Integer that no column shows (the colour's top byte, the other policy bits).
    std::uint32_t m_nHiddenBits;

    FieldValue Value(const CColorStyle& style) const;
    // Whether the two records store the same value. Reals compare by their bits, so a NaN
    // equals itself and -0 differs from 0.
    bool Same(const CColorStyle& first, const CColorStyle& second) const;
    bool Shown() const { return m_columns[0] >= 0; }
};

extern const std::array<CStyleField, 16> StyleFields;

// Whether two reals are the same stored value, in the sense of CStyleField::Same.
bool SameReal(double first, double second);

} // namespace compare
