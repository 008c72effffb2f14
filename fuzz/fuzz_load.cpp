// A whole file's bytes through the load, which must give the outcome and the table of the plain
// reference load; then every cell text of every record and the CSV file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CsvContent.h"
#include "PlotStyleFile.h"
#include "ReferenceLoad.h"
#include "StyleColumns.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CPlotStyleTable table, expected;
    const plotstyle::LoadOutcome outcome = plotstyle::LoadPlotStyleBytes({data, size}, table);
    if (reference::LoadBytes({data, size}, expected) != outcome || !(table == expected))
        __builtin_trap();
    if (outcome != plotstyle::LoadOutcome::Loaded)
        return 0;
    std::vector<std::vector<std::u16string>> rows;
    for (const CColorStyle& style : table.m_arrStyles)
        rows.push_back(FormatStyleRow(style, table));
    const std::string csv = content::CsvFile(StyleColumnTitles(), rows);
    // No text can hold a line break, so the file has exactly one line per row and the titles.
    std::size_t lines = 0;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2))
        ++lines;
    if (lines != rows.size() + 1)
        __builtin_trap();
    return 0;
}
