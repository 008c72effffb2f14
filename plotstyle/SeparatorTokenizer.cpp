#include "SeparatorTokenizer.h"

#include <cassert>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

CSeparatorTokenizer::CSeparatorTokenizer(const char* pszText, std::u16string_view strSeparators)
    : CSeparatorTokenizer(pszText, strSeparators, plotstyle::CAnsiDecoder()) {}

CSeparatorTokenizer::CSeparatorTokenizer(const char* pszText, std::u16string_view strSeparators,
                                         plotstyle::CAnsiDecoder decoder)
    : m_strText(pszText, std::strlen(pszText)), m_decoder(std::move(decoder)) {
    for (char16_t ch : strSeparators) {
        assert(ch > 0 && ch < 0x40);
        if (ch > 0 && ch < 0x40 && !m_setSeparators[ch]) {
            m_setSeparators.set(ch);
            m_strSeparators.push_back(static_cast<char>(ch));
        }
    }
}

// The position of the first separator at or after `pos`, or the text's length. Lines are what
// a load spends most of its time walking, so sixteen bytes are compared at a time where the
// processor allows it.
std::size_t CSeparatorTokenizer::FindSeparator(std::size_t pos) const {
    const char* text = m_strText.data();
    const std::size_t length = m_strText.size();
#ifdef __SSE2__
    // Carriage return and line feed are the separators every caller passes.
    if (m_strSeparators.size() <= 2) {
        const __m128i first = _mm_set1_epi8(m_strSeparators.empty() ? 0 : m_strSeparators[0]);
        const __m128i second = _mm_set1_epi8(m_strSeparators.size() < 2 ? 0 : m_strSeparators[1]);
        for (; pos + 16 <= length; pos += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
            // The text holds no zero byte, so a zero stand-in never matches.
            const __m128i hits =
                _mm_or_si128(_mm_cmpeq_epi8(chunk, first), _mm_cmpeq_epi8(chunk, second));
            if (const int mask = _mm_movemask_epi8(hits))
                return pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    while (pos < length && !m_setSeparators[static_cast<unsigned char>(text[pos])])
        ++pos;
    return pos;
}

bool CSeparatorTokenizer::NextToken(std::u16string& strToken) {
    std::u16string_view token;
    const bool found = NextToken(token);
    strToken.assign(token);
    return found;
}
