#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Utf8.h"

namespace cli {

// Text from outside the program made safe to print on a terminal (see presentation::SafeUtf8):
// a file's text, or a file name or argument as it arrived.
inline std::string TerminalText(std::u16string_view text) {
    return presentation::SafeUtf8(text);
}
inline std::string TerminalText(std::string_view bytes) {
    return presentation::SafeUtf8(bytes);
}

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
