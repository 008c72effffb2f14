#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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

// What grouped differences have besides their groups.
struct CGroupedStyles : CDiffSummary {
    // In position order; left empty by a grouper told not to keep them.
    std::vector<CLineweightChange> m_lineweights;
    // The changed and removed styles in the first table's order, then the added ones in the
    // second's, as CTableDiff lists them.
    std::vector<CStyleRef> m_styles;
    std::vector<std::size_t> m_removed, m_added; // indexes into m_styles
    std::size_t m_nHiddenStyles = 0; // the styles of all hidden groups, counted once per group
    bool m_bShownGroups = false;     // whether any group is of a shown cell

    // Whether the custom lineweight units' change shows in the list (inches against millimetres).
    bool UnitsShown() const;
    // The differences that the list does not show: every style in a hidden group, each custom
    // lineweight that differs, and each of the table's own settings that differs unseen.
    std::size_t HiddenChanges() const;
    // Whether anything that the list shows differs.
    bool ShownChanges() const;
};

struct CGroupedDiff : CGroupedStyles {
    // The groups of shown cells in column order, then the hidden fields in record order; within
    // one column or field, the larger groups first, then by their first style.
    std::vector<CChangeGroup> m_groups;
};

// The groups as a grouper holds them: each by its first style, whose values and cell texts are
// the group's, and its other styles as a chain through one array, so that a report of a million
// groups holds a few numbers for each rather than its texts. The tables must outlive it.
class CCompactGroups : public CGroupedStyles {
public:
    std::size_t GroupCount() const { return m_order.size(); }
    // The n-th group in the order of CGroupedDiff::m_groups; without `details`, its field,
    // column, visibility and kind only (no texts, values or styles).
    CChangeGroup Group(std::size_t n, bool details = true) const;
    // How many styles the n-th group has.
    std::size_t StyleCount(std::size_t n) const;

private:
    friend class CDiffGrouper;
    struct CGroup {
        std::uint32_t m_nFirst; // the first style, an index into m_styles
        std::uint32_t m_nSize;
        std::uint32_t m_nHead, m_nTail; // the other styles' links; NoLink where none
        std::uint16_t m_nSlot;          // the column, or StyleColumns.size() + the field
        std::uint8_t m_nField;
        std::uint8_t m_nFlags; // Shown, the visibility, and which sides need their colour's hex
    };
    static constexpr std::uint32_t NoLink = static_cast<std::uint32_t>(-1);
    static constexpr std::uint8_t Shown = 1, OldHex = 2, NewHex = 4, VisibilityShift = 3;

    const CColorStyle& OldStyle(const CGroup& group) const;
    const CColorStyle& NewStyle(const CGroup& group) const;
    // A shown group's cell text, on the old side or the new, with the colour's hex where marked.
    std::u16string CellText(const CGroup& group, bool newSide) const;

    const CPlotStyleTable* m_pFirst = nullptr;
    const CPlotStyleTable* m_pSecond = nullptr;
    std::deque<CGroup> m_groups;        // in the order they were made
    std::vector<std::uint32_t> m_order; // the groups in report order
    // Each link after a group's first style: the next link of its group. A link's style is the
    // one during which it was made, found through m_linkStarts.
    std::deque<std::uint32_t> m_links;
    std::vector<std::uint32_t> m_linkStarts; // per style in m_styles: its first link
};

// Gathers the groups from the differences a comparison hands it, handing each on to `next`
// (when given) so that a report can be written in the same pass. Keeps positions and the
// groups' first styles, never the per-style entries or their texts; the custom lineweights' changes
// only when asked (a report that writes them as they come need not hold a million of them).
class CDiffGrouper : public CDiffVisitor {
public:
    // The tables are the ones compared; they must outlive the groups.
    CDiffGrouper(const CPlotStyleTable& first, const CPlotStyleTable& second,
                 CDiffVisitor* next = nullptr, bool keepLineweights = true);
    ~CDiffGrouper() override;
    CDiffGrouper(const CDiffGrouper&) = delete;
    CDiffGrouper& operator=(const CDiffGrouper&) = delete;

    bool Begin(const CDiffSummary& settings) override;
    bool Lineweight(const CLineweightChange& change) override;
    bool Style(CStyleDiff&& style) override;

    // The groups, given the summary that the comparison returned. Call once, at the end.
    CCompactGroups Finish(const CDiffSummary& summary);

private:
    struct CState;
    std::unique_ptr<CState> m_state;
    CDiffVisitor* m_pNext;
    bool m_bKeepLineweights;
    const CPlotStyleTable& m_first;
    const CPlotStyleTable& m_second;
};

// Compares the tables and groups their differences.
CGroupedDiff GroupTableDiff(const CPlotStyleTable& first, const CPlotStyleTable& second);

// The style's name: the first table's, or the second's for an added style.
const CStyleText& StyleRefName(const CStyleRef& style, const CPlotStyleTable& first,
                               const CPlotStyleTable& second);

} // namespace compare
