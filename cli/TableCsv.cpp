/*
 * Writes a plot style table as delimited text: WriteTableCsv goes through CCsvPieces, which leaves
 * the quoting to content::CsvFieldSize and WriteCsvField, while WriteTableData quotes by its own
 * rule in AppendDataField. Both write the StyleColumns titles as the first line, then one line per
 * style made of each column's cell text. Both hand text to `write` in chunks of about 128 KiB and
 * stop at the first write that fails. One CCellBuffer is passed to every cell-text call of a
 * table.
 */
#include "TableCsv.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CsvContent.h"
#include "StyleColumns.h"
#include "Utf8.h"

namespace cli {

namespace {

// Lines gather here and go to `write` in pieces of about kPiece bytes: a write per line would
// cost as much as making the line.
class CCsvPieces {
public:
    // The buffer starts an eighth larger than kPiece because EndLine flushes only once kPiece is
    // reached, so a line that crosses that mark usually fits without growing.
    explicit CCsvPieces(const TextSink& write)
        : m_write(write), m_nSize(kPiece + kPiece / 8),
          m_bytes(std::make_unique_for_overwrite<char[]>(m_nSize)) {}

    void Field(std::u16string_view text) {
        // Room reserves the size CsvFieldSize computes, and WriteCsvField returns the end of what
        // it wrote, so m_nUsed grows by the bytes actually written.
        char* out = Room(content::CsvFieldSize(text));
        m_nUsed = static_cast<std::size_t>(content::WriteCsvField(out, text) - m_bytes.get());
    }
    // False once a write failed.
    bool EndLine() {
        std::memcpy(Room(content::CsvLineEnd.size()), content::CsvLineEnd.data(),
                    content::CsvLineEnd.size());
        m_nUsed += content::CsvLineEnd.size();
        // With 100-byte lines, m_nUsed first reaches 131072 after 1311 lines, so that many lines
        // go out in one write.
        return m_nUsed < kPiece || Flush();
    }
    bool Flush() {
        const bool written = m_write(std::string_view(m_bytes.get(), m_nUsed));
        // The buffer is emptied even when the write fails, and every caller stops at that false.
        m_nUsed = 0;
        return written;
    }

private:
    static constexpr std::size_t kPiece = 128 * 1024;

    // The room is taken without being cleared: every byte is written before it is used.
    char* Room(std::size_t size) {
        if (m_nSize - m_nUsed < size) {
            // Growth doubles, or takes just what is needed: at the starting size of 147456 with
            // 1000 bytes used, a 400000-byte field grows the buffer to 401000.
            const std::size_t grown = std::max(m_nSize * 2, m_nUsed + size);
            auto bytes = std::make_unique_for_overwrite<char[]>(grown);
            std::memcpy(bytes.get(), m_bytes.get(), m_nUsed);
            m_bytes = std::move(bytes);
            m_nSize = grown;
        }
        return m_bytes.get() + m_nUsed;
    }

    const TextSink& m_write;
    std::size_t m_nSize;
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_nUsed = 0;
};

// Appends one field, quoted where a reader would otherwise split it.
void AppendDataField(std::string& line, std::u16string_view text) {
    const std::string bytes = ToUtf8(text);
    // A field is quoted only when it holds one of these bytes, with its quotes doubled: a"b,c
    // becomes "a""b,c".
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

bool WriteTableData(const CPlotStyleTable& table, DataFormat format, const TextSink& write) {
    const char separator = format == DataFormat::Tsv ? '\t' : ',';
    const std::string_view lineEnd = format == DataFormat::Tsv ? "\n" : "\r\n";
    std::string text;
    CCellBuffer room;
    // Every field is followed by a separator, so the line's last byte is overwritten with the
    // first byte of the line end and the rest is appended: "a,b," becomes "a,b\r\n".
    const auto endLine = [&](bool last) {
        text.back() = lineEnd[0];
        text.append(lineEnd.substr(1));
        // The last line always forces a write, so no text is left behind when the loop ends.
        if (!last && text.size() < 128 * 1024)
            return true;
        const bool written = write(text);
        text.clear();
        return written;
    };
    for (const CStyleColumn& column : StyleColumns) {
        AppendDataField(text, column.m_strTitle);
        text += separator;
    }
    // In a table without styles the title line is the last line, so it is written at once.
    if (!endLine(table.m_arrStyles.GetSize() == 0))
        return false;
    std::size_t left = table.m_arrStyles.GetSize();
    for (const CColorStyle& style : table.m_arrStyles) {
        for (const CStyleColumn& column : StyleColumns) {
            AppendDataField(text, column.m_pfnCellText(style, table, room));
            text += separator;
        }
        if (!endLine(--left == 0))
            return false;
    }
    return true;
}

bool WriteTableCsv(const CPlotStyleTable& table, const TextSink& write) {
    CCsvPieces pieces(write);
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

} // namespace cli
