/*
 * Lays out the styles of two tables as the rows of a side-by-side list. PairStyles gives each
 * first-table style its partner, and the rows follow the first table's order. Each added style is
 * placed right after the row of the nearest paired style before it in the second table. A paired
 * row records whether any field differs and which cells read differently, which NextChangedRow
 * then searches.
 */
#include "RowPairs.h"

#include "StyleColumns.h"
#include "StyleFields.h"

namespace compare {

namespace {

static_assert(StyleColumns.size() <= 32, "a row keeps its changed cells as 32 bits");

CRowPair Paired(std::size_t i, std::size_t j, const CPlotStyleTable& first,
                const CPlotStyleTable& second) {
    CRowPair row{i, j};
    const CColorStyle& oldStyle = first.m_arrStyles[i];
    const CColorStyle& newStyle = second.m_arrStyles[j];
    // Stops at the first differing field, because only the flag is needed.
    for (const CStyleField& field : StyleFields)
        if (!field.Same(oldStyle, newStyle)) {
            row.m_bFieldsDiffer = true;
            break;
        }
    // A cell can differ where no field does: a lineweight read from a changed custom table.
    for (std::size_t column = 0; column < StyleColumns.size(); ++column)
        if (FormatCellText(column, oldStyle, first) != FormatCellText(column, newStyle, second))
            row.m_nChangedCells |= 1u << column;
    return row;
}

} // namespace

std::vector<CRowPair> PairRows(const CPlotStyleTable& first, const CPlotStyleTable& second) {
    const std::vector<std::size_t> partners = PairStyles(first, second);
    const std::size_t secondCount = second.m_arrStyles.GetSize();
    // For each style of the second table, its partner in the first.
    std::vector<std::size_t> firstOf(secondCount, NoPosition);
    for (std::size_t i = 0; i < partners.size(); ++i)
        if (partners[i] != NoPosition)
            firstOf[partners[i]] = i;
    // The added styles after each first-table row, by that row's position (the ones before any
    // row under NoPosition), in the second table's order: a counting sort.
    std::vector<std::size_t> addedAfter(partners.size() + 1, 0); // counts, then starts
    std::vector<std::size_t> anchor(secondCount, NoPosition);
    // The first-table partner of the latest paired style seen. Added styles that come before any
    // paired one go to bucket 0, and those after row i go to bucket i + 1.
    std::size_t last = NoPosition;
    for (std::size_t j = 0; j < secondCount; ++j) {
        if (firstOf[j] != NoPosition) {
            last = firstOf[j];
            continue;
        }
        anchor[j] = last;
        ++addedAfter[last == NoPosition ? 0 : last + 1];
    }
    // Turns the counts into starting offsets; for example, counts 1, 0, 2 become starts 0, 1, 1,
    // with 3 in all.
    std::size_t start = 0;
    for (std::size_t& slot : addedAfter) {
        const std::size_t count = slot;
        slot = start;
        start += count;
    }
    std::vector<std::size_t> added(start);
    // The copy advances as it fills, so addedAfter keeps each bucket's start.
    std::vector<std::size_t> fill = addedAfter;
    for (std::size_t j = 0; j < secondCount; ++j)
        if (firstOf[j] == NoPosition)
            added[fill[anchor[j] == NoPosition ? 0 : anchor[j] + 1]++] = j;

    std::vector<CRowPair> rows;
    rows.reserve(partners.size() + added.size());
    const auto addAdded = [&](std::size_t slot) {
        // A bucket ends where the next one starts; the last bucket ends at the end of added.
        const std::size_t end = slot + 1 < addedAfter.size() ? addedAfter[slot + 1] : added.size();
        for (std::size_t k = addedAfter[slot]; k < end; ++k)
            rows.push_back({NoPosition, added[k]});
    };
    addAdded(0);
    for (std::size_t i = 0; i < partners.size(); ++i) {
        if (partners[i] == NoPosition)
            rows.push_back({i, NoPosition});
        else
            rows.push_back(Paired(i, partners[i], first, second));
        addAdded(i + 1);
    }
    return rows;
}

std::size_t NextChangedRow(const std::vector<CRowPair>& rows, std::size_t from, bool forward) {
    if (forward) {
        // NoPosition starts from an end of the list; any other `from` leaves that row itself out.
        // NoPosition is returned when no row differs.
        for (std::size_t at = from == NoPosition ? 0 : from + 1; at < rows.size(); ++at)
            if (rows[at].Differs())
                return at;
        return NoPosition;
    }
    // Decrementing after the test stops at row 0 without the unsigned index wrapping around.
    for (std::size_t at = from == NoPosition ? rows.size() : from; at-- > 0;)
        if (rows[at].Differs())
            return at;
    return NoPosition;
}

} // namespace compare
