#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The small text rules the plot style reader is built from: which characters count as white
// space, case-blind comparison of ASCII letters only, and reading numbers with a full stop as the
// decimal point whatever the locale.
//
// Each rule comes for UTF-16 text and for text that is known to be pure ASCII (every byte below
// 0x80), which every supported code page maps to the same characters; both give the same result
// for the same characters.
namespace plotstyle {

bool IsWhiteSpaceAboveLatin1(char16_t ch);

// Tab to carriage return, space, no-break space, and the Unicode spaces above U+00FF.
inline bool IsWhiteSpace(char16_t ch) {
    if (ch <= 0x20)
        return ch == 0x20 || (ch >= 0x09 && ch <= 0x0D);
    if (ch < 0xA0)
        return false;
    return ch == 0xA0 || IsWhiteSpaceAboveLatin1(ch);
}
inline bool IsWhiteSpace(char ascii) {
    return ascii == 0x20 || (ascii >= 0x09 && ascii <= 0x0D);
}

// Every line of a file passes through here, so it stays inline.
template <typename Char>
inline std::basic_string_view<Char> TrimWhiteSpace(std::basic_string_view<Char> text) {
    std::size_t end = text.size();
    while (end > 0 && IsWhiteSpace(text[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    return text.substr(begin, end - begin);
}
inline std::u16string_view TrimWhiteSpace(std::u16string_view text) {
    return TrimWhiteSpace<char16_t>(text);
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
bool EqualsIgnoringAsciiCase(std::string_view ascii, std::string_view b);

// Skips leading white space, reads an optional sign and decimal digits; no digits give 0; values
// beyond 32 bits give the nearest limit.
std::int32_t ReadInteger(std::u16string_view text);
std::int32_t ReadIntegerAfterFastPath(std::string_view ascii);

// Nearly every number of a file is ten digits or fewer, perhaps after a minus sign: those are read
// here, inline; anything else (white space, a plus sign, eleven digits or more) by the full rule.
inline std::int32_t ReadInteger(std::string_view ascii) {
    const std::size_t negative = !ascii.empty() && ascii[0] == '-' ? 1 : 0;
    std::size_t i = negative;
    std::int64_t magnitude = 0;
    const std::size_t last = ascii.size() < negative + 10 ? ascii.size() : negative + 10;
    for (; i < last && ascii[i] >= '0' && ascii[i] <= '9'; ++i)
        magnitude = magnitude * 10 + (ascii[i] - '0');
    if (i == negative || (i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9'))
        return ReadIntegerAfterFastPath(ascii);
    // Past 32 bits the value is clamped, as by the full rule.
    constexpr std::int64_t clamped = std::int64_t{1} << 31;
    if (negative != 0)
        return magnitude >= clamped ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
    return magnitude >= clamped ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

// Skips leading white space, reads the longest leading decimal number (sign, digits with at most
// one full stop, optional exponent); no number gives 0.0, a magnitude too large gives an infinity.
double ReadReal(std::u16string_view text);
double ReadReal(std::string_view ascii);

} // namespace plotstyle
