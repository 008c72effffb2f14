/*
 * Loads a plot style file into a CPlotStyleTable the plain way. LoadBytes refuses anything under
 * 60 bytes, takes the declared text length from bytes 52 to 55, inflates the rest with one
 * uncompress2 call into a buffer capped by the body's size, and cuts the text at its first NUL.
 * Parse decodes the text, splits it into lines and walks them with a section state, sending record
 * lines to ApplyProperty and lineweight lines through LineweightValueStart. Styles and lineweights
 * are collected first and added to the table after the last line.
 */
#include "ReferenceLoad.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

#include "AnsiDecoder.h"
#include "TextRules.h"

namespace reference {

namespace {

using plotstyle::EqualsIgnoringAsciiCase;
using plotstyle::ReadInteger;
using plotstyle::ReadReal;
using plotstyle::TrimWhiteSpace;

// None takes the table-level keys, PlotStyle the space between records and Style the inside of
// one, so a record's closing brace returns to PlotStyle rather than to None.
enum class Section { None, AciTable, PlotStyle, Style, CustomLineweights };

bool BeginsWith(std::u16string_view line, std::u16string_view key) {
    return line.substr(0, key.size()) == key;
}

// Drops only U+0020, so "plot_style {" still opens its section.
std::u16string WithoutSpaces(std::u16string_view line) {
    std::u16string result;
    for (char16_t ch : line)
        if (ch != u' ')
            result += ch;
    return result;
}

std::u16string Widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The text before the only brace must be digits exactly as std::to_string writes them: "7{" opens
// a record, while "07{" and "7{{" do not.
bool IsRecordOpening(std::u16string_view line) {
    if (line.size() < 2 || line.find(u'{') != line.size() - 1)
        return false;
    const std::u16string_view number = line.substr(0, line.size() - 1);
    return number == Widen(std::to_string(ReadInteger(number)));
}

// The position after "n=" when the line begins with a number n from 0 to 255 as "%d=" writes it.
std::size_t LineweightValueStart(std::u16string_view line) {
    // Each key includes the '=', so "10=" never matches "1="; a result of 0 stands for no match.
    for (int n = 0; n <= 255; ++n) {
        const std::u16string key = Widen(std::to_string(n) + "=");
        if (BeginsWith(line, key))
            return key.size();
    }
    return 0;
}

// A text value is everything after its opening quote up to the line's end; lines matching no key,
// such as the record's own "5{", change nothing.
void ApplyProperty(std::u16string_view line, CColorStyle& style) {
    struct TextKey {
        std::u16string_view key;
        CStyleText CColorStyle::*field;
    };
    struct IntegerKey {
        std::u16string_view key;
        std::int32_t CColorStyle::*field;
    };
    static const TextKey texts[] = {
        {u"name=\"", &CColorStyle::m_strName},
        {u"localized_name=\"", &CColorStyle::m_strLocalizedName},
        {u"description=\"", &CColorStyle::m_strDescription},
    };
    static const IntegerKey integers[] = {
        {u"color=", &CColorStyle::m_nColor},
        {u"mode_color=", &CColorStyle::m_nModeColor},
        {u"color_policy=", &CColorStyle::m_nColorPolicy},
        {u"physical_pen_number=", &CColorStyle::m_nPhysicalPenNumber},
        {u"virtual_pen_number=", &CColorStyle::m_nVirtualPenNumber},
        {u"screen=", &CColorStyle::m_nScreen},
        {u"linetype=", &CColorStyle::m_nLinetype},
        {u"lineweight=", &CColorStyle::m_nLineweight},
        {u"fill_style=", &CColorStyle::m_nFillStyle},
        {u"end_style=", &CColorStyle::m_nEndStyle},
        {u"join_style=", &CColorStyle::m_nJoinStyle},
    };
    // No key begins another, so the order in which they are tried does not matter.
    for (const TextKey& k : texts)
        if (BeginsWith(line, k.key))
            style.*k.field = std::u16string(line.substr(k.key.size()));
    for (const IntegerKey& k : integers)
        if (BeginsWith(line, k.key))
            style.*k.field = ReadInteger(line.substr(k.key.size()));
    // 17 and 18 are the lengths of the two keys; any adaptive_linetype other than TRUE, in any
    // case, gives 0.
    if (BeginsWith(line, u"linepattern_size="))
        style.m_dLinepatternSize = ReadReal(line.substr(17));
    if (BeginsWith(line, u"adaptive_linetype="))
        style.m_bAdaptiveLinetype = EqualsIgnoringAsciiCase(line.substr(18), u"TRUE") ? 1 : 0;
}

void Parse(const std::string& text, CPlotStyleTable& table) {
    // Resets first so that keys the text lacks keep their defaults rather than values from an
    // earlier load.
    table = CPlotStyleTable();
    const std::u16string decoded = plotstyle::DecodeAnsi(text);
    std::vector<std::u16string_view> lines;
    // CR and LF each end a line and empty pieces are dropped, so CRLF endings give no blank lines.
    for (std::size_t start = 0; start < decoded.size();) {
        std::size_t end = decoded.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos)
            end = decoded.size();
        if (end > start)
            lines.push_back(std::u16string_view(decoded).substr(start, end - start));
        start = end + 1;
    }
    Section section = Section::None;
    // Until a record opens, property lines in plot_style are ignored; after its brace closes,
    // lines before the next opening still go to that record.
    std::size_t current = SIZE_MAX; // position of the record opened last
    std::vector<CColorStyle> styles;
    std::vector<double> lineweights;
    for (std::u16string_view token : lines) {
        const std::u16string_view line = TrimWhiteSpace(token);
        if (line.empty())
            continue;
        // Tested ahead of the section openers, so these count in any section and
        // aci_table_available is not taken for "aci_table"; it can only turn availability on,
        // never off.
        if (BeginsWith(line, u"aci_table_available=")) {
            if (EqualsIgnoringAsciiCase(line.substr(20), u"true"))
                table.m_bAciTableAvailable = 1;
        } else if (BeginsWith(line, u"custom_lineweight_display_units=")) {
            table.m_nLineweightDisplayUnits = ReadInteger(line.substr(32));
        } else if (BeginsWith(line, u"aci_table")) {
            if (EqualsIgnoringAsciiCase(WithoutSpaces(line), u"aci_table{"))
                section = Section::AciTable;
        } else if (BeginsWith(line, u"plot_style")) {
            if (EqualsIgnoringAsciiCase(WithoutSpaces(line), u"plot_style{"))
                section = Section::PlotStyle;
        } else if (BeginsWith(line, u"custom_lineweight_table")) {
            if (EqualsIgnoringAsciiCase(WithoutSpaces(line), u"custom_lineweight_table{"))
                section = Section::CustomLineweights;
        } else if (line == u"}") {
            section = section == Section::Style ? Section::PlotStyle : Section::None;
        } else if (section == Section::PlotStyle || section == Section::Style) {
            if (IsRecordOpening(line)) {
                styles.emplace_back();
                current = styles.size() - 1;
                section = Section::Style;
            }
            if (current != SIZE_MAX)
                ApplyProperty(line, styles[current]);
        } else if (section == Section::CustomLineweights) {
            // Only numbers 0 to 255 add a value, in file order whatever the number: "3=0.13" gives
            // start 2 and appends 0.13.
            if (const std::size_t start = LineweightValueStart(line))
                lineweights.push_back(ReadReal(TrimWhiteSpace(line.substr(start))));
        } else if (section == Section::None) {
            // 13 is the length of each of these three keys.
            if (BeginsWith(line, u"description=\""))
                table.m_strDescription = line.substr(13);
            else if (BeginsWith(line, u"scale_factor="))
                table.m_dScaleFactor = ReadReal(line.substr(13));
            else if (BeginsWith(line, u"apply_factor="))
                table.m_bApplyFactor = EqualsIgnoringAsciiCase(line.substr(13), u"true") ? 1 : 0;
        }
    }
    for (const CColorStyle& style : styles)
        table.m_arrStyles.Add(style);
    for (double value : lineweights)
        table.m_arrCustomLineweights.Add(value);
}

} // namespace

plotstyle::LoadOutcome LoadBytes(std::span<const unsigned char> file, CPlotStyleTable& table) {
    if (file.size() < 60)
        return plotstyle::LoadOutcome::NotPlotStyleTable;
    // Bytes 2C 01 00 00 declare 300; the top byte is made unsigned before the shift so it cannot
    // land in an int's sign bit.
    const std::uint32_t declared =
        file[52] | file[53] << 8 | file[54] << 16 | static_cast<std::uint32_t>(file[55]) << 24;
    const std::span<const unsigned char> body = file.subspan(60);
    // A buffer of N bytes, except that no body can inflate to more than 1032 times its size (plus
    // a little for the zlib wrapper of tiny streams), so that a header claiming gigabytes does not
    // have them allocated.
    const std::uint64_t bound = std::uint64_t{body.size()} * 1032 + 4096;
    // A 100-byte body allows at most 100*1032+4096 = 107296 bytes; if the text is longer than this
    // buffer, uncompress2 fails and the file is refused.
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(declared, bound)), '\0');
    uLongf produced = static_cast<uLongf>(text.size());
    uLong bodySize = static_cast<uLong>(body.size());
    // A short or broken stream fails here too; bytes after the end of the zlib stream are ignored.
    if (uncompress2(reinterpret_cast<Bytef*>(text.data()), &produced, body.data(), &bodySize) !=
        Z_OK)
        return plotstyle::LoadOutcome::NotPlotStyleTable;
    text.resize(produced);
    // Cuts at the first NUL; with none, find returns npos and the size stays as it is.
    text.resize(std::min(text.size(), text.find('\0')));
    Parse(text, table);
    return plotstyle::LoadOutcome::Loaded;
}

} // namespace reference
