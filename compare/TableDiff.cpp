/*
 * Works out the differences between two plot style tables and hands them one at a time to a
 * CDiffVisitor. VisitTableDiff first records the table's own settings and passes them to Begin. It
 * then sends the custom lineweights that differ, by position. Next it pairs the styles, by
 * position or by name, and reports removed and changed styles in the first table's order, then
 * added ones in the second's. Each count goes up before its visitor call, so a visitor that
 * returns false still leaves a summary that shows a difference. SummarizeTableDiff, SameTables and
 * CompareTables are three visitors over this one walk.
 */
#include "TableDiff.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <string_view>

#include "StyleColumns.h"

namespace compare {

namespace {

// Uses ==, so it is applied only to integers and texts; the scale factor goes through SameReal
// instead.
template <typename T> std::optional<CValueChange<T>> Change(const T& oldValue, const T& newValue) {
    if (oldValue == newValue)
        return std::nullopt;
    return CValueChange<T>{oldValue, newValue};
}

// Visits the custom lineweights that differ, by position; false when the visitor stopped.
bool VisitLineweights(const CPlotStyleTable& first, const CPlotStyleTable& second,
                      CDiffSummary& summary, CDiffVisitor& visitor) {
    const auto& oldValues = first.m_arrCustomLineweights;
    const auto& newValues = second.m_arrCustomLineweights;
    // Walks up to the longer list; a position past the shorter list's end is reported with that
    // side empty. For example, with 3 old and 5 new entries, positions 4 and 5 come with no old
    // value.
    const std::size_t count = std::max(oldValues.GetSize(), newValues.GetSize());
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<double> oldValue, newValue;
        if (i < oldValues.GetSize())
            oldValue = oldValues[i];
        if (i < newValues.GetSize())
            newValue = newValues[i];
        if (oldValue && newValue && SameReal(*oldValue, *newValue))
            continue;
        // Counted before the visitor call, so an entry that stops the walk still shows in the
        // summary.
        ++summary.m_nLineweights;
        // A text under 4 GiB holds fewer than 2^31 lineweight lines, so the position fits.
        if (!visitor.Lineweight({static_cast<std::int32_t>(i + 1), oldValue, newValue}))
            return false;
    }
    return true;
}

// Called only for a field whose stored values differ. Cell texts are formatted from each side's
// own table, so a change can show in no cell and stay NotVisible. PartlyVisible needs at least one
// changed cell as well as a hidden bit that changed. For example, color_policy going from 1 to 5
// gives XOR 4, and 4 & ~3 is nonzero.
CFieldChange CompareField(std::size_t index, const CColorStyle& oldStyle,
                          const CPlotStyleTable& first, const CColorStyle& newStyle,
                          const CPlotStyleTable& second) {
    const CStyleField& field = StyleFields[index];
    CFieldChange change{
        index, field.Value(oldStyle), field.Value(newStyle), {}, Visibility::NotVisible};
    for (int column : field.m_columns) {
        if (column < 0)
            continue;
        const auto at = static_cast<std::size_t>(column);
        std::u16string oldText = FormatCellText(at, oldStyle, first);
        std::u16string newText = FormatCellText(at, newStyle, second);
        if (oldText != newText)
            change.m_cells.push_back({at, std::move(oldText), std::move(newText)});
    }
    if (change.m_cells.empty())
        return change;
    change.m_visibility = Visibility::Visible;
    if (field.m_nHiddenBits != 0) {
        const auto differing =
            static_cast<std::uint32_t>(oldStyle.*field.m_pInteger ^ newStyle.*field.m_pInteger);
        if ((differing & field.m_nHiddenBits) != 0)
            change.m_visibility = Visibility::PartlyVisible;
    }
    return change;
}

std::vector<CFieldChange> CompareStyles(const CColorStyle& oldStyle, const CPlotStyleTable& first,
                                        const CColorStyle& newStyle,
                                        const CPlotStyleTable& second) {
    std::vector<CFieldChange> changes;
    // Same is tested first, so cell texts are formatted only for fields whose stored values
    // differ.
    for (std::size_t i = 0; i < StyleFields.size(); ++i) {
        if (!StyleFields[i].Same(oldStyle, newStyle))
            changes.push_back(CompareField(i, oldStyle, first, newStyle, second));
    }
    return changes;
}

// For each style of the first table, the position of its partner in the second, or NoPosition.
std::vector<std::size_t> PairByPosition(std::size_t firstCount, std::size_t secondCount) {
    // Only the shorter count pairs, index to same index. For 5 and 3 styles this gives 0, 1, 2,
    // NoPosition, NoPosition.
    std::vector<std::size_t> partners(firstCount, NoPosition);
    std::iota(partners.begin(), partners.begin() + std::min(firstCount, secondCount), 0);
    return partners;
}

// A name's place in an order that pairing can use: any order that is the same in both tables
// will do, and one that mostly decides on a hash, without reading the texts, is the quickest.
// Names of equal hash are still ordered by their texts, so crafted collisions cost no more than
// sorting names would.
struct CNameKey {
    std::size_t m_nHash;
    std::u16string_view m_strName;
    std::size_t m_nPosition;

    // Compares hash, then length, then raw bytes. This is not alphabetical order, but it is the
    // same in both tables, which is all the merge in PairByName needs.
    int CompareName(const CNameKey& other) const {
        if (m_nHash != other.m_nHash)
            return m_nHash < other.m_nHash ? -1 : 1;
        if (m_strName.size() != other.m_strName.size())
            return m_strName.size() < other.m_strName.size() ? -1 : 1;
        // An empty name skips memcmp, whose pointers must be valid even for a zero length.
        return m_strName.empty() ? 0
                                 : std::memcmp(m_strName.data(), other.m_strName.data(),
                                               m_strName.size() * sizeof(char16_t));
    }
};

// The styles' names ordered as above, then by position: the k-th of a name in one table meets the
// k-th of the same name in the other. Sorting rather than hashing into buckets keeps crafted names
// from costing quadratic time.
std::vector<CNameKey> ByName(const CGrowableArray<CColorStyle>& styles) {
    std::vector<CNameKey> order;
    order.reserve(styles.GetSize());
    for (const CColorStyle& style : styles)
        order.push_back(
            {std::hash<std::u16string_view>()(style.m_strName), style.m_strName, order.size()});
    std::sort(order.begin(), order.end(), [](const CNameKey& a, const CNameKey& b) {
        const int names = a.CompareName(b);
        return names != 0 ? names < 0 : a.m_nPosition < b.m_nPosition;
    });
    return order;
}

// Merges the two sorted lists and pairs equal names in turn. Where one table has more styles of a
// name, the extras stay unpaired. For example, first names A, B, A and second names A, C: first 0
// pairs with second 0, while first 1 and 2 become removed and second 1 becomes added.
std::vector<std::size_t> PairByName(const CGrowableArray<CColorStyle>& firstStyles,
                                    const CGrowableArray<CColorStyle>& secondStyles) {
    const auto firstOrder = ByName(firstStyles);
    const auto secondOrder = ByName(secondStyles);
    std::vector<std::size_t> partners(firstStyles.GetSize(), NoPosition);
    std::size_t i = 0, j = 0;
    while (i < firstOrder.size() && j < secondOrder.size()) {
        const int order = firstOrder[i].CompareName(secondOrder[j]);
        if (order == 0)
            partners[firstOrder[i++].m_nPosition] = secondOrder[j++].m_nPosition;
        else if (order < 0)
            ++i;
        else
            ++j;
    }
    return partners;
}

} // namespace

bool IsColorDependent(const CPlotStyleTable& table) {
    // Any nonzero value counts as colour-dependent.
    return table.m_bAciTableAvailable != 0;
}

bool CDiffSummary::LineweightTableChanged() const {
    return m_nLineweights != 0 || m_lineweightDisplayUnits.has_value();
}

bool CDiffSummary::TableSettingsChanged() const {
    return m_description || m_scaleFactor || m_applyFactor;
}

bool CDiffSummary::Same() const {
    return m_nChanged == 0 && m_nAdded == 0 && m_nRemoved == 0 && !m_aciTableAvailable &&
           !LineweightTableChanged() && !TableSettingsChanged();
}

// The default visitor goes on through every call and keeps nothing, so with it the walk only
// counts.
bool CDiffVisitor::Begin(const CDiffSummary&) {
    return true;
}
bool CDiffVisitor::Lineweight(const CLineweightChange&) {
    return true;
}
bool CDiffVisitor::Style(CStyleDiff&&) {
    return true;
}

std::vector<std::size_t> PairStyles(const CPlotStyleTable& first, const CPlotStyleTable& second) {
    if (IsColorDependent(first) && IsColorDependent(second))
        return PairByPosition(first.m_arrStyles.GetSize(), second.m_arrStyles.GetSize());
    return PairByName(first.m_arrStyles, second.m_arrStyles);
}

CDiffSummary VisitTableDiff(const CPlotStyleTable& first, const CPlotStyleTable& second,
                            CDiffVisitor& visitor) {
    CDiffSummary summary;
    const bool firstColorDependent = IsColorDependent(first);
    const bool secondColorDependent = IsColorDependent(second);
    summary.m_pairing =
        firstColorDependent && secondColorDependent ? Pairing::ByPosition : Pairing::ByName;
    // Pairing by name is used whenever either table is not colour-dependent; this flag tells the
    // two mixed cases apart from both being named.
    summary.m_bKindsDiffer = firstColorDependent != secondColorDependent;
    summary.m_aciTableAvailable = Change(first.m_bAciTableAvailable, second.m_bAciTableAvailable);
    summary.m_lineweightDisplayUnits =
        Change(first.m_nLineweightDisplayUnits, second.m_nLineweightDisplayUnits);
    summary.m_description = Change(first.m_strDescription, second.m_strDescription);
    // SameReal rather than Change, so a NaN scale factor does not count as changed against itself,
    // and -0 does count against 0.
    if (!SameReal(first.m_dScaleFactor, second.m_dScaleFactor))
        summary.m_scaleFactor = CValueChange<double>{first.m_dScaleFactor, second.m_dScaleFactor};
    summary.m_applyFactor = Change(first.m_bApplyFactor, second.m_bApplyFactor);
    // Begin sees the settings before any count; either step returning false ends the walk with the
    // counts so far.
    if (!visitor.Begin(summary) || !VisitLineweights(first, second, summary, visitor))
        return summary;

    const auto& firstStyles = first.m_arrStyles;
    const auto& secondStyles = second.m_arrStyles;
    const std::vector<std::size_t> partners = PairStyles(first, second);

    // Marks the second table's styles that have a partner; the rest are reported as added
    // afterwards.
    std::vector<bool> paired(secondStyles.GetSize(), false);
    for (std::size_t i = 0; i < partners.size(); ++i) {
        const std::size_t j = partners[i];
        if (j == NoPosition) {
            ++summary.m_nRemoved;
            if (!visitor.Style({StyleChange::Removed, i, NoPosition, firstStyles[i].m_strName, {}}))
                return summary;
            continue;
        }
        paired[j] = true;
        std::vector<CFieldChange> fields =
            CompareStyles(firstStyles[i], first, secondStyles[j], second);
        // Paired styles whose stored fields are all the same produce no entry and no count.
        if (fields.empty())
            continue;
        ++summary.m_nChanged;
        if (!visitor.Style(
                {StyleChange::Changed, i, j, firstStyles[i].m_strName, std::move(fields)}))
            return summary;
    }
    // Added styles come last, in the second table's order, whatever their positions.
    for (std::size_t j = 0; j < paired.size(); ++j) {
        if (paired[j])
            continue;
        ++summary.m_nAdded;
        if (!visitor.Style({StyleChange::Added, NoPosition, j, secondStyles[j].m_strName, {}}))
            return summary;
    }
    return summary;
}

CDiffSummary SummarizeTableDiff(const CPlotStyleTable& first, const CPlotStyleTable& second) {
    CDiffVisitor counter;
    return VisitTableDiff(first, second, counter);
}

bool SameTables(const CPlotStyleTable& first, const CPlotStyleTable& second) {
    // Begin sees zero counts, so it goes on only when the settings match. The first lineweight or
    // style call means a difference and stops the walk. Its count was raised first, so the
    // returned summary's Same() is false.
    struct CFirstDifference : CDiffVisitor {
        bool Begin(const CDiffSummary& settings) override { return settings.Same(); }
        bool Lineweight(const CLineweightChange&) override { return false; }
        bool Style(CStyleDiff&&) override { return false; }
    } visitor;
    return VisitTableDiff(first, second, visitor).Same();
}

CTableDiff CompareTables(const CPlotStyleTable& first, const CPlotStyleTable& second) {
    struct CCollector : CDiffVisitor {
        CTableDiff diff;
        bool Lineweight(const CLineweightChange& change) override {
            diff.m_lineweights.push_back(change);
            return true;
        }
        bool Style(CStyleDiff&& style) override {
            diff.m_styles.push_back(std::move(style));
            return true;
        }
    } collector;
    // Replaces only the summary part of diff and keeps the lineweight and style lists that the
    // visitor filled.
    static_cast<CDiffSummary&>(collector.diff) = VisitTableDiff(first, second, collector);
    return std::move(collector.diff);
}

} // namespace compare
