#pragma once

// The C0 and C1 controls and DEL, and the format characters that reorder what follows them on
// the line: the bidirectional embeddings, overrides and isolates and the three direction marks.
// Any of these in a name could make it read as another name, so what shows a name shows each of
// them as a visible mark instead.
constexpr bool IsControlOrDirection(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E ||
           cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}
