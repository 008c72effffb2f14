#include "TerminalText.h"

#include "Utf8.h"

namespace cli {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

// The C0 and C1 controls and DEL, and the format characters that reorder what follows them on
// the line: the bidirectional embeddings, overrides and isolates and the three direction marks.
// Any of these in a name could make it read as another name.
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E ||
           cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// The length of the well-formed UTF-8 sequence that starts `bytes`, and its code point; 0 when
// the first byte does not start one.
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
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (byte(i) & 0x3F);
    }
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (cp < lowest || cp > 0x10FFFF || surrogate)
        return 0;
    return length;
}

} // namespace

std::string TerminalText(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t cp = 0;
        const std::size_t length = WellFormedSequence(bytes, cp);
        if (length == 0 || IsControl(cp))
            shown += Replacement;
        else
            shown += bytes.substr(0, length);
        bytes.remove_prefix(length == 0 ? 1 : length);
    }
    return shown;
}

std::string TerminalText(std::u16string_view text) {
    return TerminalText(std::string_view(ToUtf8(text)));
}

} // namespace cli
