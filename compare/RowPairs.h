#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PlotStyleTable.h"
#include "TableDiff.h"

// The two lists side by side: which row of one stands against which row of the other, and which
// of their cells differ. Every front end's side-by-side view shows these rows as they come.
namespace compare {

struct CRowPair {
    std::size_t m_nFirst;  // position in the first table; NoPosition for an added style
    std::size_t m_nSecond; // position in the second table; NoPosition for a removed style
    // Paired rows: bit c set where column c (an index into StyleColumns) shows different texts.
    std::uint32_t m_nChangedCells = 0;
    // Paired rows: whether any stored field differs, shown or not (a cell can differ without
    // one: a lineweight that reads a changed custom table).
    bool m_bFieldsDiffer = false;

    bool Added() const { return m_nFirst == NoPosition; }
    bool Removed() const { return m_nSecond == NoPosition; }
    bool CellChanged(std::size_t column) const { return (m_nChangedCells >> column) & 1u; }
    // Whether the row is a change to step to: added, removed, or paired with any difference.
    bool Differs() const { return Added() || Removed() || m_bFieldsDiffer || m_nChangedCells != 0; }
};

// Every style of the first table in its order, each beside its partner in the second (paired as
// the comparison pairs them: by colour number where both tables are colour-dependent, otherwise
// by name), and each added style after the row of the second table's style before it (first of
// all when none is before it). Time linear in the styles after the pairing's O(n log n).
std::vector<CRowPair> PairRows(const CPlotStyleTable& first, const CPlotStyleTable& second);

// The next row after `from` (or the previous one before it) that differs; NoPosition when there
// is none. `from` may be NoPosition: the search starts at the first (or the last) row.
std::size_t NextChangedRow(const std::vector<CRowPair>& rows, std::size_t from, bool forward);

} // namespace compare
