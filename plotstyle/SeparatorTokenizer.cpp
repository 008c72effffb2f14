#include "SeparatorTokenizer.h"

#include <cstring>

#include "AnsiDecoder.h"

CSeparatorTokenizer::CSeparatorTokenizer(const char* pszText, std::u16string_view strSeparators)
    : CSeparatorTokenizer(plotstyle::DecodeAnsi(std::string_view(pszText, std::strlen(pszText))),
                          strSeparators) {}

CSeparatorTokenizer::CSeparatorTokenizer(std::u16string strText, std::u16string_view strSeparators)
    : m_strText(std::move(strText)) {
    for (char16_t ch : strSeparators)
        if (ch < 256)
            m_setSeparators.set(ch);
}

bool CSeparatorTokenizer::NextToken(std::u16string_view& strToken) {
    strToken = {};
    const std::size_t length = m_strText.size();
    while (m_nPos < length && IsSeparator(m_strText[m_nPos]))
        ++m_nPos;
    if (m_nPos >= length)
        return false;
    const std::size_t start = m_nPos;
    while (m_nPos < length && !IsSeparator(m_strText[m_nPos]))
        ++m_nPos;
    strToken = std::u16string_view(m_strText).substr(start, m_nPos - start);
    return true;
}

bool CSeparatorTokenizer::NextToken(std::u16string& strToken) {
    std::u16string_view token;
    const bool found = NextToken(token);
    strToken.assign(token);
    return found;
}
