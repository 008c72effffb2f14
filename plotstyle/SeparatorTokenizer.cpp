/*
 * Builds the separator set, plus a list of each distinct separator for the fast search, and gives
 * the view-returning token read a string form.
 */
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
        // With asserts off, out-of-range separators are skipped; repeats are stored once, so
        // u"\r\n\n" still leaves two separators for the two-byte search.
        if (ch > 0 && ch < 0x40 && !m_setSeparators[ch]) {
            m_setSeparators[ch] = true;
            m_strSeparators.push_back(static_cast<char>(ch));
        }
    }
}

bool CSeparatorTokenizer::NextToken(std::u16string& strToken) {
    std::u16string_view token;
    const bool found = NextToken(token);
    strToken.assign(token);
    return found;
}
