#include "TextRules.h"

#include <fast_float/fast_float.h>

#include <cmath>
#include <limits>
#include <string>

namespace plotstyle {

bool IsWhiteSpaceAboveLatin1(char16_t ch) {
    // Unicode's space separators and line/paragraph separators above U+00FF.
    return ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 ||
           ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

static char16_t FoldAscii(char16_t ch) {
    return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + (u'a' - u'A')) : ch;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

static bool IsDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}

static std::size_t SkipWhiteSpace(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    return i;
}

std::int32_t ReadInteger(std::u16string_view text) {
    std::size_t i = SkipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate as a negative magnitude so that INT32_MIN needs no special case.
    constexpr std::int64_t limit =
        -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) - 1;
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (value > limit) {
            value = value * 10 - (text[i] - u'0');
            if (value < limit)
                value = limit - 1; // saturated; stays below the limit from now on
        }
    }
    if (negative)
        return value < limit ? std::numeric_limits<std::int32_t>::min()
                             : static_cast<std::int32_t>(value);
    if (value < -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(-value);
}

double ReadReal(std::u16string_view text) {
    std::size_t i = SkipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            ++digits;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return 0.0;
    std::size_t end = i;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            end = j;
        }
    }
    // The accepted characters are all ASCII. fast_float rounds exactly as std::from_chars does and
    // ignores the C locale; unlike std::from_chars it exists in every standard library we build
    // with, WebAssembly's included.
    std::string ascii;
    ascii.reserve(end - mantissaStart);
    for (std::size_t k = mantissaStart; k < end; ++k)
        ascii.push_back(static_cast<char>(text[k]));
    double value = 0.0;
    const auto [ptr, ec] = fast_float::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Newer fast_float releases, like std::from_chars, report the range instead of giving the
        // infinity or zero; tell overflow from underflow by the decimal exponent of the first
        // significant digit.
        std::int64_t exponent = 0;
        std::size_t k = 0;
        std::int64_t intDigits = 0;
        bool seenPoint = false, seenSignificant = false;
        std::int64_t leadingFractionZeros = 0;
        for (; k < ascii.size() && ascii[k] != 'e' && ascii[k] != 'E'; ++k) {
            if (ascii[k] == '.') {
                seenPoint = true;
            } else if (!seenSignificant && ascii[k] == '0') {
                if (seenPoint)
                    ++leadingFractionZeros;
            } else {
                seenSignificant = true;
                if (!seenPoint)
                    ++intDigits;
            }
        }
        if (k < ascii.size()) {
            ++k;
            bool negExp = false;
            if (k < ascii.size() && (ascii[k] == '+' || ascii[k] == '-'))
                negExp = ascii[k++] == '-';
            for (; k < ascii.size(); ++k) {
                if (exponent < 1'000'000'000)
                    exponent = exponent * 10 + (ascii[k] - '0');
            }
            if (negExp)
                exponent = -exponent;
        }
        const std::int64_t magnitude =
            intDigits > 0 ? intDigits + exponent : exponent - leadingFractionZeros;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

} // namespace plotstyle
