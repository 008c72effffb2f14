#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

// Splits a decoded text at runs of separator characters (codes below 256 only). Never hands out an
// empty token.
class CSeparatorTokenizer {
public:
    // Decodes the zero-terminated 8-bit text from the user's ANSI code page.
    CSeparatorTokenizer(const char* pszText, std::u16string_view strSeparators);
    // Takes an already decoded text.
    CSeparatorTokenizer(std::u16string strText, std::u16string_view strSeparators);

    // The next token, or false with an empty output once the text is used up. The view stays
    // valid for the tokenizer's lifetime.
    bool NextToken(std::u16string_view& strToken);
    bool NextToken(std::u16string& strToken);

private:
    bool IsSeparator(char16_t ch) const { return ch < 256 && m_setSeparators[ch]; }

    std::u16string m_strText;
    std::bitset<256> m_setSeparators;
    std::size_t m_nPos = 0; // where the next search starts; never beyond the text's end
};
