/*
 * Converts text between UTF-16 and UTF-8 and makes outside text printable, all on top of one
 * decoder, WellFormedSequence, which checks a single sequence at the front of a byte view.
 * IsWellFormedUtf8, FromUtf8 and the byte form of SafeUtf8 walk a view by dropping each decoded
 * sequence from its front. On a bad byte, the last two emit U+FFFD and step one byte, so decoding
 * picks up again at the next byte. ToUtf8 joins surrogate pairs before encoding with AppendUtf8,
 * and the UTF-16 SafeUtf8 runs through ToUtf8 and then the byte form.
 */
#include "Utf8.h"

#include "ShownCharacter.h"
#include "Utf8Append.h"

namespace presentation {

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

// Reads byte(0) unconditionally, so `bytes` must not be empty. The lead ranges leave out C0, C1
// (always overlong) and F5 and above (past U+10FFFF). `lowest` catches the remaining overlong
// forms: E0 80 80 decodes to 0, below 0x800, and is refused.
std::size_t WellFormedSequence(std::string_view bytes, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the view is refused before any byte past the end is read.
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = cp << 6 | (byte(i) & 0x3F);
    }
    // ED A0 80 decodes to 0xD800 and F4 90 80 80 to 0x110000; both are refused here, because the
    // lead-byte checks alone let them through.
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (cp < lowest || cp > 0x10FFFF || surrogate)
        return 0;
    return length;
}

bool IsWellFormedUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t cp = 0;
        const std::size_t length = WellFormedSequence(bytes, cp);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high unit followed by a low one is one code point: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        // A failed decode can leave a partly built value in cp, which is why it is set to U+FFFD
        // again below.
        char32_t cp = 0xFFFD;
        const std::size_t length = WellFormedSequence(bytes, cp);
        if (length == 0)
            cp = 0xFFFD;
        // Splits into a pair: for 0x1F600, 0xF600 >> 10 = 0x3D gives D83D, and 0xF600 & 0x3FF =
        // 0x200 gives DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        // A bad byte advances by one, so E2 82 'a' gives U+FFFD twice and then 'a': E2 fails on
        // 'a', then 82 is a stray continuation byte.
        bytes.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

std::string SafeUtf8(std::string_view bytes) {
    static constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t cp = 0;
        const std::size_t length = WellFormedSequence(bytes, cp);
        // cp is read only when length is nonzero, thanks to the short-circuit. A kept character is
        // copied as its original bytes, and a replaced one becomes the three-byte U+FFFD.
        if (length == 0 || IsControlOrDirection(cp))
            shown += Replacement;
        else
            shown += bytes.substr(0, length);
        bytes.remove_prefix(length == 0 ? 1 : length);
    }
    return shown;
}

std::string SafeUtf8(std::u16string_view text) {
    // ToUtf8 emits only well-formed sequences, so the byte form changes only control and direction
    // characters here.
    return SafeUtf8(std::string_view(ToUtf8(text)));
}

} // namespace presentation
