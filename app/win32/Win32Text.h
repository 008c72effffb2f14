#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// UTF-16 texts of the program and the system's wide strings are the same code units.
namespace win32 {

inline std::wstring WideString(std::u16string_view text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::u16string U16String(std::wstring_view text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

// The text as the system's writable, zero-terminated buffer, for calls that take LPWSTR only
// to read it, or to fill the room the string already has.
inline wchar_t* WritablePointer(std::u16string& text) {
    return reinterpret_cast<wchar_t*>(text.data());
}

// The text with its lines ended by CR LF, as edit controls and the clipboard take it.
inline std::wstring CrLf(std::u16string_view text) {
    std::wstring crlf;
    crlf.reserve(text.size() + text.size() / 8 + 1);
    for (char16_t unit : text) {
        if (unit == u'\n')
            crlf += L'\r';
        crlf += static_cast<wchar_t>(unit);
    }
    return crlf;
}

// Copies as much of the text as fits into a system buffer of `room` characters, always ending it
// with a zero (nothing for no buffer).
inline void CopyText(std::u16string_view text, wchar_t* buffer, int room) {
    if (buffer == nullptr || room <= 0)
        return;
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(room) - 1);
    std::copy_n(text.data(), length, reinterpret_cast<char16_t*>(buffer));
    buffer[length] = L'\0';
}

} // namespace win32
