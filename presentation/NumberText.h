#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Numbers as the cell texts show them, with a full stop as decimal point whatever the locale.
namespace presentation {

// The longest text WriteDecimal produces: a minus sign and ten digits.
inline constexpr std::size_t kMaxDecimalChars = 11;

// "%ld": minus sign when negative, no leading zeros, no grouping. Writes at `out`, which has room
// for kMaxDecimalChars, and returns the end of the text. Inline, and for either character type,
// because most cells hold a short number, written where it is shown.
template <class Char> Char* WriteDecimal(std::int32_t value, Char* out) {
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *out++ = Char('-');
        magnitude = 0u - magnitude;
    }
    std::size_t count = 1;
    for (std::uint32_t rest = magnitude; rest >= 10; rest /= 10)
        ++count;
    for (std::size_t i = count; i-- > 0; magnitude /= 10)
        out[i] = static_cast<Char>('0' + magnitude % 10);
    return out + count;
}

// The longest text WriteFixedFour produces: "%.4f" of the largest double, with a minus sign, 309
// integer digits, the point and four decimals.
inline constexpr std::size_t kMaxNumberChars = 315;

// "%.4f": fixed point, four decimals rounded to nearest; "inf", "-inf", "nan" for non-finite.
// Writes at `out`, which has room for kMaxNumberChars, and returns the end of the text.
char* WriteFixedFour(double value, char* out);

std::u16string DecimalText(std::int32_t value);
std::u16string FixedFourText(double value);

} // namespace presentation
