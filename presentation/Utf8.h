#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace presentation {

// The length of the well-formed UTF-8 sequence that starts `bytes` (not empty), and its code
// point; 0 when the first byte does not start one (a stray continuation byte, a truncated or
// overlong sequence, an encoded surrogate, anything above U+10FFFF).
std::size_t WellFormedSequence(std::string_view bytes, char32_t& cp);

// Whether all of `bytes` is well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view bytes);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD, so the result is always valid UTF-8.
std::string ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16; each byte that does not belong to a well-formed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view bytes);

// Text from outside the program (a file's texts, file names, arguments) made safe to print on a
// terminal or to show as plain text, as UTF-8: every control character (U+0000..U+001F, DEL,
// U+0080..U+009F) and every character that changes the direction of the text (U+061C, U+200E,
// U+200F, U+202A..U+202E, U+2066..U+2069) becomes U+FFFD, so no byte a file or a name holds can
// move the cursor, retitle the window, show a name reversed or start a line that looks like one
// of ours. Everything else is kept as it is.

// A file's text; an unpaired surrogate also becomes U+FFFD.
std::string SafeUtf8(std::u16string_view text);

// A file name or argument as it arrived: UTF-8 on Windows, the file system's raw bytes elsewhere.
// Well-formed UTF-8 is kept; each byte that does not belong to a well-formed sequence (a stray
// continuation byte, a truncated or overlong sequence, an encoded surrogate, anything above
// U+10FFFF) becomes one U+FFFD, so a name in another encoding stays readable and the terminal's
// decoder never sees a broken sequence.
std::string SafeUtf8(std::string_view bytes);

} // namespace presentation
