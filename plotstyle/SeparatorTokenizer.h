#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "AnsiDecoder.h"
#include "ByteSearch.h"

// Splits an 8-bit text in the user's ANSI code page at runs of separator characters and hands out
// each token decoded to UTF-16. Never hands out an empty token.
//
// Tokens are decoded one at a time rather than the whole text up front: a file's text can run to
// tens of megabytes, and a second, UTF-16 copy of it would triple the memory a load needs. The
// result is the same, because separators are ASCII characters below '@', which every supported
// code page maps to themselves and never uses inside a multibyte character.
class CSeparatorTokenizer {
public:
    // The text is the bytes before the first zero byte; it must outlive the tokenizer.
    // Separators must be between U+0001 and U+003F.
    CSeparatorTokenizer(const char* pszText, std::u16string_view strSeparators);
    CSeparatorTokenizer(const char* pszText, std::u16string_view strSeparators,
                        plotstyle::CAnsiDecoder decoder);

    // The next token, or false with an empty output once the text is used up. The view stays
    // valid until the next call.
    bool NextToken(std::u16string_view& strToken) {
        strToken = {};
        const std::size_t length = m_strText.size();
        while (m_nPos < length && m_setSeparators[static_cast<unsigned char>(m_strText[m_nPos])])
            ++m_nPos;
        if (m_nPos >= length)
            return false;
        const std::size_t start = m_nPos;
        m_nPos = FindSeparator(m_nPos);
        const std::string_view bytes = m_strText.substr(start, m_nPos - start);
        if (bytes.size() > m_nTokenCapacity) {
            m_nTokenCapacity = std::max(bytes.size(), 2 * m_nTokenCapacity);
            m_pToken = std::make_unique<char16_t[]>(m_nTokenCapacity);
        }
        strToken = std::u16string_view(m_pToken.get(), m_decoder.Decode(bytes, m_pToken.get()));
        return true;
    }
    bool NextToken(std::u16string& strToken);

private:
    // The position of the first separator at or after `pos`, or the text's length.
    std::size_t FindSeparator(std::size_t pos) const {
        const char* text = m_strText.data();
        const std::size_t length = m_strText.size();
        // Carriage return and line feed are the separators every caller passes. The text holds
        // no zero byte, so a zero stand-in never matches.
        if (m_strSeparators.size() <= 2) {
            unsigned highBits = 0;
            return plotstyle::FindEitherByte(
                text, pos, length, m_strSeparators.empty() ? '\0' : m_strSeparators[0],
                m_strSeparators.size() < 2 ? '\0' : m_strSeparators[1], highBits);
        }
        while (pos < length && !m_setSeparators[static_cast<unsigned char>(text[pos])])
            ++pos;
        return pos;
    }

    std::string_view m_strText; // up to, not including, the first zero byte
    std::array<bool, 256> m_setSeparators{};
    std::string m_strSeparators; // the same characters, each once, for the fast search
    std::size_t m_nPos = 0;      // where the next search starts; never beyond the text's end
    plotstyle::CAnsiDecoder m_decoder;
    std::unique_ptr<char16_t[]> m_pToken; // the last token, decoded
    std::size_t m_nTokenCapacity = 0;
};
