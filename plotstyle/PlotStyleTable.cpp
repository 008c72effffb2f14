#include "PlotStyleTable.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "SeparatorTokenizer.h"
#include "TextRules.h"

using namespace std::string_view_literals;
using plotstyle::EqualsIgnoringAsciiCase;
using plotstyle::ReadInteger;
using plotstyle::ReadReal;
using plotstyle::TrimWhiteSpace;

namespace {

enum Section {
    SECTION_NONE = -1,
    SECTION_ACI_TABLE = 0,
    SECTION_PLOT_STYLE = 1,
    SECTION_STYLE = 2,
    SECTION_CUSTOM_LINEWEIGHTS = 3,
};

bool BeginsWith(std::u16string_view line, std::u16string_view key) {
    return line.size() >= key.size() &&
           std::memcmp(line.data(), key.data(), key.size() * sizeof(char16_t)) == 0;
}

// A section header matches once its spaces are gone, ignoring the case of ASCII letters.
bool IsSectionHeader(std::u16string_view line, std::u16string_view header) {
    std::u16string compact;
    compact.reserve(line.size());
    for (char16_t ch : line)
        if (ch != u' ')
            compact.push_back(ch);
    return EqualsIgnoringAsciiCase(compact, header);
}

// The text in front of the brace must be exactly what "%d" makes of it: no plus sign, no leading
// zero, no white space, within 32 bits.
bool IsRecordOpening(std::u16string_view line) {
    if (line.size() < 2 || line.back() != u'{' || line.find(u'{') != line.size() - 1)
        return false;
    const std::u16string_view number = line.substr(0, line.size() - 1);
    char formatted[16];
    const auto result = std::to_chars(formatted, formatted + sizeof formatted, ReadInteger(number));
    const std::size_t length = static_cast<std::size_t>(result.ptr - formatted);
    if (length != number.size())
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (number[i] != static_cast<char16_t>(formatted[i]))
            return false;
    return true;
}

// A custom lineweight line begins with a number from 0 to 255 written as "%d=" writes it; returns
// the position after the '=' or 0 when the line is no entry.
std::size_t CustomLineweightValueStart(std::u16string_view line) {
    std::size_t digits = 0;
    int value = 0;
    while (digits < line.size() && digits < 4 && line[digits] >= u'0' && line[digits] <= u'9') {
        value = value * 10 + (line[digits] - u'0');
        ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && line[0] == u'0'))
        return 0;
    if (digits >= line.size() || line[digits] != u'=')
        return 0;
    return digits + 1;
}

// Writes the field whose key the line begins with. Keys are tested by their first letter first;
// no key begins another, so the order among them does not change which one applies.
void ApplyProperty(std::u16string_view line, CColorStyle& style) {
    const auto text = [&](std::u16string_view key, std::u16string& field) {
        if (!BeginsWith(line, key))
            return false;
        field.assign(line.substr(key.size()));
        return true;
    };
    const auto integer = [&](std::u16string_view key, std::int32_t& field) {
        if (!BeginsWith(line, key))
            return false;
        field = ReadInteger(line.substr(key.size()));
        return true;
    };
    switch (line.front()) {
    case u'n':
        text(u"name=\""sv, style.m_strName);
        break;
    case u'l':
        if (text(u"localized_name=\""sv, style.m_strLocalizedName))
            break;
        if (BeginsWith(line, u"linepattern_size="sv)) {
            style.m_dLinepatternSize = ReadReal(line.substr(17));
            break;
        }
        if (integer(u"linetype="sv, style.m_nLinetype))
            break;
        integer(u"lineweight="sv, style.m_nLineweight);
        break;
    case u'd':
        text(u"description=\""sv, style.m_strDescription);
        break;
    case u'c':
        if (!integer(u"color="sv, style.m_nColor))
            integer(u"color_policy="sv, style.m_nColorPolicy);
        break;
    case u'm':
        integer(u"mode_color="sv, style.m_nModeColor);
        break;
    case u'p':
        integer(u"physical_pen_number="sv, style.m_nPhysicalPenNumber);
        break;
    case u'v':
        integer(u"virtual_pen_number="sv, style.m_nVirtualPenNumber);
        break;
    case u's':
        integer(u"screen="sv, style.m_nScreen);
        break;
    case u'a':
        if (BeginsWith(line, u"adaptive_linetype="sv))
            style.m_bAdaptiveLinetype = EqualsIgnoringAsciiCase(line.substr(18), u"TRUE"sv) ? 1 : 0;
        break;
    case u'f':
        integer(u"fill_style="sv, style.m_nFillStyle);
        break;
    case u'e':
        integer(u"end_style="sv, style.m_nEndStyle);
        break;
    case u'j':
        integer(u"join_style="sv, style.m_nJoinStyle);
        break;
    default:
        break;
    }
}

} // namespace

void CPlotStyleTable::Reset() {
    m_arrStyles.RemoveAll();
    m_arrCustomLineweights.RemoveAll();
    m_bAciTableAvailable = 0;
    m_nLineweightDisplayUnits = 1;
}

void CPlotStyleTable::ParseText(const char* pszText) {
    Reset();
    CSeparatorTokenizer tokenizer(pszText, u"\r\n"sv);
    Section section = SECTION_NONE;
    CColorStyle* current = nullptr;
    std::u16string_view token;
    while (tokenizer.NextToken(token)) {
        const std::u16string_view line = TrimWhiteSpace(token);
        if (line.empty())
            continue;
        // Settings and section lines come first in every state; only lines that begin with one
        // of these letters can be one of them.
        const char16_t first = line.front();
        if (first == u'a' && BeginsWith(line, u"aci_table_available="sv)) {
            if (EqualsIgnoringAsciiCase(line.substr(20), u"true"sv))
                m_bAciTableAvailable = 1;
        } else if (first == u'c' && BeginsWith(line, u"custom_lineweight_display_units="sv)) {
            m_nLineweightDisplayUnits = ReadInteger(line.substr(32));
        } else if (first == u'a' && BeginsWith(line, u"aci_table"sv)) {
            if (IsSectionHeader(line, u"aci_table{"sv))
                section = SECTION_ACI_TABLE;
        } else if (first == u'p' && BeginsWith(line, u"plot_style"sv)) {
            if (IsSectionHeader(line, u"plot_style{"sv))
                section = SECTION_PLOT_STYLE;
        } else if (first == u'c' && BeginsWith(line, u"custom_lineweight_table"sv)) {
            if (IsSectionHeader(line, u"custom_lineweight_table{"sv))
                section = SECTION_CUSTOM_LINEWEIGHTS;
        } else if (first == u'}' && line.size() == 1) {
            section = section == SECTION_STYLE ? SECTION_PLOT_STYLE : SECTION_NONE;
        } else if (section == SECTION_PLOT_STYLE || section == SECTION_STYLE) {
            if (IsRecordOpening(line)) {
                current = &m_arrStyles.Add();
                section = SECTION_STYLE;
            }
            if (current != nullptr)
                ApplyProperty(line, *current);
        } else if (section == SECTION_CUSTOM_LINEWEIGHTS) {
            if (const std::size_t valueStart = CustomLineweightValueStart(line))
                m_arrCustomLineweights.Add(ReadReal(TrimWhiteSpace(line.substr(valueStart))));
        }
    }
}
