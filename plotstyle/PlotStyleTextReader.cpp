#include "PlotStyleTextReader.h"

#include <charconv>
#include <cstring>
#include <type_traits>

#include "ByteSearch.h"
#include "TextRules.h"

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

// A key or word of the rules in the character type of the line it is compared with.
template <typename Char>
constexpr std::basic_string_view<Char> Literal(std::string_view ascii, std::u16string_view wide) {
    if constexpr (std::is_same_v<Char, char>)
        return ascii;
    else
        return wide;
}
#define KEY(text) Literal<Char>(text, u"" text)

char16_t Code(char ascii) {
    return static_cast<unsigned char>(ascii);
}
char16_t Code(char16_t ch) {
    return ch;
}

// Whether the line begins with the key. The key's length is known when this is compiled, so the
// comparison of a byte line becomes a few word compares.
template <typename Char, std::size_t N>
inline bool BeginsWith(std::basic_string_view<Char> line, const char (&key)[N]) {
    constexpr std::size_t length = N - 1;
    if (line.size() < length)
        return false;
    if constexpr (std::is_same_v<Char, char>) {
        return std::memcmp(line.data(), key, length) == 0;
    } else {
        for (std::size_t i = 0; i < length; ++i)
            if (line[i] != Code(key[i]))
                return false;
        return true;
    }
}

// Keeps a text in the table's memory. The text the field had goes back first when it was the last
// one kept, so a record that repeats a key many times does not pile up copies.
template <typename Char>
void AssignText(CTableMemory& memory, CStyleText& field, std::basic_string_view<Char> value) {
    if (!field.empty()) {
        memory.GiveBackLast(field.data(), (field.size() + 1) * sizeof(char16_t));
        field.Borrow(u"", 0);
    }
    auto* const kept = static_cast<char16_t*>(
        memory.Allocate((value.size() + 1) * sizeof(char16_t), alignof(char16_t)));
    for (std::size_t i = 0; i < value.size(); ++i)
        kept[i] = static_cast<char16_t>(Code(value[i]));
    kept[value.size()] = u'\0';
    field.Borrow(kept, value.size());
}

// A section header matches once its spaces are gone, ignoring the case of ASCII letters.
template <typename Char>
bool IsSectionHeader(std::basic_string_view<Char> line, std::string_view header) {
    std::size_t matched = 0;
    for (Char ch : line) {
        if (ch == Char(' '))
            continue;
        if (matched == header.size())
            return false;
        const char16_t expected = Code(header[matched++]);
        const char16_t folded =
            ch >= Char('A') && ch <= Char('Z') ? static_cast<char16_t>(Code(ch) + 32) : Code(ch);
        if (folded != expected)
            return false;
    }
    return matched == header.size();
}

// The text in front of the brace must be exactly what "%d" makes of it: no plus sign, no leading
// zero, no white space, within 32 bits.
template <typename Char> bool IsRecordOpening(std::basic_string_view<Char> line) {
    if (line.size() < 2 || line.back() != Char('{') || line.find(Char('{')) != line.size() - 1)
        return false;
    const std::basic_string_view<Char> number = line.substr(0, line.size() - 1);
    if (number.size() > 11)
        return false; // longer than any 32-bit number
    char formatted[16];
    const auto result = std::to_chars(formatted, formatted + sizeof formatted, ReadInteger(number));
    const std::size_t length = static_cast<std::size_t>(result.ptr - formatted);
    if (length != number.size())
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (Code(number[i]) != Code(formatted[i]))
            return false;
    return true;
}

// A custom lineweight line begins with a number from 0 to 255 written as "%d=" writes it; returns
// the position after the '=' or 0 when the line is no entry.
template <typename Char> std::size_t CustomLineweightValueStart(std::basic_string_view<Char> line) {
    std::size_t digits = 0;
    int value = 0;
    while (digits < line.size() && digits < 4 && line[digits] >= Char('0') &&
           line[digits] <= Char('9')) {
        value = value * 10 + (Code(line[digits]) - u'0');
        ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && line[0] == Char('0')))
        return 0;
    if (digits >= line.size() || line[digits] != Char('='))
        return 0;
    return digits + 1;
}

} // namespace

CPlotStyleTextReader::CPlotStyleTextReader(CPlotStyleTable& table, plotstyle::CAnsiDecoder decoder)
    : m_table(table), m_decoder(std::move(decoder)), m_nSection(SECTION_NONE) {
    m_table.m_arrStyles.UseOwnMemory();
}

std::size_t CPlotStyleTextReader::Read(std::string_view text, bool bLast) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    // The line the last piece left unfinished starts this one, and its bytes were searched then:
    // a long line that arrives in many pieces is searched once, not once per piece.
    std::size_t pos = m_nSearched < size ? m_nSearched : size;
    unsigned highBits = m_nSearchedHighBits;
    bool resumed = pos > 0;
    m_nSearched = 0;
    m_nSearchedHighBits = 0;
    for (;;) {
        std::size_t start = 0;
        if (!resumed) {
            while (pos < size && (data[pos] == '\r' || data[pos] == '\n'))
                ++pos;
            if (pos == size)
                return size;
            start = pos;
            highBits = 0;
        }
        resumed = false;
        pos = plotstyle::FindEitherByte(data, pos, size, '\r', '\n', highBits);
        if (pos == size && !bLast) {
            m_nSearched = size - start;
            m_nSearchedHighBits = highBits;
            return start;
        }
        const std::string_view bytes(data + start, pos - start);
        if (highBits == 0) {
            ReadLine(bytes);
            continue;
        }
        if (bytes.size() > m_nDecodedCapacity) {
            const std::size_t capacity =
                bytes.size() > 2 * m_nDecodedCapacity ? bytes.size() : 2 * m_nDecodedCapacity;
            m_pDecoded = std::make_unique<char16_t[]>(capacity);
            m_nDecodedCapacity = capacity;
        }
        ReadLine(std::u16string_view(m_pDecoded.get(), m_decoder.Decode(bytes, m_pDecoded.get())));
    }
}

template <typename Char> void CPlotStyleTextReader::ReadLine(std::basic_string_view<Char> token) {
    const std::basic_string_view<Char> line = TrimWhiteSpace(token);
    if (line.empty())
        return;
    // Settings and section lines come first in every state; only lines that begin with one of
    // these letters can be one of them.
    const Char first = line.front();
    if (first == Char('a') && BeginsWith(line, "aci_table_available=")) {
        if (EqualsIgnoringAsciiCase(line.substr(20), KEY("true")))
            m_table.m_bAciTableAvailable = 1;
    } else if (first == Char('c') && BeginsWith(line, "custom_lineweight_display_units=")) {
        m_table.m_nLineweightDisplayUnits = ReadInteger(line.substr(32));
    } else if (first == Char('a') && BeginsWith(line, "aci_table")) {
        if (IsSectionHeader(line, "aci_table{"))
            m_nSection = SECTION_ACI_TABLE;
    } else if (first == Char('p') && BeginsWith(line, "plot_style")) {
        if (IsSectionHeader(line, "plot_style{"))
            m_nSection = SECTION_PLOT_STYLE;
    } else if (first == Char('c') && BeginsWith(line, "custom_lineweight_table")) {
        if (IsSectionHeader(line, "custom_lineweight_table{"))
            m_nSection = SECTION_CUSTOM_LINEWEIGHTS;
    } else if (first == Char('}') && line.size() == 1) {
        m_nSection = m_nSection == SECTION_STYLE ? SECTION_PLOT_STYLE : SECTION_NONE;
    } else if (m_nSection == SECTION_PLOT_STYLE || m_nSection == SECTION_STYLE) {
        if (IsRecordOpening(line)) {
            m_pCurrent = &m_table.m_arrStyles.Add();
            m_nSection = SECTION_STYLE;
        } else if (m_pCurrent != nullptr) {
            // No key holds a brace, so an opening line needs no look for one.
            ApplyProperty(line);
        }
    } else if (m_nSection == SECTION_CUSTOM_LINEWEIGHTS) {
        if (const std::size_t valueStart = CustomLineweightValueStart(line))
            m_table.m_arrCustomLineweights.Add(ReadReal(TrimWhiteSpace(line.substr(valueStart))));
    } else if (m_nSection == SECTION_NONE) {
        ApplyTableSetting(line);
    }
}

// The table's own description and scale settings: only outside every section, so that a style's
// description never reaches them. The last line of a key wins.
template <typename Char>
void CPlotStyleTextReader::ApplyTableSetting(std::basic_string_view<Char> line) {
    if (BeginsWith(line, "description=\"")) {
        const std::basic_string_view<Char> value = line.substr(13);
        m_table.m_strDescription.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i)
            m_table.m_strDescription[i] = static_cast<char16_t>(Code(value[i]));
    } else if (BeginsWith(line, "scale_factor=")) {
        m_table.m_dScaleFactor = ReadReal(line.substr(13));
    } else if (BeginsWith(line, "apply_factor=")) {
        m_table.m_bApplyFactor = EqualsIgnoringAsciiCase(line.substr(13), KEY("true")) ? 1 : 0;
    }
}

// Writes the field whose key the line begins with. Keys are tested by their first letter first;
// no key begins another, so the order among them does not change which one applies.
template <typename Char>
void CPlotStyleTextReader::ApplyProperty(std::basic_string_view<Char> line) {
    CColorStyle& style = *m_pCurrent;
    const auto text = [&](const auto& key, CStyleText& field) {
        if (!BeginsWith(line, key))
            return false;
        AssignText(*m_table.m_arrStyles.GetMemory(), field, line.substr(sizeof key - 1));
        return true;
    };
    const auto integer = [&](const auto& key, std::int32_t& field) {
        if (!BeginsWith(line, key))
            return false;
        field = ReadInteger(line.substr(sizeof key - 1));
        return true;
    };
    switch (line.front()) {
    case Char('n'):
        text("name=\"", style.m_strName);
        break;
    case Char('l'):
        if (text("localized_name=\"", style.m_strLocalizedName))
            break;
        if (BeginsWith(line, "linepattern_size=")) {
            style.m_dLinepatternSize = ReadReal(line.substr(17));
            break;
        }
        if (integer("linetype=", style.m_nLinetype))
            break;
        integer("lineweight=", style.m_nLineweight);
        break;
    case Char('d'):
        text("description=\"", style.m_strDescription);
        break;
    case Char('c'):
        if (!integer("color=", style.m_nColor))
            integer("color_policy=", style.m_nColorPolicy);
        break;
    case Char('m'):
        integer("mode_color=", style.m_nModeColor);
        break;
    case Char('p'):
        integer("physical_pen_number=", style.m_nPhysicalPenNumber);
        break;
    case Char('v'):
        integer("virtual_pen_number=", style.m_nVirtualPenNumber);
        break;
    case Char('s'):
        integer("screen=", style.m_nScreen);
        break;
    case Char('a'):
        if (BeginsWith(line, "adaptive_linetype="))
            style.m_bAdaptiveLinetype =
                EqualsIgnoringAsciiCase(line.substr(18), KEY("TRUE")) ? 1 : 0;
        break;
    case Char('f'):
        integer("fill_style=", style.m_nFillStyle);
        break;
    case Char('e'):
        integer("end_style=", style.m_nEndStyle);
        break;
    case Char('j'):
        integer("join_style=", style.m_nJoinStyle);
        break;
    default:
        break;
    }
}
