#include "TableExport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CsvContent.h"
#include "StyleColumns.h"
#include "Utf8.h"

namespace content {

namespace {

// Lines gather here and go to `write` in pieces of about kPiece bytes: a write per line would
// cost as much as making the line.
class CCsvPieces {
public:
    CCsvPieces(const TextSink& write, CellTexts texts)
        : m_write(write), m_texts(texts), m_nSize(kPiece + kPiece / 8),
          m_bytes(std::unique_ptr<char[]>(new char[m_nSize])) {}

    void Field(std::u16string_view text) {
        char* out = Room(CsvFieldSize(text, m_texts));
        m_nUsed = static_cast<std::size_t>(WriteCsvField(out, text, m_texts) - m_bytes.get());
    }
    // False once a write failed.
    bool EndLine() {
        std::memcpy(Room(CsvLineEnd.size()), CsvLineEnd.data(), CsvLineEnd.size());
        m_nUsed += CsvLineEnd.size();
        return m_nUsed < kPiece || Flush();
    }
    bool Flush() {
        const bool written = m_write(std::string_view(m_bytes.get(), m_nUsed));
        m_nUsed = 0;
        return written;
    }

private:
    static constexpr std::size_t kPiece = 128 * 1024;

    // The room is taken without being cleared: every byte is written before it is used.
    char* Room(std::size_t size) {
        if (m_nSize - m_nUsed < size) {
            const std::size_t grown = std::max(m_nSize * 2, m_nUsed + size);
            std::unique_ptr<char[]> bytes(new char[grown]);
            std::memcpy(bytes.get(), m_bytes.get(), m_nUsed);
            m_bytes = std::move(bytes);
            m_nSize = grown;
        }
        return m_bytes.get() + m_nUsed;
    }

    const TextSink& m_write;
    CellTexts m_texts;
    std::size_t m_nSize;
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_nUsed = 0;
};

// Appends one field of the data formats: guarded where a spreadsheet would take it as a formula,
// then, for RFC 4180, quoted where a reader would otherwise split it; for TSV, with what would
// split it made a space.
void AppendDataField(std::string& line, std::u16string_view text, DataFormat format,
                     CellTexts texts) {
    std::u16string guarded;
    if (NeedsFormulaGuard(text, texts)) {
        guarded.reserve(text.size() + 1);
        guarded += FormulaGuard;
        guarded += text;
        text = guarded;
    }
    if (format == DataFormat::Tsv) {
        if (std::any_of(text.begin(), text.end(), BreaksTabSeparatedCell)) {
            if (guarded.empty())
                guarded = text;
            std::replace_if(guarded.begin(), guarded.end(), BreaksTabSeparatedCell, u' ');
            text = guarded;
        }
        line += presentation::ToUtf8(text);
        return;
    }
    const std::string bytes = presentation::ToUtf8(text);
    if (bytes.find_first_of(",\"\t\r\n") == std::string::npos) {
        line += bytes;
        return;
    }
    line += '"';
    for (char ch : bytes) {
        if (ch == '"')
            line += '"';
        line += ch;
    }
    line += '"';
}

} // namespace

namespace {

// The data formats' writer over `count` styles, the nth of them given by `styleAt`.
template <typename StyleAt>
bool WriteDataRows(const CPlotStyleTable& table, std::size_t count, StyleAt styleAt,
                   DataFormat format, const TextSink& write, CellTexts texts) {
    const char separator = format == DataFormat::Tsv ? '\t' : ',';
    const std::string_view lineEnd = format == DataFormat::Tsv ? "\n" : "\r\n";
    std::string text;
    CCellBuffer room;
    const auto endLine = [&](bool last) {
        text.back() = lineEnd[0];
        text.append(lineEnd.substr(1));
        if (!last && text.size() < 128 * 1024)
            return true;
        const bool written = write(text);
        text.clear();
        return written;
    };
    for (const CStyleColumn& column : StyleColumns) {
        AppendDataField(text, column.m_strTitle, format, texts);
        text += separator;
    }
    if (!endLine(count == 0))
        return false;
    for (std::size_t n = 0; n < count; ++n) {
        const CColorStyle& style = styleAt(n);
        for (const CStyleColumn& column : StyleColumns) {
            AppendDataField(text, column.m_pfnCellText(style, table, room), format, texts);
            text += separator;
        }
        if (!endLine(n + 1 == count))
            return false;
    }
    return true;
}

} // namespace

bool WriteTableData(const CPlotStyleTable& table, DataFormat format, const TextSink& write,
                    CellTexts texts) {
    return WriteDataRows(
        table, table.m_arrStyles.GetSize(),
        [&](std::size_t n) -> const CColorStyle& { return table.m_arrStyles.GetAt(n); }, format,
        write, texts);
}

bool WriteTableData(const CPlotStyleTable& table, std::span<const std::size_t> rows,
                    DataFormat format, const TextSink& write, CellTexts texts) {
    const std::size_t size = table.m_arrStyles.GetSize();
    // A position past the table's end is left out: it names no style.
    std::size_t count = 0;
    for (const std::size_t row : rows)
        count += row < size ? 1 : 0;
    std::size_t next = 0;
    return WriteDataRows(
        table, count,
        [&](std::size_t) -> const CColorStyle& {
            while (rows[next] >= size)
                ++next;
            return table.m_arrStyles.GetAt(rows[next++]);
        },
        format, write, texts);
}

bool WriteTableCsv(const CPlotStyleTable& table, const TextSink& write, CellTexts texts) {
    CCsvPieces pieces(write, texts);
    for (const CStyleColumn& column : StyleColumns)
        pieces.Field(column.m_strTitle);
    if (!pieces.EndLine())
        return false;
    CCellBuffer room;
    for (const CColorStyle& style : table.m_arrStyles) {
        for (const CStyleColumn& column : StyleColumns)
            pieces.Field(column.m_pfnCellText(style, table, room));
        if (!pieces.EndLine())
            return false;
    }
    return pieces.Flush();
}

} // namespace content
