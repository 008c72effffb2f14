#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

// Numbers as the cell texts show them, with a full stop as decimal point whatever the locale.
namespace presentation {

// The longest text the writers below produce: "%.4f" of the largest double, with a minus sign,
// 309 integer digits, the point and four decimals.
inline constexpr std::size_t kMaxNumberChars = 315;

// "%ld": minus sign when negative, no leading zeros, no grouping. Writes at `out`, which has room
// for kMaxNumberChars, and returns the end of the text. Inline: most cells hold a short number.
inline char* WriteDecimal(std::int32_t value, char* out) {
    return std::to_chars(out, out + kMaxNumberChars, value).ptr;
}
// "%.4f": fixed point, four decimals rounded to nearest; "inf", "-inf", "nan" for non-finite.
// Writes as WriteDecimal does.
char* WriteFixedFour(double value, char* out);

std::u16string DecimalText(std::int32_t value);
std::u16string FixedFourText(double value);

} // namespace presentation
