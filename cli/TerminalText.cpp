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
