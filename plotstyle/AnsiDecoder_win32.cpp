#include "AnsiDecoder.h"

#include <climits>
#include <windows.h>

namespace plotstyle {

unsigned CurrentAnsiCodePage() {
    DWORD codePage = 0;
    if (::GetLocaleInfoW(::GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                         reinterpret_cast<LPWSTR>(&codePage),
                         sizeof codePage / sizeof(WCHAR)) == 0 ||
        codePage == CP_ACP)
        return ::GetACP(); // a locale without an ANSI page of its own uses the system's
    return codePage;
}

// MultiByteToWideChar keeps no state between calls: there is nothing to open or close.
CMultiByteConverter::CMultiByteConverter(unsigned codePage) : m_nCodePage(codePage) {}

CMultiByteConverter::~CMultiByteConverter() = default;

std::size_t CMultiByteConverter::Decode(std::string_view bytes, char16_t* target) {
    UINT page = 1252;
    if (m_nCodePage == CurrentAnsiCodePage())
        page = CP_THREAD_ACP;
    else if (IsSupportedAnsiCodePage(m_nCodePage))
        page = m_nCodePage;

    // No byte of these pages gives more than one UTF-16 unit, so the input's length is room
    // enough. MultiByteToWideChar counts in int: a longer text goes in pieces, each ending just
    // after a byte below 0x40, which no double-byte page uses inside a character.
    std::size_t produced = 0;
    while (!bytes.empty()) {
        std::size_t piece = bytes.size();
        if (piece > INT_MAX) {
            piece = INT_MAX;
            for (std::size_t i = INT_MAX; i > 0; --i) {
                if (static_cast<unsigned char>(bytes[i - 1]) < 0x40) {
                    piece = i;
                    break;
                }
            }
        }
        const int units = ::MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(piece),
                                                reinterpret_cast<wchar_t*>(target + produced),
                                                static_cast<int>(piece));
        produced += static_cast<std::size_t>(units);
        bytes.remove_prefix(piece);
    }
    return produced;
}

std::size_t CMultiByteConverter::DecodeQuickly(std::string_view bytes, char16_t* target) {
    return Decode(bytes, target);
}

std::u16string DecodeAnsi(std::string_view bytes, unsigned codePage) {
    std::u16string result(bytes.size(), u'\0');
    result.resize(CMultiByteConverter(codePage).Decode(bytes, result.data()));
    return result;
}

} // namespace plotstyle
