#include "ChangeGroups.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "StyleColumns.h"

namespace compare {

namespace {

// Where a group sorts: its column, or for a hidden field, after every column in record order.
std::size_t Slot(const CChangeGroup& group) {
    return group.m_bShown ? group.m_nColumn : StyleColumns.size() + group.m_nField;
}

// A group's key: its slot, then the old and the new text or value, as characters. Ordering keys
// compares texts rather than hashing them, so crafted texts cannot make grouping slow.
struct CGroupKey {
    std::size_t m_nSlot;
    std::u16string m_strOld, m_strNew;
};
struct CKeyView {
    std::size_t m_nSlot;
    std::u16string_view m_strOld, m_strNew;
};
CKeyView View(const CGroupKey& key) {
    return {key.m_nSlot, key.m_strOld, key.m_strNew};
}
CKeyView View(const CKeyView& key) {
    return key;
}
struct CKeyLess {
    using is_transparent = void;
    template <typename A, typename B> bool operator()(const A& a, const B& b) const {
        const CKeyView x = View(a), y = View(b);
        return std::tie(x.m_nSlot, x.m_strOld, x.m_strNew) <
               std::tie(y.m_nSlot, y.m_strOld, y.m_strNew);
    }
};

std::u16string Bits32(std::uint32_t bits) {
    return {static_cast<char16_t>(bits >> 16), static_cast<char16_t>(bits & 0xFFFF)};
}

// A stored value as key characters: equal values (reals by their bits, every NaN alike) give
// equal keys.
std::u16string ValueKey(const FieldValue& value) {
    if (const auto* text = std::get_if<std::u16string>(&value))
        return *text;
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return Bits32(static_cast<std::uint32_t>(*number));
    double real = std::get<double>(value);
    if (std::isnan(real))
        real = std::numeric_limits<double>::quiet_NaN();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &real, sizeof bits);
    return Bits32(static_cast<std::uint32_t>(bits >> 32)) +
           Bits32(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

std::uint32_t Rgb(const FieldValue& value) {
    return static_cast<std::uint32_t>(std::get<std::int32_t>(value)) & 0xFFFFFFu;
}

bool IsColor(const CChangeGroup& group) {
    return group.m_bShown && StyleFields[group.m_nField].m_strKey == "color";
}

std::u16string HexSuffix(std::uint32_t rgb) {
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    std::u16string text = u" (#";
    for (int shift = 20; shift >= 0; shift -= 4)
        text += Digits[(rgb >> shift) & 0xF];
    return text + u')';
}

// Two colours of one name (greys that round to the same percentage) get their values beside it.
// The colours are sorted by their names' hashes, so that this costs integer comparisons and a
// pass, not a text comparison for every step through a tree.
void TellColorsApart(std::vector<CChangeGroup>& groups) {
    struct CNamedColor {
        std::size_t m_nHash;
        std::uint32_t m_nRgb;
        const std::u16string* m_pName;
    };
    std::vector<CNamedColor> colors;
    const std::hash<std::u16string> hash;
    for (const CChangeGroup& group : groups) {
        if (!IsColor(group))
            continue;
        colors.push_back({hash(group.m_strOld), Rgb(group.m_old), &group.m_strOld});
        colors.push_back({hash(group.m_strNew), Rgb(group.m_new), &group.m_strNew});
    }
    std::sort(colors.begin(), colors.end(), [](const CNamedColor& a, const CNamedColor& b) {
        return a.m_nHash != b.m_nHash ? a.m_nHash < b.m_nHash : a.m_nRgb < b.m_nRgb;
    });
    colors.erase(std::unique(colors.begin(), colors.end(),
                             [](const CNamedColor& a, const CNamedColor& b) {
                                 return a.m_nHash == b.m_nHash && a.m_nRgb == b.m_nRgb;
                             }),
                 colors.end());
    // A run of one hash now holds each colour once: a grey name's few values, or a rare
    // collision of two names.
    std::set<std::u16string> shared;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Within a run of one hash, another colour of the same name.
        for (std::size_t j = i + 1; j < colors.size() && colors[j].m_nHash == colors[i].m_nHash;
             ++j) {
            if (*colors[j].m_pName == *colors[i].m_pName) {
                shared.insert(*colors[i].m_pName);
                break;
            }
        }
    }
    if (shared.empty())
        return;
    for (CChangeGroup& group : groups) {
        if (!IsColor(group))
            continue;
        if (shared.count(group.m_strOld) != 0)
            group.m_strOld += HexSuffix(Rgb(group.m_old));
        if (shared.count(group.m_strNew) != 0)
            group.m_strNew += HexSuffix(Rgb(group.m_new));
    }
}

} // namespace

struct CDiffGrouper::CState {
    CGroupedDiff m_result;
    std::map<CGroupKey, std::size_t, CKeyLess> m_index; // key -> position in m_result.m_groups

    // Puts style `style` into the group of `key`, made by `make` if it is new.
    template <typename Make> void Add(const CKeyView& key, std::size_t style, Make make) {
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            it = m_index
                     .emplace(CGroupKey{key.m_nSlot, std::u16string(key.m_strOld),
                                        std::u16string(key.m_strNew)},
                              m_result.m_groups.size())
                     .first;
            m_result.m_groups.push_back(make());
        }
        m_result.m_groups[it->second].m_styles.push_back(style);
    }
};

CDiffGrouper::CDiffGrouper(CDiffVisitor* next, bool keepLineweights)
    : m_state(std::make_unique<CState>()), m_pNext(next), m_bKeepLineweights(keepLineweights) {}

CDiffGrouper::~CDiffGrouper() = default;

bool CDiffGrouper::Begin(const CDiffSummary& settings) {
    return m_pNext == nullptr || m_pNext->Begin(settings);
}

bool CDiffGrouper::Lineweight(const CLineweightChange& change) {
    if (m_bKeepLineweights)
        m_state->m_result.m_lineweights.push_back(change);
    return m_pNext == nullptr || m_pNext->Lineweight(change);
}

bool CDiffGrouper::Style(CStyleDiff&& style) {
    CGroupedDiff& result = m_state->m_result;
    const std::size_t at = result.m_styles.size();
    result.m_styles.push_back({style.m_change, style.m_nFirst, style.m_nSecond});
    if (style.m_change == StyleChange::Removed)
        result.m_removed.push_back(at);
    else if (style.m_change == StyleChange::Added)
        result.m_added.push_back(at);
    for (const CFieldChange& change : style.m_fields) {
        const CStyleField& field = StyleFields[change.m_nField];
        const bool color = field.m_strKey == "color";
        for (const CCellChange& cell : change.m_cells) {
            // A colour's cell groups by its value, so that two colours of one name stay apart.
            const std::u16string oldKey = color ? Bits32(Rgb(change.m_old)) : std::u16string();
            const std::u16string newKey = color ? Bits32(Rgb(change.m_new)) : std::u16string();
            const CKeyView key = color ? CKeyView{cell.m_nColumn, oldKey, newKey}
                                       : CKeyView{cell.m_nColumn, cell.m_strOld, cell.m_strNew};
            m_state->Add(key, at, [&] {
                return CChangeGroup{true,          change.m_nField,     cell.m_nColumn,
                                    cell.m_strOld, cell.m_strNew,       change.m_old,
                                    change.m_new,  Visibility::Visible, {}};
            });
        }
        if (change.m_visibility == Visibility::Visible)
            continue;
        const std::u16string oldKey = ValueKey(change.m_old), newKey = ValueKey(change.m_new);
        m_state->Add({StyleColumns.size() + change.m_nField, oldKey, newKey}, at, [&] {
            return CChangeGroup{false,        change.m_nField,     0, {}, {}, change.m_old,
                                change.m_new, change.m_visibility, {}};
        });
    }
    return m_pNext == nullptr || m_pNext->Style(std::move(style));
}

CGroupedDiff CDiffGrouper::Finish(const CDiffSummary& summary) {
    CGroupedDiff result = std::move(m_state->m_result);
    m_state->m_index.clear();
    static_cast<CDiffSummary&>(result) = summary;
    // Groups were made in the order of their first styles; a stable sort keeps that for ties.
    // The positions are sorted, and each group moved once.
    std::vector<std::size_t> order(result.m_groups.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto& groups = result.m_groups;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::size_t slotA = Slot(groups[a]), slotB = Slot(groups[b]);
        if (slotA != slotB)
            return slotA < slotB;
        return groups[a].m_styles.size() > groups[b].m_styles.size();
    });
    std::vector<CChangeGroup> sorted;
    sorted.reserve(order.size());
    for (const std::size_t at : order)
        sorted.push_back(std::move(result.m_groups[at]));
    result.m_groups = std::move(sorted);
    TellColorsApart(result.m_groups);
    return result;
}

bool CGroupedDiff::UnitsShown() const {
    return m_lineweightDisplayUnits &&
           (m_lineweightDisplayUnits->m_old == 1) != (m_lineweightDisplayUnits->m_new == 1);
}

std::size_t CGroupedDiff::HiddenChanges() const {
    std::size_t count = m_nLineweights;
    for (const CChangeGroup& group : m_groups)
        if (!group.m_bShown)
            count += group.m_styles.size();
    const bool unseen[] = {m_description.has_value(), m_scaleFactor.has_value(),
                           m_applyFactor.has_value(), m_aciTableAvailable.has_value(),
                           m_lineweightDisplayUnits.has_value() && !UnitsShown()};
    return count + static_cast<std::size_t>(std::count(std::begin(unseen), std::end(unseen), true));
}

bool CGroupedDiff::ShownChanges() const {
    return !m_added.empty() || !m_removed.empty() || UnitsShown() ||
           std::any_of(m_groups.begin(), m_groups.end(),
                       [](const CChangeGroup& group) { return group.m_bShown; });
}

CGroupedDiff GroupTableDiff(const CPlotStyleTable& first, const CPlotStyleTable& second) {
    CDiffGrouper grouper;
    const CDiffSummary summary = VisitTableDiff(first, second, grouper);
    return grouper.Finish(summary);
}

const CStyleText& StyleRefName(const CStyleRef& style, const CPlotStyleTable& first,
                               const CPlotStyleTable& second) {
    if (style.m_change == StyleChange::Added)
        return second.m_arrStyles[style.m_nSecond].m_strName;
    return first.m_arrStyles[style.m_nFirst].m_strName;
}

} // namespace compare
