/*
 * Checks that cli::TerminalText turns UTF-8 bytes or UTF-16 text into UTF-8 that is safe to print,
 * and that cli::WrapHelp wraps help text to a terminal width. Printable text comes through
 * unchanged; controls, characters that turn a line's direction, and malformed input are each shown
 * as U+FFFD. The byte cases each test one kind of input. The exhaustive loop runs both entry
 * points over every scalar value and checks them against one list of replaced ranges. The wrap
 * cases compare whole outputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "TerminalText.h"
#include "Utf8.h"

namespace {

// The name becomes the test's suffix, bytes is what is passed in, and shown is the UTF-8 expected
// back.
struct BytesCase {
    const char* name;
    std::string bytes;
    std::string shown;
};

class TerminalBytes : public ::testing::TestWithParam<BytesCase> {};

// The explicit std::string_view selects the byte overload. As the Truncated, Overlong and
// Surrogate cases expect, each byte of an invalid sequence gets its own U+FFFD rather than one for
// the whole sequence.
TEST_P(TerminalBytes, KeepsTextAndReplacesWhatCouldDriveTheTerminal) {
    EXPECT_EQ(cli::TerminalText(std::string_view(GetParam().bytes)), GetParam().shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, TerminalBytes, ::testing::Values(
    BytesCase{"Plain",           "plain.ctb",                  "plain.ctb"},
    BytesCase{"Multilingual",    "Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
    BytesCase{"Escape",          "a\x1b]0;x\x07" "b",          "a\uFFFD]0;x\uFFFDb"},
    BytesCase{"NewlineAndCr",    "a\nb\rc\td",                 "a\uFFFDb\uFFFDc\uFFFDd"},
    BytesCase{"Nul",             std::string("a\0b", 3),       "a\uFFFDb"},
    BytesCase{"Del",             "a\x7f" "b",                  "a\uFFFDb"},
    BytesCase{"C1Csi",           "a\xC2\x9B" "31m",            "a\uFFFD31m"},
    BytesCase{"C1Ends",          "\xC2\x80\xC2\x9F\xC2\xA0",   "\uFFFD\uFFFD\xC2\xA0"},
    BytesCase{"Latin1Byte",      "Caf\xE9.ctb",                "Caf\uFFFD.ctb"},
    BytesCase{"RawC1Byte",       "a\x9b" "31m",                "a\uFFFD31m"},
    BytesCase{"Truncated",       "a\xE6\x97",                  "a\uFFFD\uFFFD"},
    BytesCase{"Overlong",        "\xC0\xAF\xE0\x80\xAF",       "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    BytesCase{"OverlongEscape",  "\xC0\x9B",                   "\uFFFD\uFFFD"},
    BytesCase{"Surrogate",       "\xED\xA0\x80",               "\uFFFD\uFFFD\uFFFD"},
    BytesCase{"AboveUnicode",    "\xF4\x90\x80\x80",           "\uFFFD\uFFFD\uFFFD\uFFFD"},
    BytesCase{"HighestScalar",   "\xF4\x8F\xBF\xBF",           "\xF4\x8F\xBF\xBF"},
    BytesCase{"RightToLeft",     "evil\u202Egnp.ctb",          "evil\uFFFDgnp.ctb"},
    BytesCase{"Isolates",        "a\u2067b\u2069c",            "a\uFFFDb\uFFFDc"},
    BytesCase{"Marks",           "\u200E\u200F\u061C",         "\uFFFD\uFFFD\uFFFD"},
    BytesCase{"JoinersStay",     "\u200C\u200D",               "\u200C\u200D"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(TerminalText, FileTextsFollowTheSameRule) {
    // The UTF-16 entry point must pass BMP text and a surrogate pair through as the same UTF-8.
    EXPECT_EQ(cli::TerminalText(std::u16string_view(u"Caf\u00e9 \u65e5 \U0001F600")),
              "Caf\u00e9 \u65e5 \U0001F600");
    // The code units up to 0x9F fall in the replaced DEL and C1 range, while 0xA0 lies just past
    // it and stays.
    EXPECT_EQ(cli::TerminalText(std::u16string_view(u"a\x1b[31m\x7f\x85\x9f\xa0z")),
              "a\uFFFD[31m\uFFFD\uFFFD\uFFFD\u00a0z");
    // An unpaired high surrogate followed by an ordinary unit, and a lone low surrogate at the
    // end, each become one U+FFFD.
    EXPECT_EQ(cli::TerminalText(std::u16string_view(u"x\xD800y\xDC00")), "x\uFFFDy\uFFFD");
}

// Every code point, through both entry points: exactly the controls and the characters that turn a
// line's direction are replaced, and nothing beside them.
TEST(TerminalText, ReplacesExactlyTheControlsAndDirectionCharacters) {
    // C0 with U+001F and the rest that no other case names, DEL and C1, the Arabic letter mark,
    // the left-to-right and right-to-left marks, the embeddings and overrides, the isolates.
    constexpr std::pair<char32_t, char32_t> Replaced[] = {
        {0x00, 0x1F},     {0x7F, 0x9F},     {0x061C, 0x061C},
        {0x200E, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069},
    };
    // The ranges are inclusive at both ends, so a single-character entry such as {0x061C, 0x061C}
    // matches exactly one code point.
    const auto replaced = [&](char32_t cp) {
        return std::any_of(std::begin(Replaced), std::end(Replaced), [cp](const auto& range) {
            return cp >= range.first && cp <= range.second;
        });
    };
    // Every mismatch is counted, but only the first five are reported, so one broken range does
    // not flood the log.
    std::size_t wrong = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        // Surrogate code points are not scalar values and have no UTF-8 form of their own, so the
        // lone-surrogate cases above cover them instead.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::u16string unit;
        if (cp < 0x10000) {
            unit = std::u16string(1, static_cast<char16_t>(cp));
        } else {
            // This is the standard surrogate-pair split. For example, U+1F600 minus 0x10000 is
            // 0xF600. Shifting that right by 10 gives 0x3D, so the high unit is 0xD83D, and the
            // low 10 bits, 0x200, give 0xDE00.
            unit = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                    static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
        }
        // The byte entry point receives the same character as the text entry point, encoded as
        // UTF-8. The expected result is either one U+FFFD or those bytes unchanged.
        const std::string bytes = presentation::ToUtf8(unit);
        const std::string expected = replaced(cp) ? "\uFFFD" : bytes;
        const std::string fromText = cli::TerminalText(std::u16string_view(unit));
        const std::string fromBytes = cli::TerminalText(std::string_view(bytes));
        // Because of short-circuiting, wrong is incremented only for a mismatch, and the
        // comparison with 5 limits the messages without limiting the count.
        if ((fromText != expected || fromBytes != expected) && ++wrong <= 5)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp) << " shown as "
                          << fromText << " and " << fromBytes;
    }
    EXPECT_EQ(wrong, 0u);
}

} // namespace

// Help lines wider than the terminal go on under their own description, or under their indent;
// lines that fit, and the line ends, stay as they were.
TEST(TerminalText, HelpWrapsUnderEachDescription) {
    // clang-format off
    const struct {
        std::string help;
        // Lines of exactly this many characters are not wrapped. "exactly" is 7 characters at
        // width 7 and stays whole.
        std::size_t width;
        std::string wrapped;
    } cases[] = {
        {"Options:\n  -o OUT      Write the table to OUT, replaced once written\n", 40,
         "Options:\n  -o OUT      Write the table to OUT,\n"
         "              replaced once written\n"},
        {"A first paragraph that is wider than the terminal\n\nshort\n", 20,
         "A first paragraph\nthat is wider than\nthe terminal\n\nshort\n"},
        {"      Continued description of a long option name\n", 30,
         "      Continued description of\n      a long option name\n"},
        // Too narrow for the description's column: it starts at the left instead.
        {"  --a-long-option NAME  What it does to the file\n", 30,
         "  --a-long-option NAME  What\nit does to the file\n"},
        {"  caf\u00e9  \u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9", 32,
         "  caf\u00e9  \u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9"},
        {"fits\nexactly", 7, "fits\nexactly"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Each failure is labelled with the help text that produced it.
        SCOPED_TRACE(c.help);
        EXPECT_EQ(cli::WrapHelp(c.help, c.width), c.wrapped);
    }
}
