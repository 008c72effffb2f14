#pragma once

#include <cstdint>
#include <string_view>

// The small text rules the plot style reader is built from: which characters count as white
// space, case-blind comparison of ASCII letters only, and reading numbers with a full stop as the
// decimal point whatever the locale.
namespace plotstyle {

// Tab to carriage return, space, no-break space, and the Unicode spaces above U+00FF.
bool IsWhiteSpace(char16_t ch);
std::u16string_view TrimWhiteSpace(std::u16string_view text);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

// Skips leading white space, reads an optional sign and decimal digits; no digits give 0; values
// beyond 32 bits give the nearest limit.
std::int32_t ReadInteger(std::u16string_view text);

// Skips leading white space, reads the longest leading decimal number (sign, digits with at most
// one full stop, optional exponent); no number gives 0.0, a magnitude too large gives an infinity.
double ReadReal(std::u16string_view text);

} // namespace plotstyle
