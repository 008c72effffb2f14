#pragma once

#include <array>
#include <string>
#include <string_view>

// Decodes 8-bit text from a Windows ANSI code page the way Windows does, including the bytes a
// page leaves undefined.
namespace plotstyle {

// The code pages Windows uses as ANSI code page: 874, 1250 to 1258, and 932, 936, 949, 950.
bool IsSupportedAnsiCodePage(unsigned codePage);

// The ANSI code page Windows would use for a POSIX locale name such as "de_DE.UTF-8" or "ja_JP";
// 1252 for "C", "POSIX", English and anything unknown.
unsigned AnsiCodePageForLocale(std::string_view localeName);

// The ANSI code page of the user's locale: LC_ALL, else LC_CTYPE, else LANG (Linux); the thread's
// ANSI code page (Windows).
unsigned CurrentAnsiCodePage();

// The whole text decoded at once.
std::u16string DecodeAnsi(std::string_view bytes, unsigned codePage);
inline std::u16string DecodeAnsi(std::string_view bytes) {
    return DecodeAnsi(bytes, CurrentAnsiCodePage());
}

// Decodes many short pieces of text from one code page quickly: single-byte pages through a table
// made once, pure ASCII pieces of multibyte pages directly (every supported page maps ASCII to
// itself), anything else through DecodeAnsi.
class CAnsiDecoder {
public:
    explicit CAnsiDecoder(unsigned codePage = CurrentAnsiCodePage());
    unsigned CodePage() const { return m_nCodePage; }
    // Replaces `out` with the decoded bytes, reusing its storage.
    void Decode(std::string_view bytes, std::u16string& out) const;

private:
    unsigned m_nCodePage;
    bool m_bSingleByte;
    std::array<char16_t, 256> m_table{};
};

} // namespace plotstyle
