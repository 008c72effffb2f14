#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A style's text (name, localized name, description): UTF-16, always zero-terminated, used like a
// read-only std::u16string and converted to one wherever one is wanted.
//
// A loaded table keeps its texts in its own memory beside the records (see CTableMemory), so a
// large table costs no allocation per text; such a text is borrowed from that memory. Every copy,
// and every text made from a string, owns its characters, so a style copied or moved out of its
// table stays valid after the table is gone.
class CStyleText {
public:
    CStyleText() noexcept = default;
    CStyleText(std::u16string_view text) { Own(text); }
    CStyleText(const char16_t* text) : CStyleText(std::u16string_view(text)) {}
    CStyleText(const std::u16string& text) : CStyleText(std::u16string_view(text)) {}
    CStyleText(const CStyleText& other) : CStyleText(other.View()) {}
    CStyleText(CStyleText&& other);
    CStyleText& operator=(const CStyleText& other);
    CStyleText& operator=(CStyleText&& other);
    ~CStyleText() { Release(); }

    // Points at `size` characters, followed by a zero, that outlive this text and never move.
    void Borrow(const char16_t* text, std::size_t size) noexcept {
        Release();
        m_pText = text;
        m_nSize = static_cast<std::uint32_t>(size);
    }

    const char16_t* data() const noexcept { return m_pText; }
    const char16_t* c_str() const noexcept { return m_pText; }
    std::size_t size() const noexcept { return m_nSize; }
    std::size_t length() const noexcept { return m_nSize; }
    bool empty() const noexcept { return m_nSize == 0; }
    const char16_t* begin() const noexcept { return m_pText; }
    const char16_t* end() const noexcept { return m_pText + m_nSize; }
    char16_t operator[](std::size_t index) const noexcept { return m_pText[index]; }

    std::u16string_view View() const noexcept { return {m_pText, m_nSize}; }
    operator std::u16string_view() const noexcept { return View(); }
    operator std::u16string() const { return std::u16string(View()); }

    friend bool operator==(const CStyleText& a, const CStyleText& b) noexcept {
        return a.View() == b.View();
    }
    friend bool operator==(const CStyleText& a, std::u16string_view b) noexcept {
        return a.View() == b;
    }
    friend bool operator==(const CStyleText& a, const std::u16string& b) noexcept {
        return a.View() == std::u16string_view(b);
    }
    friend bool operator==(const CStyleText& a, const char16_t* b) noexcept {
        return a.View() == std::u16string_view(b);
    }

private:
    void Own(std::u16string_view text);
    void Release() noexcept {
        if (m_bOwned)
            delete[] m_pText;
        m_pText = u"";
        m_nSize = 0;
        m_bOwned = false;
    }
    void Swap(CStyleText& other) noexcept;

    const char16_t* m_pText = u"";
    std::uint32_t m_nSize = 0; // a text is never longer than the 32-bit text it came from
    bool m_bOwned = false;
};
