#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Text from outside the program (a file's texts, file names, arguments) made safe to print on a
// terminal, as UTF-8: every control character (U+0000..U+001F, DEL, U+0080..U+009F) and every
// character that changes the direction of the text (U+061C, U+200E, U+200F, U+202A..U+202E,
// U+2066..U+2069) becomes U+FFFD, so no byte a file or a name holds can move the cursor, retitle
// the window, show a name reversed or start a line that looks like one of ours. Everything else
// is kept as it is.

// A file's text; an unpaired surrogate also becomes U+FFFD.
std::string TerminalText(std::u16string_view text);

// A file name or argument as it arrived: UTF-8 on Windows, the file system's raw bytes elsewhere.
// Well-formed UTF-8 is kept; each byte that does not belong to a well-formed sequence (a stray
// continuation byte, a truncated or overlong sequence, an encoded surrogate, anything above
// U+10FFFF) becomes one U+FFFD, so a name in another encoding stays readable and the terminal's
// decoder never sees a broken sequence.
std::string TerminalText(std::string_view bytes);

// The columns a UTF-8 text takes on a terminal: one per code point, which is what the texts of
// these tables and the program's own take.
std::size_t TerminalColumns(std::string_view utf8);

// Splits `text` into lines of at most `width` columns, at spaces where there are any.
std::vector<std::string_view> WrapColumns(std::string_view text, std::size_t width);

// A help text with every line that is wider than `width` columns wrapped: an option's
// description goes on under itself (the column after the option's names), any other line under
// its own indent.
std::string WrapHelp(std::string_view help, std::size_t width);

} // namespace cli
