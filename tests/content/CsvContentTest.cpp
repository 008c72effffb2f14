/*
 * Checks the fixed-width text layout that CsvLine and CsvFile produce. Each UTF-16 text becomes a
 * field of one byte per code unit, padded with spaces to 26 characters and followed by a comma.
 * CsvFile writes the titles and then each row as such lines, each ending in CR and LF.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CsvContent.h"
#include "StyleColumns.h"

using namespace std::string_literals;

namespace {

std::string Spaces(std::size_t count) {
    return std::string(count, ' ');
}

TEST(CsvFile, TitleLineAloneIs351CharactersAndCrLf) {
    // With the style column titles and no rows, the file is one line of 13 fields of 27 bytes
    // each, 351 bytes, plus CR and LF, giving 353.
    const std::string file = content::CsvFile(StyleColumnTitles(), {});
    ASSERT_EQ(file.size(), 353u);
    EXPECT_EQ(file.substr(0, 54), "Name"s + Spaces(22) + "," + "Description"s + Spaces(15) + ",");
    EXPECT_EQ(file.substr(351 - 27), "Line Join Style"s + Spaces(11) + ",\r\n");
    // Field f's comma sits at f*27+26, e.g. the third field's at 80, which holds only while every
    // title fits in 26 characters.
    for (std::size_t field = 0; field < 13; ++field)
        EXPECT_EQ(file[field * 27 + 26], ',') << field;
}

TEST(CsvLine, FieldLayout) {
    // clang-format off
    const struct {
        const char* label;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"empty",               u"",                                Spaces(26) + ","},
        {"short",               u"Red",                             "Red"s + Spaces(23) + ","},
        {"25 characters",       std::u16string(25, u'x'),          std::string(25, 'x') + " ,"},
        {"exactly 26",          std::u16string(26, u'x'),          std::string(26, 'x') + ","},
        {"30 kept whole",       std::u16string(30, u'x'),          std::string(30, 'x') + ","},
        {"comma not quoted",    u"a, b",                            "a, b"s + Spaces(22) + ","},
        {"quote and tab",       u"\"x\"\t; ",                       "\"x\"\t; "s + Spaces(20) + ","},
        {"e acute is one byte", u"caf\u00e9",                       "caf\xe9"s + Spaces(22) + ","},
        {"U+00FF",              u"\u00ff",                          "\xff"s + Spaces(25) + ","},
        {"U+0100 is ?",         u"\u0100",                          "?"s + Spaces(25) + ","},
        {"CJK is ? each",       u"\u4e2d\u6587x",                   "??x"s + Spaces(23) + ","},
        // A character outside the BMP is two code units wide, and one '?' per unit keeps the
        // field's byte width equal to its counted width.
        {"non-BMP",             u"\U0001F600",                      "??"s + Spaces(24) + ","},
        {"long non-Latin",      std::u16string(27, u'\u4e2d'),     std::string(27, '?') + ","},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Texts longer than 26 are kept whole with no padding. Code units up to U+00FF become that
        // byte, higher ones become '?' each, and commas and quotes pass through unquoted.
        EXPECT_EQ(content::CsvLine({c.text}), c.bytes);
    }
}

TEST(CsvFile, RowsFollowTheTitleLineAndLongTextsShiftTheRest) {
    const std::vector<std::u16string> titles = {u"A", u"B"};
    const std::vector<std::vector<std::u16string>> rows = {
        {std::u16string(30, u'n'), u"x"},
        {u"", u"y, z"},
    };
    // The 30-character name takes 30 bytes plus its comma, so that row's next field starts four
    // bytes later than in the other lines.
    const std::string expected = "A"s + Spaces(25) + ",B"s + Spaces(25) + ",\r\n" +
                                 std::string(30, 'n') + ",x"s + Spaces(25) + ",\r\n" + Spaces(26) +
                                 ",y, z"s + Spaces(22) + ",\r\n";
    EXPECT_EQ(content::CsvFile(titles, rows), expected);
    // CsvFile must equal the title line and each row's line, each followed by CR and LF.
    EXPECT_EQ(content::CsvFile(titles, rows), content::CsvLine(titles) + "\r\n" +
                                                  content::CsvLine(rows[0]) + "\r\n" +
                                                  content::CsvLine(rows[1]) + "\r\n");
}

} // namespace
