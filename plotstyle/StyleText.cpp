/*
 * Implements the owning side of a style text: it copies a view into a new zero-terminated buffer,
 * and it moves or assigns by swapping with a temporary.
 */
#include "StyleText.h"

#include <cstring>
#include <stdexcept>
#include <utility>

CStyleText::CStyleText(CStyleText&& other) {
    if (other.m_bOwned)
        Swap(other);
    else
        Own(other.View()); // a borrowed text may belong to a table that goes away first
}

// The temporary takes this text's old buffer and releases it on leaving scope; if the copy throws,
// this text is unchanged.
CStyleText& CStyleText::operator=(const CStyleText& other) {
    if (this != &other) {
        CStyleText copy(other);
        Swap(copy);
    }
    return *this;
}

CStyleText& CStyleText::operator=(CStyleText&& other) {
    if (this != &other) {
        CStyleText moved(std::move(other));
        Swap(moved);
    }
    return *this;
}

void CStyleText::Own(std::u16string_view text) {
    if (text.empty())
        return;
    // The size is kept in 32 bits, so a longer view cannot be stored.
    if (text.size() > UINT32_MAX)
        throw std::length_error("CStyleText: text too long");
    char16_t* copy = new char16_t[text.size() + 1];
    std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    copy[text.size()] = u'\0';
    m_pText = copy;
    m_nSize = static_cast<std::uint32_t>(text.size());
    m_bOwned = true;
}

void CStyleText::Swap(CStyleText& other) noexcept {
    std::swap(m_pText, other.m_pText);
    std::swap(m_nSize, other.m_nSize);
    std::swap(m_bOwned, other.m_bOwned);
}
