#include "TableCsv.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CsvContent.h"
#include "StyleColumns.h"

namespace cli {

namespace {

// Lines gather here and go to `write` in pieces of about kPiece bytes: a write per line would
// cost as much as making the line.
class CCsvPieces {
public:
    explicit CCsvPieces(const TextSink& write) : m_write(write), m_bytes(kPiece + kPiece / 8) {}

    void Field(std::u16string_view text) {
        char* out = Room(content::CsvFieldSize(text));
        m_nUsed = static_cast<std::size_t>(content::WriteCsvField(out, text) - m_bytes.data());
    }
    // False once a write failed.
    bool EndLine() {
        std::memcpy(Room(content::CsvLineEnd.size()), content::CsvLineEnd.data(),
                    content::CsvLineEnd.size());
        m_nUsed += content::CsvLineEnd.size();
        return m_nUsed < kPiece || Flush();
    }
    bool Flush() {
        const bool written = m_write(std::string_view(m_bytes.data(), m_nUsed));
        m_nUsed = 0;
        return written;
    }

private:
    static constexpr std::size_t kPiece = 128 * 1024;

    char* Room(std::size_t size) {
        if (m_bytes.size() - m_nUsed < size)
            m_bytes.resize(std::max(m_bytes.size() * 2, m_nUsed + size));
        return m_bytes.data() + m_nUsed;
    }

    const TextSink& m_write;
    std::vector<char> m_bytes;
    std::size_t m_nUsed = 0;
};

} // namespace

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
