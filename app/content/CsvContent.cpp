/*
 * Builds CSV lines and files by appending one padded field after another, each sized by
 * CsvFieldSize and written by WriteCsvField.
 */
#include "CsvContent.h"

namespace content {

namespace {

void AppendLine(std::string& out, const std::vector<std::u16string>& fields) {
    for (const std::u16string& field : fields)
        AppendCsvField(out, field);
}

} // namespace

void AppendCsvField(std::string& line, std::u16string_view text) {
    const std::size_t start = line.size();
    // The line grows by the field's exact size before WriteCsvField fills it, so the write stays
    // within the string.
    line.resize(start + CsvFieldSize(text));
    WriteCsvField(line.data() + start, text);
}

std::string CsvLine(const std::vector<std::u16string>& fields) {
    std::string line;
    line.reserve(fields.size() * (CsvFieldWidth + 1));
    AppendLine(line, fields);
    return line;
}

std::string CsvFile(const std::vector<std::u16string>& titles,
                    const std::vector<std::vector<std::u16string>>& rows) {
    std::string file;
    // Reserves room as if every field were exactly CsvFieldWidth wide; a longer text only makes
    // the string grow. For 3 titles and 10 rows: 11 × (3 × 27 + 2) = 913 bytes.
    file.reserve((rows.size() + 1) * (titles.size() * (CsvFieldWidth + 1) + CsvLineEnd.size()));
    AppendLine(file, titles);
    file.append(CsvLineEnd);
    for (const std::vector<std::u16string>& row : rows) {
        AppendLine(file, row);
        file.append(CsvLineEnd);
    }
    return file;
}

} // namespace content
