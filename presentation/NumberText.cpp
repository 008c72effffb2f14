#include "NumberText.h"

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
    // The largest double has 309 integer digits.
    char digits[320];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
    return Widen(digits, result.ptr);
}

} // namespace presentation
