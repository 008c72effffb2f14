#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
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

// Decodes text of one code page with the system's converter (iconv on Linux, MultiByteToWideChar on
// Windows), opened once and used for many texts.
class CMultiByteConverter {
public:
    explicit CMultiByteConverter(unsigned codePage);
    ~CMultiByteConverter();
    CMultiByteConverter(const CMultiByteConverter&) = delete;
    CMultiByteConverter& operator=(const CMultiByteConverter&) = delete;
    // Decodes into `target`, which has room for bytes.size() units, and returns how many units
    // it wrote (never more than there are bytes).
    std::size_t Decode(std::string_view bytes, char16_t* target);
    // The same result, for the many short texts of a load: where the system's converter costs a
    // call per text, its results for each byte and pair of bytes are looked up instead.
    std::size_t DecodeQuickly(std::string_view bytes, char16_t* target);

private:
    unsigned m_nCodePage;
    void* m_pHandle = nullptr; // the open converter, where the system has one
    std::string m_strScratch;  // converted bytes, before they become UTF-16 units
};

// Decodes many short pieces of text from one code page quickly: single-byte pages through a table
// made once, pure ASCII pieces of multibyte pages directly (every supported page maps ASCII to
// itself), anything else through DecodeAnsi.
class CAnsiDecoder {
public:
    explicit CAnsiDecoder(unsigned codePage = CurrentAnsiCodePage());
    // A copy opens a converter of its own when it first needs one.
    CAnsiDecoder(const CAnsiDecoder& other);
    CAnsiDecoder& operator=(const CAnsiDecoder& other);
    CAnsiDecoder(CAnsiDecoder&&) noexcept = default;
    CAnsiDecoder& operator=(CAnsiDecoder&&) noexcept = default;
    ~CAnsiDecoder();
    unsigned CodePage() const { return m_nCodePage; }
    // Decodes into `target`, which has room for bytes.size() units, and returns how many units
    // it wrote (never more than there are bytes).
    std::size_t Decode(std::string_view bytes, char16_t* target) const {
        const std::size_t ascii = WidenAscii(bytes, target);
        return ascii == bytes.size() ? ascii : DecodeRest(bytes, ascii, target);
    }
    void Decode(std::string_view bytes, std::u16string& out) const {
        out.resize(bytes.size());
        out.resize(Decode(bytes, out.data()));
    }

private:
    // Widens the leading ASCII bytes, sixteen at a time where the processor allows it, and
    // returns how many it widened. Every supported page maps ASCII to itself.
    static std::size_t WidenAscii(std::string_view bytes, char16_t* target) {
        std::size_t i = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= bytes.size(); i += 16) {
            const __m128i chunk =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
            if (_mm_movemask_epi8(chunk) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                             _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 8),
                             _mm_unpackhi_epi8(chunk, zero));
        }
        // Most lines are shorter than sixteen bytes: eight, then four at a time.
        if (i + 8 <= bytes.size()) {
            const __m128i chunk =
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes.data() + i));
            if ((_mm_movemask_epi8(chunk) & 0xFF) == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                                 _mm_unpacklo_epi8(chunk, zero));
                i += 8;
            }
        }
        if (i + 4 <= bytes.size()) {
            std::int32_t four;
            std::memcpy(&four, bytes.data() + i, 4);
            const __m128i chunk = _mm_cvtsi32_si128(four);
            if ((_mm_movemask_epi8(chunk) & 0xF) == 0) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(target + i),
                                 _mm_unpacklo_epi8(chunk, zero));
                i += 4;
            }
        }
#endif
        for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i)
            target[i] = static_cast<char16_t>(bytes[i]);
        return i;
    }
    std::size_t DecodeRest(std::string_view bytes, std::size_t done, char16_t* target) const;

    unsigned m_nCodePage;
    bool m_bSingleByte;
    std::array<char16_t, 256> m_table{};
    // Multibyte pages: opened on the first text that is not pure ASCII, then kept, since opening
    // a converter costs far more than converting a line.
    mutable std::unique_ptr<CMultiByteConverter> m_converter;
};

} // namespace plotstyle
