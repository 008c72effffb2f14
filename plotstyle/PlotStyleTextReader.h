#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "AnsiDecoder.h"
#include "PlotStyleTable.h"

// Reads a plot style text into a table line by line, as the text arrives in pieces, so that the
// whole text never has to be held at once. Lines end at CR and LF; each line is trimmed and goes
// through the line rules. Lines of pure ASCII are read as bytes; any other line is decoded to
// UTF-16 first, with one decoder for the whole text.
class CPlotStyleTextReader {
public:
    // Fills `table`, which the caller has emptied, from the text that follows.
    explicit CPlotStyleTextReader(CPlotStyleTable& table,
                                  plotstyle::CAnsiDecoder decoder = plotstyle::CAnsiDecoder());
    CPlotStyleTextReader(const CPlotStyleTextReader&) = delete;
    CPlotStyleTextReader& operator=(const CPlotStyleTextReader&) = delete;

    // Reads the complete lines at the start of `text`, the next piece of the text, which holds no
    // zero byte. Returns how many bytes it took: everything up to the last CR or LF; the rest
    // begins a line that the next piece goes on with, and must start that piece. With `bLast` the
    // text ends here, so the last line needs no line end and everything is taken. However the text
    // is cut, each byte is searched for a line end once.
    std::size_t Read(std::string_view text, bool bLast);

private:
    template <typename Char> void ReadLine(std::basic_string_view<Char> line);
    template <typename Char> void ApplyProperty(std::basic_string_view<Char> line);
    template <typename Char> void ApplyTableSetting(std::basic_string_view<Char> line);

    CPlotStyleTable& m_table;
    plotstyle::CAnsiDecoder m_decoder;
    int m_nSection;
    CColorStyle* m_pCurrent = nullptr;      // the record opened last, if any
    std::unique_ptr<char16_t[]> m_pDecoded; // the last line that was not pure ASCII, decoded
    std::size_t m_nDecodedCapacity = 0;
    std::size_t m_nSearched = 0; // bytes of the unfinished line already searched for its end
    unsigned m_nSearchedHighBits = 0;
};
