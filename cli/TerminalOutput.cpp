/*
 * Works out where text output goes and how it should look. DescribeOutput combines whether
 * standard output is a terminal, COLUMNS and LINES or the window size, NO_COLOR and the colour
 * mode, and the locale's character set into a TerminalOutput. The SGR functions read its m_bColor.
 * LocaleConverter reads m_bUtf8 and, outside Windows, returns a ConvertingBuffer that uses iconv
 * to translate UTF-8 into the locale's set one whole character at a time. That buffer's destructor
 * flushes into `out`, so `out` must outlive it.
 */
#include "TerminalOutput.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#else
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace cli {

namespace {

std::size_t SizeFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const long columns = std::strtol(text, &end, 10);
    // Only whole decimal text from 1 to 99999 counts: "80" gives 80, while "80x", "", "0" and "-5"
    // give 0, which means unset.
    return *text != '\0' && *end == '\0' && columns > 0 && columns < 100000
               ? static_cast<std::size_t>(columns)
               : 0;
}

bool StandardOutputIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return ::isatty(STDOUT_FILENO) != 0;
#endif
}

// The terminal's columns and lines; 0 where unknown.
std::pair<std::size_t, std::size_t> TerminalSize() {
#ifndef _WIN32
    // The window size is asked for only outside Windows; on Windows it is always unknown.
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
        return {size.ws_col, size.ws_row};
#endif
    return {0, 0};
}

// The character set of the user's locale, without changing the program's own.
std::string LocaleCodeset() {
#ifdef _WIN32
    return "UTF-8";
#else
    // newlocale reads the environment's locale into a separate object, so the program's global
    // locale stays as it is.
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return "ANSI_X3.4-1968"; // an unknown locale falls back to C
    std::string codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return codeset;
#endif
}

// The codeset is taken by value so that a copy can be uppercased; "utf-8" and "utf8" both match.
bool IsUtf8(std::string codeset) {
    for (char& ch : codeset)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return codeset == "UTF-8" || codeset == "UTF8";
}

#ifndef _WIN32
// Converts whole UTF-8 sequences as they arrive; a sequence split between two writes waits.
class ConvertingBuffer : public std::streambuf {
public:
    // If iconv_open fails it returns (iconv_t)-1, which every later use checks; each non-ASCII
    // character then becomes "?".
    ConvertingBuffer(std::ostream& out, const std::string& codeset)
        : m_out(out), m_convert(::iconv_open(codeset.c_str(), "UTF-8")) {}
    ~ConvertingBuffer() override {
        sync();
        if (m_convert != reinterpret_cast<iconv_t>(-1))
            ::iconv_close(m_convert);
    }

protected:
    // No put area is ever set, so every single character arrives here. An eof still reports
    // success through not_eof.
    int_type overflow(int_type ch) override {
        if (ch != traits_type::eof())
            m_pending.push_back(static_cast<char>(ch));
        return ch == traits_type::eof() ? traits_type::not_eof(ch) : ch;
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        m_pending.append(text, static_cast<std::size_t>(size));
        // Text is converted only once more than 64 KiB is pending, or at sync.
        if (m_pending.size() > 64 * 1024)
            Convert();
        return size;
    }
    int sync() override {
        Convert();
        m_out.flush();
        return m_out ? 0 : -1;
    }

private:
    void Convert() {
        std::string converted;
        std::size_t at = 0;
        while (at < m_pending.size()) {
            const std::size_t length = SequenceLength(at);
            if (length == 0)
                break; // incomplete: wait for the rest
            AppendCharacter(std::string_view(m_pending).substr(at, length), converted);
            at += length;
        }
        m_pending.erase(0, at);
        m_out.write(converted.data(), static_cast<std::streamsize>(converted.size()));
    }
    std::size_t SequenceLength(std::size_t at) const {
        const auto lead = static_cast<unsigned char>(m_pending[at]);
        // The lead byte gives the length, so 0xE2 starts three bytes. Anything below 0xC0,
        // including a stray continuation byte, counts as one byte, and iconv then turns an invalid
        // byte into "?".
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        return at + length <= m_pending.size() ? length : 0;
    }
    void AppendCharacter(std::string_view character, std::string& converted) {
        if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80) {
            converted += character[0];
            return;
        }
        if (character == "\xE2\x86\x92") { // the arrow reads as two characters everywhere
            converted += "->";
            return;
        }
        char buffer[16];
        char* in = const_cast<char*>(character.data());
        std::size_t inLeft = character.size();
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        // A character counts as converted only when iconv took all of its bytes into the 16-byte
        // buffer.
        if (m_convert != reinterpret_cast<iconv_t>(-1) &&
            ::iconv(m_convert, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
            inLeft == 0) {
            converted.append(buffer, static_cast<std::size_t>(out - buffer));
        } else {
            converted += '?';
        }
        // The converter's shift state is reset after each character, so every character starts
        // from the initial state.
        if (m_convert != reinterpret_cast<iconv_t>(-1))
            ::iconv(m_convert, nullptr, nullptr, nullptr, nullptr);
    }

    std::ostream& m_out;
    iconv_t m_convert;
    std::string m_pending;
};
#endif

} // namespace

TerminalOutput DescribeOutput(const std::ostream& out, std::string_view colorMode) {
    TerminalOutput terminal;
    // Only the std::cout object can count as a terminal, whatever device another stream writes to.
    terminal.m_bTerminal = &out == &std::cout && StandardOutputIsTerminal();
    // COLUMNS is read even when the output is not a terminal, so piped output can still be wrapped
    // at a width the user chose.
    terminal.m_nWidth = SizeFromEnvironment("COLUMNS");
    if (terminal.m_bTerminal) {
        const auto [columns, lines] = TerminalSize();
        if (terminal.m_nWidth == 0)
            terminal.m_nWidth = columns;
        terminal.m_nHeight = SizeFromEnvironment("LINES");
        if (terminal.m_nHeight == 0)
            terminal.m_nHeight = lines;
    }
    const char* noColor = std::getenv("NO_COLOR");
    const bool noColorSet = noColor != nullptr && *noColor != '\0';
    // "always" colours even a pipe or a file. "never", or any value other than these two, turns
    // colour off.
    terminal.m_bColor =
        colorMode == "always" || (colorMode == "auto" && terminal.m_bTerminal && !noColorSet);
    terminal.m_bUtf8 = IsUtf8(LocaleCodeset());
    return terminal;
}

std::string_view Bold(const TerminalOutput& terminal) {
    return terminal.m_bColor ? "\x1b[1m" : "";
}
std::string_view Red(const TerminalOutput& terminal) {
    return terminal.m_bColor ? "\x1b[31m" : "";
}
std::string_view Green(const TerminalOutput& terminal) {
    return terminal.m_bColor ? "\x1b[32m" : "";
}
std::string_view Plain(const TerminalOutput& terminal) {
    return terminal.m_bColor ? "\x1b[0m" : "";
}

std::unique_ptr<std::streambuf> LocaleConverter(std::ostream& out, const TerminalOutput& terminal) {
#ifdef _WIN32
    (void)out;
    (void)terminal;
    return nullptr;
#else
    // A UTF-8 locale needs no conversion, and the null result tells the caller to write directly.
    if (terminal.m_bUtf8)
        return nullptr;
    return std::make_unique<ConvertingBuffer>(out, LocaleCodeset());
#endif
}

} // namespace cli
