#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PlotStyleTable.h"
#include "StyleFields.h"
#include "TableDiff.h"

// The differences of two tables with equal changes put together: one group for each field, old
// value and new value, and the styles that share it. This is what a person reads first; the
// per-style differences stay one step away.
namespace compare {

// A changed, added or removed style, by its positions in the two tables.
struct CStyleRef {
    StyleChange m_change;
    std::size_t m_nFirst;  // NoPosition when Added
    std::size_t m_nSecond; // NoPosition when Removed
};

struct CChangeGroup {
    // A cell of the list (the change as the list shows it), or a field the list does not show
    // (the stored values, where no cell shows all of the change).
    bool m_bShown;
    std::size_t m_nField;  // index into StyleFields
    std::size_t m_nColumn; // shown groups: index into StyleColumns
    // Shown groups: the cell texts. A colour keeps its name, followed by " (#RRGGBB)" where
    // another colour of the comparison has the same name.
    std::u16string m_strOld, m_strNew;
    // The field's stored values, as the first style of the group has them. A hidden group's
    // styles all have these; a shown group's styles have the same cell texts.
    FieldValue m_old, m_new;
    // Hidden groups: NotVisible, or PartlyVisible where a cell shows part of the change.
    Visibility m_visibility;
    std::vector<std::size_t> m_styles; // indexes into CGroupedDiff::m_styles, in table order
};

struct CGroupedDiff : CDiffSummary {
    // In position order; left empty by a grouper told not to keep them.
    std::vector<CLineweightChange> m_lineweights;
    // The changed and removed styles in the first table's order, then the added ones in the
    // second's, as CTableDiff lists them.
    std::vector<CStyleRef> m_styles;
    std::vector<std::size_t> m_removed, m_added; // indexes into m_styles
    // The groups of shown cells in column order, then the hidden fields in record order; within
    // one column or field, the larger groups first, then by their first style.
    std::vector<CChangeGroup> m_groups;

    // Whether the custom lineweight units' change shows in the list (inches against millimetres).
    bool UnitsShown() const;
    // The differences that the list does not show: every style in a hidden group, each custom
    // lineweight that differs, and each of the table's own settings that differs unseen.
    std::size_t HiddenChanges() const;
    // Whether anything that the list shows differs.
    bool ShownChanges() const;
};

// Gathers the groups from the differences a comparison hands it, handing each on to `next`
// (when given) so that a report can be written in the same pass. Keeps positions and the
// group keys, never the per-style entries; the custom lineweights' changes only when asked (a
// report that writes them as they come need not hold a million of them).
class CDiffGrouper : public CDiffVisitor {
public:
    explicit CDiffGrouper(CDiffVisitor* next = nullptr, bool keepLineweights = true);
    ~CDiffGrouper() override;
    CDiffGrouper(const CDiffGrouper&) = delete;
    CDiffGrouper& operator=(const CDiffGrouper&) = delete;

    bool Begin(const CDiffSummary& settings) override;
    bool Lineweight(const CLineweightChange& change) override;
    bool Style(CStyleDiff&& style) override;

    // The groups, given the summary that the comparison returned. Call once, at the end.
    CGroupedDiff Finish(const CDiffSummary& summary);

private:
    struct CState;
    std::unique_ptr<CState> m_state;
    CDiffVisitor* m_pNext;
    bool m_bKeepLineweights;
};

// Compares the tables and groups their differences.
CGroupedDiff GroupTableDiff(const CPlotStyleTable& first, const CPlotStyleTable& second);

// The style's name: the first table's, or the second's for an added style.
const CStyleText& StyleRefName(const CStyleRef& style, const CPlotStyleTable& first,
                               const CPlotStyleTable& second);

} // namespace compare
