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

namespace {

// The code of a character: a byte of ASCII text is one of its own, never a negative number.
char16_t Code(char16_t ch) {
    return ch;
}
char16_t Code(char ascii) {
    return static_cast<unsigned char>(ascii);
}

char16_t FoldAscii(char16_t ch) {
    return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + (u'a' - u'A')) : ch;
}

template <typename Char>
bool EqualsFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(Code(a[i])) != FoldAscii(Code(b[i])))
            return false;
    return true;
}

template <typename Char> bool IsDigit(Char ch) {
    return ch >= Char('0') && ch <= Char('9');
}

template <typename Char> std::size_t SkipWhiteSpace(std::basic_string_view<Char> text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    return i;
}

template <typename Char> std::int32_t ReadIntegerOf(std::basic_string_view<Char> text) {
    std::size_t i = SkipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-'))) {
        negative = text[i] == Char('-');
        ++i;
    }
    // Past 2^31 the value is clamped whatever follows, so the digits after that only count.
    constexpr std::uint64_t clamped = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        if (magnitude <= clamped)
            magnitude = magnitude * 10 + (Code(text[i]) - u'0');
    if (negative)
        return magnitude >= clamped ? std::numeric_limits<std::int32_t>::min()
                                    : -static_cast<std::int32_t>(magnitude);
    return magnitude >= clamped ? std::numeric_limits<std::int32_t>::max()
                                : static_cast<std::int32_t>(magnitude);
}

// A validated decimal number without its sign (digits, at most one full stop, an optional
// exponent) converted to a double.
double ConvertDecimal(std::string_view ascii) {
    double value = 0.0;
    // fast_float rounds exactly as std::from_chars does and ignores the C locale; unlike
    // std::from_chars it exists in every standard library we build with, WebAssembly's included.
    const auto [ptr, ec] = fast_float::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)ptr;
    if (ec != std::errc::result_out_of_range)
        return value;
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
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The accepted characters are all ASCII: ASCII text is converted where it stands, UTF-16 text
// after narrowing, on the stack unless the number is very long.
double ConvertDecimal(std::string_view text, std::size_t begin, std::size_t end) {
    return ConvertDecimal(text.substr(begin, end - begin));
}
double ConvertDecimal(std::u16string_view text, std::size_t begin, std::size_t end) {
    char small[64];
    std::string large;
    char* ascii = small;
    if (end - begin > sizeof small) {
        large.resize(end - begin);
        ascii = large.data();
    }
    for (std::size_t k = begin; k < end; ++k)
        ascii[k - begin] = static_cast<char>(text[k]);
    return ConvertDecimal(std::string_view(ascii, end - begin));
}

template <typename Char> double ReadRealOf(std::basic_string_view<Char> text) {
    std::size_t i = SkipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-'))) {
        negative = text[i] == Char('-');
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            ++digits;
        else if (text[i] == Char('.') && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return 0.0;
    std::size_t end = i;
    if (i < text.size() && (text[i] == Char('e') || text[i] == Char('E'))) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == Char('+') || text[j] == Char('-')))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            end = j;
        }
    }
    const double value = ConvertDecimal(text, mantissaStart, end);
    return negative ? -value : value;
}

} // namespace

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return EqualsFolded(a, b);
}
bool EqualsIgnoringAsciiCase(std::string_view ascii, std::string_view b) {
    return EqualsFolded(ascii, b);
}

std::int32_t ReadInteger(std::u16string_view text) {
    return ReadIntegerOf(text);
}
std::int32_t ReadIntegerAfterFastPath(std::string_view ascii) {
    return ReadIntegerOf(ascii);
}

double ReadReal(std::u16string_view text) {
    return ReadRealOf(text);
}
double ReadReal(std::string_view ascii) {
    return ReadRealOf(ascii);
}

} // namespace plotstyle
