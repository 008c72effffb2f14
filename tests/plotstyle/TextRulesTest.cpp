#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AnsiDecoder.h"
#include "SeparatorTokenizer.h"
#include "TextRules.h"

using namespace plotstyle;

struct IntegerCase {
    std::u16string_view text;
    std::int32_t expected;
};

TEST(ReadInteger, FollowsTheDigitsAndClampsAtThirtyTwoBits) {
    const IntegerCase cases[] = {
        {u"12", 12},
        {u"  \t12", 12},
        {u"+7", 7},
        {u"-1", -1},
        {u"12abc", 12},
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u"+-3", 0},
        {u"0x1F", 0},
        {u"2147483647", 2147483647},
        {u"2147483648", 2147483647},
        {u"4294967295", 2147483647},
        {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {u"-2147483649", std::numeric_limits<std::int32_t>::min()},
        {u"99999999999999999999999999", 2147483647},
        {u"-99999999999999999999999999", std::numeric_limits<std::int32_t>::min()},
        {u"\u00A012", 12},
        {u"1 2", 1},
        {u"\uFF11", 0}, // full-width digits are no digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ReadInteger(c.text), c.expected);
    }
}

// Numbers of a line that is pure ASCII take a shorter path; it must agree with the full rule,
// above all where its ten-digit limit ends.
TEST(ReadInteger, AsciiTextReadsAsTheSameCharactersInUtf16) {
    const std::string_view texts[] = {
        "0",          "-0",         "7",           "-7",          "123456789",
        "-123456789", "999999999",  "-999999999",  "1000000000",  "-1000000000",
        "2147483647", "2147483648", "-2147483648", "-2147483649", "0000000000012",
        "-000000000", "12abc",      "123456789x",  "1234567890x", "--1",
        "-",          "",           " 5",          "+5",          "\t-5",
        "5 ",         "9999999999", "-9999999999", "99999999999", "9999999999999999999999",
        "-x1",
    };
    for (const std::string_view text : texts) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(ReadInteger(text), ReadInteger(std::u16string(text.begin(), text.end())));
    }
}

struct RealCase {
    std::u16string_view text;
    double expected;
};

TEST(ReadReal, ReadsTheLongestDecimalNumberWithAFullStop) {
    const double inf = std::numeric_limits<double>::infinity();
    const RealCase cases[] = {
        {u"0.5", 0.5},      {u"1,5", 1.0},
        {u" 0.25", 0.25},   {u"+2.5", 2.5},
        {u"-0.35", -0.35},  {u".5", 0.5},
        {u"5.", 5.0},       {u"1.2.3", 1.2},
        {u"1e3", 1000.0},   {u"1E-2", 0.01},
        {u"1e", 1.0},       {u"1e+", 1.0},
        {u"2.5e+1x", 25.0}, {u".", 0.0},
        {u"abc", 0.0},      {u"", 0.0},
        {u"inf", 0.0},      {u"nan", 0.0},
        {u"0x1p3", 0.0},    {u"1e400", inf},
        {u"-1e400", -inf},  {u"1e99999999999999999999", inf},
        {u"1e-400", 0.0},   {u"0.000000000000000000000000000000001e-300", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ReadReal(c.text), c.expected);
    }
}

TEST(TrimWhiteSpace, TakesTheSpacesOfBothEnds) {
    EXPECT_EQ(TrimWhiteSpace(u" \t\v\f\u00A0abc \u3000\u2009"), u"abc");
    EXPECT_EQ(TrimWhiteSpace(u"a b"), u"a b");
    EXPECT_EQ(TrimWhiteSpace(u" \t "), u"");
    // U+0085 and U+200B are not spaces here.
    EXPECT_EQ(TrimWhiteSpace(u"\u0085x\u200B"), u"\u0085x\u200B");
}

TEST(EqualsIgnoringAsciiCase, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsIgnoringAsciiCase(u"TrUe", u"true"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(u"\u00C9", u"\u00E9"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(u"true ", u"true"));
    // The Turkish dotted capital I must not fold to i.
    EXPECT_FALSE(EqualsIgnoringAsciiCase(u"\u0130", u"i"));
}

TEST(SeparatorTokenizer, SplitsAtRunsOfSeparatorsAndNeverGivesAnEmptyToken) {
    // In 1250, 0x8D and 0x8A decode to U+0164 and U+0160, whose low bytes are no separators
    // either; only the bytes CR and LF split.
    CSeparatorTokenizer tokenizer("\r\n\r\na\rb\n\nc d\r\n\x8D\x8A\xE8", u"\r\n",
                                  CAnsiDecoder(1250));
    std::u16string token;
    std::vector<std::u16string> tokens;
    while (tokenizer.NextToken(token))
        tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"a", u"b", u"c d", u"\u0164\u0160\u010D"}));
    EXPECT_TRUE(token.empty());
    EXPECT_FALSE(tokenizer.NextToken(token));
}

// Not on Windows, where decoding the whole text at once lets a broken double-byte sequence take
// the line break after it.
#ifndef _WIN32
TEST(SeparatorTokenizer, DecodingLineByLineEqualsDecodingTheWholeText) {
    const std::string text = "\x93\xFA\x96\x7B\r\nabc\x93\n\x82\xA0\x82\r\x81\x40 z\x82";
    for (unsigned codePage : {932u, 936u, 949u, 950u, 1252u, 1255u, 1258u, 874u}) {
        SCOPED_TRACE(codePage);
        std::u16string joined;
        CSeparatorTokenizer tokenizer(text.c_str(), u"\r\n", CAnsiDecoder(codePage));
        std::u16string token;
        while (tokenizer.NextToken(token))
            joined += token + u'|';
        // The whole text decoded at once, then split at CR and LF.
        const std::u16string expected = DecodeAnsi(text, codePage);
        std::u16string split;
        std::u16string current;
        for (char16_t ch : expected) {
            if (ch == u'\r' || ch == u'\n') {
                if (!current.empty())
                    split += current + u'|';
                current.clear();
            } else {
                current += ch;
            }
        }
        if (!current.empty())
            split += current + u'|';
        EXPECT_EQ(joined, split);
    }
}
#endif

// Above U+00FF exactly these are spaces; every code unit around them is not.
TEST(TrimWhiteSpace, ExactlyTheListedSpacesAboveLatin1) {
    std::vector<char16_t> listed = {0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (char16_t ch = 0x2000; ch <= 0x200A; ++ch)
        listed.push_back(ch);
    for (unsigned code = 0x100; code <= 0xFFFF; ++code) {
        const auto ch = static_cast<char16_t>(code);
        const bool space = std::find(listed.begin(), listed.end(), ch) != listed.end();
        const std::u16string text = {ch, u'x', ch};
        ASSERT_EQ(TrimWhiteSpace(text), space ? u"x" : std::u16string_view(text))
            << std::hex << "U+" << code;
    }
}
