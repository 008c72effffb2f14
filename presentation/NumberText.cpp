#include "NumberText.h"

#include <fmt/format.h>

#include <charconv>
#include <cstring>

namespace presentation {

namespace {

// Below this every double is written here rather than by fmt.
constexpr int kExactBelowPowerOfTwo = 40;

} // namespace

char* WriteFixedFour(double value, char* out) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    if (biased >= 1023 + kExactBelowPowerOfTwo) {
        // fmt rather than std::to_chars: WebAssembly's standard library has no to_chars with a
        // precision. Without the L flag fmt ignores the locale, and it rounds exactly.
        return fmt::format_to_n(out, kMaxNumberChars, "{:.4f}", value).out;
    }
    // Every lineweight a table holds in practice, at a fraction of fmt's cost, with the same
    // exact rounding: the value is m * 2^e for its 53-bit significand m, so ten thousand times
    // it is m * 625 * 2^(e + 4), which fits 64 bits before the shift. The bits shifted out
    // decide the rounding, a tie going to the even neighbour as printf does. Below 2^40 the
    // shift is at least 9.
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t significand = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    const int shift = 1075 - (biased == 0 ? 1 : biased) - 4;
    const std::uint64_t scaled = significand * 625;
    std::uint64_t units = 0; // ten-thousandths
    if (shift < 64) {
        units = scaled >> shift;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (units & 1) != 0))
            ++units;
    }
    if (bits >> 63 != 0)
        *out++ = '-';
    out = std::to_chars(out, out + 20, units / 10000).ptr; // 2^64 has 20 digits
    *out++ = '.';
    const auto decimals = static_cast<unsigned>(units % 10000);
    for (unsigned divisor = 1000; divisor > 0; divisor /= 10)
        *out++ = static_cast<char>('0' + decimals / divisor % 10);
    return out;
}

std::u16string DecimalText(std::int32_t value) {
    char16_t digits[kMaxDecimalChars];
    return std::u16string(digits, WriteDecimal(value, digits));
}

std::u16string FixedFourText(double value) {
    char digits[kMaxNumberChars];
    return std::u16string(digits, WriteFixedFour(value, digits));
}

} // namespace presentation
