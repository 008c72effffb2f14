/*
 * Implements the code-page helpers and the out-of-line half of CAnsiDecoder. The choice parser and
 * the number list read the AnsiCodePages table, and AnsiCodePageForLocale maps a POSIX locale name
 * to a page by its language. The CAnsiDecoder constructor turns a single-byte page into a
 * 256-entry table by decoding every byte through DecodeAnsi; multibyte pages get no table. Decode
 * widens the ASCII prefix inline and passes the rest to DecodeRest, which looks bytes up in the
 * table or hands them to a converter opened on first use.
 */
#include "AnsiDecoder.h"

#include <algorithm>
#include <string>

#include "AnsiCodePages.h"

namespace plotstyle {

bool IsSupportedAnsiCodePage(unsigned codePage) {
    return std::any_of(
        AnsiCodePages.begin(), AnsiCodePages.end(),
        [codePage](const AnsiCodePageEntry& page) { return page.number == codePage; });
}

// "auto" is tested before the digits. At most five digits keep the number below 100000, and
// leading zeros pass, so "01252" gives 1252, while "0", "+1252" and "" give nothing.
std::optional<unsigned> ParseAnsiCodePageChoice(std::string_view text) {
    if (text == "auto")
        return UserAnsiCodePage;
    unsigned number = 0;
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        number = number * 10 + static_cast<unsigned>(ch - '0');
    }
    if (!IsSupportedAnsiCodePage(number))
        return std::nullopt;
    return number;
}

std::string AnsiCodePageNumbers() {
    std::string numbers;
    for (const AnsiCodePageEntry& page : AnsiCodePages)
        numbers.append(numbers.empty() ? "" : ", ").append(std::to_string(page.number));
    return numbers;
}

unsigned AnsiCodePageForLocale(std::string_view localeName) {
    // "ll_TT.codeset@modifier": only the language, and for Chinese the territory, choose the page.
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_.@"));
    std::string_view territory;
    if (const auto underscore = localeName.find('_');
        underscore != std::string_view::npos && underscore == language.size())
        territory = localeName.substr(underscore + 1, 2);
    struct Entry {
        std::string_view language;
        unsigned codePage;
    };
    static constexpr Entry entries[] = {
        {"cs", 1250}, {"hu", 1250}, {"pl", 1250}, {"ro", 1250}, {"sk", 1250}, {"sl", 1250},
        {"hr", 1250}, {"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251},
        {"bg", 1251}, {"mk", 1251}, {"sr", 1251}, {"kk", 1251}, {"ky", 1251}, {"mn", 1251},
        {"tt", 1251}, {"ba", 1251}, {"tg", 1251}, {"el", 1253}, {"tr", 1254}, {"az", 1254},
        {"uz", 1254}, {"he", 1255}, {"iw", 1255}, {"yi", 1255}, {"ar", 1256}, {"fa", 1256},
        {"ur", 1256}, {"et", 1257}, {"lv", 1257}, {"lt", 1257}, {"vi", 1258}, {"th", 874},
        {"ja", 932},  {"ko", 949},
    };
    if (language == "zh")
        return (territory == "TW" || territory == "HK" || territory == "MO") ? 950 : 936;
    // This is tested before the table, which would give 1251 for every sr.
    if (language == "sr" && localeName.find("@latin") != std::string_view::npos)
        return 1250;
    for (const Entry& entry : entries)
        if (entry.language == language)
            return entry.codePage;
    return 1252;
}

} // namespace plotstyle

namespace plotstyle {

static bool IsMultiBytePage(unsigned codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// An unsupported page quietly becomes 1252. m_bSingleByte reads m_nCodePage, which is declared
// first and so is initialised first.
CAnsiDecoder::CAnsiDecoder(unsigned codePage)
    : m_nCodePage(IsSupportedAnsiCodePage(codePage) ? codePage : 1252),
      m_bSingleByte(!IsMultiBytePage(m_nCodePage)) {
    if (!m_bSingleByte)
        return;
    char all[256];
    for (unsigned byte = 0; byte < 256; ++byte)
        all[byte] = static_cast<char>(byte);
    const std::u16string decoded = DecodeAnsi(std::string_view(all, 256), m_nCodePage);
    // 256 units means each byte decoded to exactly one unit, so the decoded string can serve as
    // the table.
    if (decoded.size() == 256) {
        std::copy(decoded.begin(), decoded.end(), m_table.begin());
        return;
    }
    // A page that combines characters when they stand together: one byte at a time.
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::u16string one = DecodeAnsi(std::string_view(all + byte, 1), m_nCodePage);
        // A byte that does not decode to exactly one unit on its own maps to itself.
        m_table[byte] = one.size() == 1 ? one[0] : static_cast<char16_t>(byte);
    }
}

CAnsiDecoder::CAnsiDecoder(const CAnsiDecoder& other)
    : m_nCodePage(other.m_nCodePage), m_bSingleByte(other.m_bSingleByte), m_table(other.m_table) {}

CAnsiDecoder& CAnsiDecoder::operator=(const CAnsiDecoder& other) {
    if (this != &other) {
        m_nCodePage = other.m_nCodePage;
        m_bSingleByte = other.m_bSingleByte;
        m_table = other.m_table;
        // The converter was opened for the old page, so it is dropped; it is reopened when it is
        // next needed.
        m_converter.reset();
    }
    return *this;
}

CAnsiDecoder::~CAnsiDecoder() = default;

std::size_t CAnsiDecoder::DecodeRest(std::string_view bytes, std::size_t done,
                                     char16_t* target) const {
    if (!m_bSingleByte) {
        if (!m_converter)
            m_converter = std::make_unique<CMultiByteConverter>(m_nCodePage);
        // The ASCII bytes in front are characters of their own in these pages too.
        return done + m_converter->DecodeQuickly(bytes.substr(done), target + done);
    }
    // The first done units of target already hold ASCII. The cast makes bytes from 0x80 up index
    // entries 128 to 255.
    for (std::size_t i = done; i < bytes.size(); ++i)
        target[i] = m_table[static_cast<unsigned char>(bytes[i])];
    return bytes.size();
}

} // namespace plotstyle
