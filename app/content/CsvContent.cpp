#include "CsvContent.h"

#include <algorithm>

namespace content {

namespace {

constexpr std::size_t FieldWidth = 26;

// Appends one field as "%-26s," would write it, one byte per UTF-16 code unit, so the width in
// bytes is always the width counted in code units.
void AppendField(std::string& line, std::u16string_view text) {
    const std::size_t start = line.size();
    line.resize(start + std::max(text.size(), FieldWidth) + 1, ' ');
    char* out = line.data() + start;
    for (char16_t unit : text)
        *out++ = unit <= 0xFF ? static_cast<char>(static_cast<unsigned char>(unit)) : '?';
    line.back() = ',';
}

void AppendLine(std::string& out, const std::vector<std::u16string>& fields) {
    for (const std::u16string& field : fields)
        AppendField(out, field);
}

} // namespace

std::string CsvLine(const std::vector<std::u16string>& fields) {
    std::string line;
    line.reserve(fields.size() * (FieldWidth + 1));
    AppendLine(line, fields);
    return line;
}

std::string CsvFile(const std::vector<std::u16string>& titles,
                    const std::vector<std::vector<std::u16string>>& rows) {
    std::string file;
    file.reserve((rows.size() + 1) * (titles.size() * (FieldWidth + 1) + CsvLineEnd.size()));
    AppendLine(file, titles);
    file.append(CsvLineEnd);
    for (const std::vector<std::u16string>& row : rows) {
        AppendLine(file, row);
        file.append(CsvLineEnd);
    }
    return file;
}

} // namespace content
