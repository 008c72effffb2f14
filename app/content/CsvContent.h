#pragma once

#include <string>
#include <string_view>
#include <vector>

// The bytes of the exported CSV file: one line of titles, then one line per row; every text in
// the format "%-26s," (counted in UTF-16 code units), lines ending in CR LF, ISO 8859-1, nothing
// quoted. A character above U+00FF is written as '?'.
namespace content {

// One line (without its line end) from the texts of its fields.
std::string CsvLine(const std::vector<std::u16string>& fields);
// CR LF.
inline constexpr std::string_view CsvLineEnd = "\r\n";
// The whole file.
std::string CsvFile(const std::vector<std::u16string>& titles,
                    const std::vector<std::vector<std::u16string>>& rows);

} // namespace content
