#include "ChangeGroups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <new>
#include <string_view>

#include "GroupIndex.h"
#include "StyleColumns.h"

namespace compare {

namespace {

std::u16string Bits32(std::uint32_t bits) {
    return {static_cast<char16_t>(bits >> 16), static_cast<char16_t>(bits & 0xFFFF)};
}

// A real's bits, every NaN alike: equal stored values, as reals compare, have equal bits.
std::uint64_t RealBits(double real) {
    if (std::isnan(real))
        real = std::numeric_limits<double>::quiet_NaN();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &real, sizeof bits);
    return bits;
}

// A stored value as key characters: equal values give equal keys.
std::u16string ValueKey(const FieldValue& value) {
    if (const auto* text = std::get_if<std::u16string>(&value))
        return *text;
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return Bits32(static_cast<std::uint32_t>(*number));
    const std::uint64_t bits = RealBits(std::get<double>(value));
    return Bits32(static_cast<std::uint32_t>(bits >> 32)) +
           Bits32(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

std::uint64_t ValueHash(const FieldValue& value) {
    if (const auto* text = std::get_if<std::u16string>(&value))
        return std::hash<std::u16string_view>()(*text);
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return static_cast<std::uint32_t>(*number);
    return RealBits(std::get<double>(value));
}

// The hash of a group's key from its slot and the hashes of its old and new parts; the index
// mixes it further.
std::uint64_t KeyHash(std::size_t slot, std::uint64_t oldHash, std::uint64_t newHash) {
    constexpr std::uint64_t Odd = 0x9E3779B97F4A7C15u;
    return ((slot * Odd ^ oldHash) * Odd ^ (newHash << 29 | newHash >> 35)) * Odd;
}

// A group's whole key as one text: its slot, the old part's length, then the two parts.
std::u16string WholeKey(std::size_t slot, std::u16string_view oldKey, std::u16string_view newKey) {
    std::u16string text = Bits32(static_cast<std::uint32_t>(slot)) +
                          Bits32(static_cast<std::uint32_t>(oldKey.size()));
    text += oldKey;
    text += newKey;
    return text;
}

std::uint32_t Rgb(const FieldValue& value) {
    return static_cast<std::uint32_t>(std::get<std::int32_t>(value)) & 0xFFFFFFu;
}

std::u16string HexSuffix(std::uint32_t rgb) {
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    std::u16string text = u" (#";
    for (int shift = 20; shift >= 0; shift -= 4)
        text += Digits[(rgb >> shift) & 0xF];
    return text + u')';
}

// One name of a colour group: its text's hash, its colour, and which group and side it is.
struct CColorName {
    std::uint32_t m_nHash;
    std::uint32_t m_nRgb;
    std::size_t m_nSide; // the group's position * 2, + 1 for the new colour
};

// In the order of their hashes, by their bytes from the lowest: four passes over the names and
// none through their texts.
void SortByHash(std::vector<CColorName>& names) {
    std::vector<CColorName> sorted(names.size());
    for (int shift = 0; shift < 32; shift += 8) {
        std::array<std::size_t, 257> starts{};
        for (const CColorName& name : names)
            ++starts[((name.m_nHash >> shift) & 0xFF) + 1];
        for (std::size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        for (const CColorName& name : names)
            sorted[starts[(name.m_nHash >> shift) & 0xFF]++] = name;
        names.swap(sorted);
    }
}

// Two colours of one name (greys that round to the same percentage) get their values beside it:
// returns those sides. Only names of one hash and more than one colour are compared as texts,
// sorted; so crafted names of one hash cost what sorting them would. `text(side)` gives a name.
template <typename Text>
std::vector<std::size_t> SharedColorNames(std::vector<CColorName> names, Text text) {
    SortByHash(names);
    std::vector<std::size_t> shared; // sides
    for (std::size_t i = 0; i < names.size();) {
        std::size_t end = i + 1;
        bool colors = false;
        for (; end < names.size() && names[end].m_nHash == names[i].m_nHash; ++end)
            colors = colors || names[end].m_nRgb != names[i].m_nRgb;
        if (colors) {
            // The run's names, made once each, beside their colours and sides.
            std::vector<std::pair<std::u16string, CColorName>> run;
            run.reserve(end - i);
            for (std::size_t j = i; j < end; ++j)
                run.emplace_back(text(names[j].m_nSide), names[j]);
            std::sort(run.begin(), run.end(), [](const auto& a, const auto& b) {
                const int order = a.first.compare(b.first);
                return order != 0 ? order < 0 : a.second.m_nRgb < b.second.m_nRgb;
            });
            for (std::size_t j = 0; j < run.size();) {
                std::size_t k = j + 1;
                while (k < run.size() && run[k].first == run[j].first)
                    ++k;
                if (run[k - 1].second.m_nRgb != run[j].second.m_nRgb)
                    for (; j < k; ++j)
                        shared.push_back(run[j].second.m_nSide);
                j = k;
            }
        }
        i = end;
    }
    return shared;
}

// Whether a style stores `value` in the field.
bool SameStored(const CStyleField& field, const CColorStyle& style, const FieldValue& value) {
    switch (field.m_kind) {
    case FieldKind::Text: {
        const auto* text = std::get_if<std::u16string>(&value);
        return text != nullptr && std::u16string_view(style.*field.m_pText) == *text;
    }
    case FieldKind::Real: {
        const auto* real = std::get_if<double>(&value);
        return real != nullptr && RealBits(style.*field.m_pReal) == RealBits(*real);
    }
    case FieldKind::Integer:
    case FieldKind::Flag:
        break;
    }
    const auto* number = std::get_if<std::int32_t>(&value);
    return number != nullptr && style.*field.m_pInteger == *number;
}

} // namespace

struct CDiffGrouper::CState {
    CCompactGroups m_result; // the groups in the order of their first styles, until Finish
    CGroupIndex m_index;     // a key's number is its group's position in m_result.m_groups
    std::vector<CColorName> m_colorNames; // the names of each colour group, old and new
};

CDiffGrouper::CDiffGrouper(const CPlotStyleTable& first, const CPlotStyleTable& second,
                           CDiffVisitor* next, bool keepLineweights)
    : m_state(std::make_unique<CState>()), m_pNext(next), m_bKeepLineweights(keepLineweights),
      m_first(first), m_second(second) {
    m_state->m_result.m_pFirst = &first;
    m_state->m_result.m_pSecond = &second;
}

CDiffGrouper::~CDiffGrouper() = default;

bool CDiffGrouper::Begin(const CDiffSummary& settings) {
    return m_pNext == nullptr || m_pNext->Begin(settings);
}

bool CDiffGrouper::Lineweight(const CLineweightChange& change) {
    if (m_bKeepLineweights)
        m_state->m_result.m_lineweights.push_back(change);
    return m_pNext == nullptr || m_pNext->Lineweight(change);
}

// A group's key is its slot and, for a shown cell, the old and new cell texts, or for a colour's
// cell the old and new colour (so that two colours of one name stay apart); for a hidden field,
// the old and new stored values. The group's first style has what its key is compared with.
bool CDiffGrouper::Style(CStyleDiff&& style) {
    CCompactGroups& result = m_state->m_result;
    // Numbers are 32 bits; memory runs out long before that many styles or links.
    if (result.m_styles.size() >= CCompactGroups::NoLink ||
        result.m_links.size() >= CCompactGroups::NoLink - StyleColumns.size() - StyleFields.size())
        throw std::bad_alloc();
    const auto at = static_cast<std::uint32_t>(result.m_styles.size());
    result.m_styles.push_back({style.m_change, style.m_nFirst, style.m_nSecond});
    result.m_linkStarts.push_back(static_cast<std::uint32_t>(result.m_links.size()));
    if (style.m_change == StyleChange::Removed)
        result.m_removed.push_back(at);
    else if (style.m_change == StyleChange::Added)
        result.m_added.push_back(at);
    using CGroup = CCompactGroups::CGroup;
    // Puts the style into the group of the key of `hash` (see CGroupIndex::Insert), making the
    // group, and telling `made` its number, if it is new.
    const auto add = [&](std::uint64_t hash, std::size_t slot, std::size_t field,
                         std::uint8_t flags, auto same, auto whole, auto made) {
        const auto [n, added] = m_state->m_index.Insert(
            hash, [&](std::size_t k) { return same(result.m_groups[k]); }, whole);
        if (added) {
            result.m_groups.push_back({at, 1, CCompactGroups::NoLink, CCompactGroups::NoLink,
                                       static_cast<std::uint16_t>(slot),
                                       static_cast<std::uint8_t>(field), flags});
            made(n);
            return;
        }
        CGroup& group = result.m_groups[n];
        const auto link = static_cast<std::uint32_t>(result.m_links.size());
        result.m_links.push_back(CCompactGroups::NoLink);
        if (group.m_nTail == CCompactGroups::NoLink)
            group.m_nHead = link;
        else
            result.m_links[group.m_nTail] = link;
        group.m_nTail = link;
        ++group.m_nSize;
    };
    const auto none = [](std::size_t) {};
    const std::hash<std::u16string_view> hash;
    for (const CFieldChange& change : style.m_fields) {
        const CStyleField& field = StyleFields[change.m_nField];
        const bool color = field.m_strKey == "color";
        constexpr std::uint8_t Shown =
            CCompactGroups::Shown |
            static_cast<std::uint8_t>(static_cast<unsigned>(Visibility::Visible)
                                      << CCompactGroups::VisibilityShift);
        for (const CCellChange& cell : change.m_cells) {
            const std::size_t slot = cell.m_nColumn;
            const auto shownSlot = [&](const CGroup& group) {
                return (group.m_nFlags & CCompactGroups::Shown) != 0 && group.m_nSlot == slot;
            };
            if (color) {
                const std::uint32_t oldRgb = Rgb(change.m_old), newRgb = Rgb(change.m_new);
                add(
                    KeyHash(slot, oldRgb, newRgb), slot, change.m_nField, Shown,
                    [&](const CGroup& group) {
                        return shownSlot(group) &&
                               Rgb(result.OldStyle(group).*field.m_pInteger) == oldRgb &&
                               Rgb(result.NewStyle(group).*field.m_pInteger) == newRgb;
                    },
                    [&] { return WholeKey(slot, Bits32(oldRgb), Bits32(newRgb)); },
                    [&](std::size_t n) {
                        m_state->m_colorNames.push_back(
                            {static_cast<std::uint32_t>(hash(cell.m_strOld)), oldRgb, n * 2});
                        m_state->m_colorNames.push_back(
                            {static_cast<std::uint32_t>(hash(cell.m_strNew)), newRgb, n * 2 + 1});
                    });
            } else {
                add(
                    KeyHash(slot, hash(cell.m_strOld), hash(cell.m_strNew)), slot, change.m_nField,
                    Shown,
                    [&](const CGroup& group) {
                        return shownSlot(group) &&
                               FormatCellText(slot, result.OldStyle(group), m_first) ==
                                   cell.m_strOld &&
                               FormatCellText(slot, result.NewStyle(group), m_second) ==
                                   cell.m_strNew;
                    },
                    [&] { return WholeKey(slot, cell.m_strOld, cell.m_strNew); }, none);
            }
        }
        if (change.m_visibility == Visibility::Visible)
            continue;
        const std::size_t slot = StyleColumns.size() + change.m_nField;
        add(
            KeyHash(slot, ValueHash(change.m_old), ValueHash(change.m_new)), slot, change.m_nField,
            static_cast<std::uint8_t>(static_cast<unsigned>(change.m_visibility)
                                      << CCompactGroups::VisibilityShift),
            [&](const CGroup& group) {
                return (group.m_nFlags & CCompactGroups::Shown) == 0 &&
                       group.m_nField == change.m_nField &&
                       SameStored(field, result.OldStyle(group), change.m_old) &&
                       SameStored(field, result.NewStyle(group), change.m_new);
            },
            [&] { return WholeKey(slot, ValueKey(change.m_old), ValueKey(change.m_new)); }, none);
    }
    return m_pNext == nullptr || m_pNext->Style(std::move(style));
}

CCompactGroups CDiffGrouper::Finish(const CDiffSummary& summary) {
    CState state = std::move(*m_state);
    *m_state = CState();
    m_state->m_result.m_pFirst = &m_first;
    m_state->m_result.m_pSecond = &m_second;
    CCompactGroups result = std::move(state.m_result);
    state.m_index = CGroupIndex();
    static_cast<CDiffSummary&>(result) = summary;
    result.m_pFirst = &m_first;
    result.m_pSecond = &m_second;
    auto& groups = result.m_groups;
    const std::vector<std::size_t> shared =
        SharedColorNames(std::move(state.m_colorNames), [&](std::size_t side) {
            return result.CellText(groups[side / 2], side % 2 != 0);
        });
    for (const std::size_t side : shared)
        groups[side / 2].m_nFlags |=
            side % 2 == 0 ? CCompactGroups::OldHex : CCompactGroups::NewHex;
    // By slot, then the larger groups first, then (for ties) in the order of their first styles,
    // which is the order they were made in: counted out by slot, and the few slots whose groups
    // are not in order of size yet sorted.
    std::vector<std::size_t> starts(StyleColumns.size() + StyleFields.size() + 1, 0);
    for (const CCompactGroups::CGroup& group : groups) {
        ++starts[group.m_nSlot + 1];
        if ((group.m_nFlags & CCompactGroups::Shown) != 0)
            result.m_bShownGroups = true;
        else
            result.m_nHiddenStyles += group.m_nSize;
    }
    for (std::size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    auto& order = result.m_order;
    order.assign(groups.size(), 0);
    {
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < groups.size(); ++i)
            order[next[groups[i].m_nSlot]++] = static_cast<std::uint32_t>(i);
    }
    const auto larger = [&](std::uint32_t a, std::uint32_t b) {
        return groups[a].m_nSize > groups[b].m_nSize;
    };
    for (std::size_t slot = 0; slot + 1 < starts.size(); ++slot) {
        const auto begin = order.begin() + static_cast<std::ptrdiff_t>(starts[slot]);
        const auto end = order.begin() + static_cast<std::ptrdiff_t>(starts[slot + 1]);
        if (!std::is_sorted(begin, end, larger))
            std::stable_sort(begin, end, larger);
    }
    return result;
}

const CColorStyle& CCompactGroups::OldStyle(const CGroup& group) const {
    return m_pFirst->m_arrStyles[m_styles[group.m_nFirst].m_nFirst];
}

const CColorStyle& CCompactGroups::NewStyle(const CGroup& group) const {
    return m_pSecond->m_arrStyles[m_styles[group.m_nFirst].m_nSecond];
}

std::u16string CCompactGroups::CellText(const CGroup& group, bool newSide) const {
    const CColorStyle& style = newSide ? NewStyle(group) : OldStyle(group);
    std::u16string text = FormatCellText(group.m_nSlot, style, newSide ? *m_pSecond : *m_pFirst);
    if ((group.m_nFlags & (newSide ? NewHex : OldHex)) != 0)
        text += HexSuffix(
            static_cast<std::uint32_t>(style.*StyleFields[group.m_nField].m_pInteger) & 0xFFFFFFu);
    return text;
}

std::size_t CCompactGroups::StyleCount(std::size_t n) const {
    return m_groups[m_order[n]].m_nSize;
}

CChangeGroup CCompactGroups::Group(std::size_t n, bool details) const {
    const CGroup& group = m_groups[m_order[n]];
    const bool shown = (group.m_nFlags & Shown) != 0;
    CChangeGroup result{shown,
                        group.m_nField,
                        shown ? group.m_nSlot : std::size_t{0},
                        {},
                        {},
                        {},
                        {},
                        static_cast<Visibility>(group.m_nFlags >> VisibilityShift),
                        {}};
    if (!details)
        return result;
    if (shown) {
        result.m_strOld = CellText(group, false);
        result.m_strNew = CellText(group, true);
    }
    const CStyleField& field = StyleFields[group.m_nField];
    result.m_old = field.Value(OldStyle(group));
    result.m_new = field.Value(NewStyle(group));
    result.m_styles.reserve(group.m_nSize);
    result.m_styles.push_back(group.m_nFirst);
    // Each link's style is the last whose links start at or before it; they come in table order.
    auto from = m_linkStarts.begin() + group.m_nFirst;
    for (std::uint32_t link = group.m_nHead; link != NoLink; link = m_links[link]) {
        from = std::upper_bound(from, m_linkStarts.end(), link) - 1;
        result.m_styles.push_back(static_cast<std::size_t>(from - m_linkStarts.begin()));
    }
    return result;
}

bool CGroupedStyles::UnitsShown() const {
    return m_lineweightDisplayUnits &&
           (m_lineweightDisplayUnits->m_old == 1) != (m_lineweightDisplayUnits->m_new == 1);
}

std::size_t CGroupedStyles::HiddenChanges() const {
    const bool unseen[] = {m_description.has_value(), m_scaleFactor.has_value(),
                           m_applyFactor.has_value(), m_aciTableAvailable.has_value(),
                           m_lineweightDisplayUnits.has_value() && !UnitsShown()};
    return m_nLineweights + m_nHiddenStyles +
           static_cast<std::size_t>(std::count(std::begin(unseen), std::end(unseen), true));
}

bool CGroupedStyles::ShownChanges() const {
    return !m_added.empty() || !m_removed.empty() || UnitsShown() || m_bShownGroups;
}

CGroupedDiff GroupTableDiff(const CPlotStyleTable& first, const CPlotStyleTable& second) {
    CDiffGrouper grouper(first, second);
    CCompactGroups groups = grouper.Finish(VisitTableDiff(first, second, grouper));
    CGroupedDiff diff;
    diff.m_groups.reserve(groups.GroupCount());
    for (std::size_t n = 0; n < groups.GroupCount(); ++n)
        diff.m_groups.push_back(groups.Group(n));
    static_cast<CGroupedStyles&>(diff) = std::move(groups);
    return diff;
}

const CStyleText& StyleRefName(const CStyleRef& style, const CPlotStyleTable& first,
                               const CPlotStyleTable& second) {
    if (style.m_change == StyleChange::Added)
        return second.m_arrStyles[style.m_nSecond].m_strName;
    return first.m_arrStyles[style.m_nFirst].m_strName;
}

} // namespace compare
