#include "SeparatorTokenizer.h"

#include <cassert>
#include <cstring>

CSeparatorTokenizer::CSeparatorTokenizer(const char* pszText, std::u16string_view strSeparators)
    : CSeparatorTokenizer(pszText, strSeparators, plotstyle::CAnsiDecoder()) {}

CSeparatorTokenizer::CSeparatorTokenizer(const char* pszText, std::u16string_view strSeparators,
                                         plotstyle::CAnsiDecoder decoder)
    : m_strText(pszText, std::strlen(pszText)), m_decoder(std::move(decoder)) {
    for (char16_t ch : strSeparators) {
        assert(ch > 0 && ch < 0x40);
        if (ch > 0 && ch < 0x40 && m_strSeparators.find(static_cast<char>(ch)) == std::string::npos)
            m_strSeparators.push_back(static_cast<char>(ch));
    }
}

bool CSeparatorTokenizer::NextToken(std::u16string_view& strToken) {
    strToken = {};
    // The text ends in a zero byte, so the C library's vectorised span functions can walk it.
    const char* text = m_strText.data();
    m_nPos += std::strspn(text + m_nPos, m_strSeparators.c_str());
    if (m_nPos >= m_strText.size())
        return false;
    const std::size_t start = m_nPos;
    m_nPos += std::strcspn(text + m_nPos, m_strSeparators.c_str());
    m_decoder.Decode(m_strText.substr(start, m_nPos - start), m_strToken);
    strToken = m_strToken;
    return true;
}

bool CSeparatorTokenizer::NextToken(std::u16string& strToken) {
    std::u16string_view token;
    const bool found = NextToken(token);
    strToken.assign(token);
    return found;
}
