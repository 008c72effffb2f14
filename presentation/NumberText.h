#pragma once

#include <cstdint>
#include <string>

// Numbers as the cell texts show them, with a full stop as decimal point whatever the locale.
namespace presentation {

// "%ld": minus sign when negative, no leading zeros, no grouping.
std::u16string DecimalText(std::int32_t value);
// "%.4f": fixed point, four decimals rounded to nearest; "inf", "-inf", "nan" for non-finite.
std::u16string FixedFourText(double value);

} // namespace presentation
