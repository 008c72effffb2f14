#include <gtest/gtest.h>

#include <string>

#include "TerminalText.h"

namespace {

struct BytesCase {
    const char* name;
    std::string bytes;
    std::string shown;
};

class TerminalBytes : public ::testing::TestWithParam<BytesCase> {};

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
    BytesCase{"HighestScalar",   "\xF4\x8F\xBF\xBF",           "\xF4\x8F\xBF\xBF"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(TerminalText, FileTextsFollowTheSameRule) {
    EXPECT_EQ(cli::TerminalText(std::u16string_view(u"Caf\u00e9 \u65e5 \U0001F600")),
              "Caf\u00e9 \u65e5 \U0001F600");
    EXPECT_EQ(cli::TerminalText(std::u16string_view(u"a\x1b[31m\x7f\x85\x9f\xa0z")),
              "a\uFFFD[31m\uFFFD\uFFFD\uFFFD\u00a0z");
    EXPECT_EQ(cli::TerminalText(std::u16string_view(u"x\xD800y\xDC00")), "x\uFFFDy\uFFFD");
}

} // namespace
