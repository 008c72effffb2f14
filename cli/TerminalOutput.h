#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// What the text commands (show, diff) need to know of where their output goes: whether it is a
// terminal, how wide, whether to colour it, and the locale's character set.
namespace cli {

struct TerminalOutput {
    bool m_bTerminal = false;
    std::size_t m_nWidth = 0;  // 0: do not wrap
    std::size_t m_nHeight = 0; // lines on the screen, for a terminal; 0: unknown
    bool m_bColor = false;
    bool m_bUtf8 = true; // false: the locale's character set is another one
};

// Describes `out`: a terminal only when it is standard output and that is a terminal; the width
// from COLUMNS, else the terminal's; colour by `colorMode` ("auto", "always", "never"): "auto"
// colours a terminal when NO_COLOR is unset or empty. The height, for a terminal only, from LINES,
// else the terminal's.
TerminalOutput DescribeOutput(const std::ostream& out, std::string_view colorMode);

// SGR sequences, empty when colour is off.
std::string_view Bold(const TerminalOutput& terminal);
std::string_view Red(const TerminalOutput& terminal);
std::string_view Green(const TerminalOutput& terminal);
std::string_view Plain(const TerminalOutput& terminal);

// Where the locale's character set is not UTF-8, a buffer that converts the UTF-8 written to it
// into that set, "?" for each character it cannot hold ("->" for the arrow "→"), before passing
// it on to `out`. Null when no conversion is needed.
std::unique_ptr<std::streambuf> LocaleConverter(std::ostream& out, const TerminalOutput& terminal);

} // namespace cli
