#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "NumberText.h"

// Where a cell text that the record does not hold is composed, so that a row of cells costs no
// allocation. A view from Text() lasts until the buffer is cleared or goes away.
class CCellBuffer {
public:
    std::u16string_view Text() const { return {m_chars.data(), m_nSize}; }

    CCellBuffer& Clear() {
        m_nSize = 0;
        return *this;
    }
    // Each appends. What would not fit is cut or left out; no cell comes near the room.
    CCellBuffer& Put(std::u16string_view text) {
        const std::size_t count = std::min(text.size(), m_chars.size() - m_nSize);
        std::copy_n(text.data(), count, m_chars.data() + m_nSize);
        m_nSize += count;
        return *this;
    }
    CCellBuffer& PutDecimal(std::int32_t value) {
        if (m_chars.size() - m_nSize >= presentation::kMaxDecimalChars)
            m_nSize = static_cast<std::size_t>(
                presentation::WriteDecimal(value, m_chars.data() + m_nSize) - m_chars.data());
        return *this;
    }
    CCellBuffer& PutFixedFour(double value) {
        char digits[presentation::kMaxNumberChars];
        return PutAscii(digits, presentation::WriteFixedFour(value, digits));
    }

private:
    CCellBuffer& PutAscii(const char* first, const char* last) {
        const auto count =
            std::min(static_cast<std::size_t>(last - first), m_chars.size() - m_nSize);
        std::copy_n(first, count, m_chars.data() + m_nSize);
        m_nSize += count;
        return *this;
    }

    // The longest cell: a lineweight of the largest double, in inches.
    std::array<char16_t, presentation::kMaxNumberChars + 1> m_chars;
    std::size_t m_nSize = 0;
};
