#include "NumberText.h"

#include <fmt/format.h>

#include <charconv>
#include <string_view>

namespace presentation {

namespace {

std::u16string Widen(const char* first, const char* last) {
    return std::u16string(first, last);
}

} // namespace

std::u16string DecimalText(std::int32_t value) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return Widen(digits, result.ptr);
}

std::u16string FixedFourText(double value) {
    // fmt rather than std::to_chars: WebAssembly's standard library has no to_chars with a
    // precision. Without the L flag fmt ignores the locale, and it rounds exactly.
    // The largest double has 309 integer digits.
    char digits[320];
    const auto result = fmt::format_to_n(digits, sizeof digits, "{:.4f}", value);
    return Widen(digits, result.out);
}

} // namespace presentation
