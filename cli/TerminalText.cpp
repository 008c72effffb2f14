/*
 * Measures and wraps UTF-8 text, counting each code point as one column. WrapColumns breaks text
 * at the last space that fits the width, or in the middle of a word when there is none. WrapHelp
 * applies it to each over-long line of help text and hangs the continuation lines under the column
 * where that line's description starts.
 */
#include "TerminalText.h"

#include <algorithm>

namespace cli {

std::size_t TerminalColumns(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char ch) {
        // Continuation bytes (10xxxxxx) are skipped, so a two-byte "é" counts as one column.
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

namespace {

// The byte at which the first `columns` code points end.
std::size_t Prefix(std::string_view utf8, std::size_t columns) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < utf8.size(); ++at) {
        // The loop stops at the lead byte of code point number `columns`: "abc" with 2 gives byte
        // 2.
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && seen++ == columns)
            break;
    }
    return at;
}

// Where a help line's description starts: after the first run of two or more spaces that follows
// text; its own indent when there is none.
std::size_t DescriptionColumn(std::string_view line) {
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    const std::size_t gap = line.find("  ", indent);
    // An unindented line is not treated as an option line, so its continuations hang at column 0.
    if (indent == 0 || gap == std::string_view::npos)
        return indent;
    // For "  -h, --help  Show help" the indent is 2, the first double space is at 12, and the
    // description starts at 14.
    return std::min(line.find_first_not_of(' ', gap), line.size());
}

} // namespace

std::vector<std::string_view> WrapColumns(std::string_view text, std::size_t width) {
    std::vector<std::string_view> lines;
    while (TerminalColumns(text) > width) {
        const std::size_t limit = Prefix(text, width);
        // rfind searches at and before `limit`, so a space just past the last column that fits is
        // a valid cut: "aaa bbb ccc" at width 7 cuts at byte 7, leaving "aaa bbb", and the space
        // is dropped.
        std::size_t cut = text.rfind(' ', limit);
        const bool atSpace = cut != std::string_view::npos && cut > 0;
        // With no usable space, or with a space only at byte 0, the word is cut at the width.
        if (!atSpace)
            cut = limit;
        lines.push_back(text.substr(0, cut));
        text.remove_prefix(atSpace ? cut + 1 : cut);
    }
    lines.push_back(text);
    return lines;
}

std::string WrapHelp(std::string_view help, std::size_t width) {
    constexpr std::size_t kLeastText = 20; // narrower than this, a description starts at the left
    std::string wrapped;
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t newline = help.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? help.size() : newline;
        const std::string_view line = help.substr(start, end - start);
        start = end + 1;
        if (TerminalColumns(line) <= width) {
            wrapped += line;
        } else {
            std::size_t hang = DescriptionColumn(line);
            // With a width of 30 and a description column of 14, 14 + 20 is more than 30, so the
            // continuations start at the left.
            if (hang + kLeastText > width)
                hang = 0;
            // The first `hang` columns stay on the first line untouched, and only the text after
            // them is wrapped to the width that remains.
            const std::size_t head = Prefix(line, hang);
            const std::vector<std::string_view> pieces =
                WrapColumns(line.substr(head), width - hang);
            wrapped += line.substr(0, head);
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (i > 0)
                    wrapped.append("\n").append(hang, ' ');
                wrapped += pieces[i];
            }
        }
        if (newline != std::string_view::npos)
            wrapped += '\n';
    }
    return wrapped;
}

} // namespace cli
