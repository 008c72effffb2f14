#include "ChangeGroups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <string_view>

#include "GroupIndex.h"
#include "StyleColumns.h"

namespace compare {

namespace {

// Where a group sorts: its column, or for a hidden field, after every column in record order.
std::size_t Slot(const CChangeGroup& group) {
    return group.m_bShown ? group.m_nColumn : StyleColumns.size() + group.m_nField;
}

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

bool SameValue(const FieldValue& a, const FieldValue& b) {
    if (a.index() != b.index())
        return false;
    if (const auto* real = std::get_if<double>(&a))
        return RealBits(*real) == RealBits(std::get<double>(b));
    return a == b;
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

// Two colours of one name (greys that round to the same percentage) get their values beside it.
// Only names of one hash and more than one colour are compared as texts, sorted; so crafted
// names of one hash cost what sorting them would.
void TellColorsApart(std::deque<CChangeGroup>& groups, std::vector<CColorName> names) {
    const auto text = [&](const CColorName& name) -> const std::u16string& {
        const CChangeGroup& group = groups[name.m_nSide / 2];
        return name.m_nSide % 2 == 0 ? group.m_strOld : group.m_strNew;
    };
    SortByHash(names);
    std::vector<std::size_t> shared; // sides
    for (std::size_t i = 0; i < names.size();) {
        std::size_t end = i + 1;
        bool colors = false;
        for (; end < names.size() && names[end].m_nHash == names[i].m_nHash; ++end)
            colors = colors || names[end].m_nRgb != names[i].m_nRgb;
        if (colors) {
            std::sort(names.begin() + static_cast<std::ptrdiff_t>(i),
                      names.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](const CColorName& a, const CColorName& b) {
                          const int order = text(a).compare(text(b));
                          return order != 0 ? order < 0 : a.m_nRgb < b.m_nRgb;
                      });
            for (std::size_t j = i; j < end;) {
                std::size_t k = j + 1;
                while (k < end && text(names[k]) == text(names[j]))
                    ++k;
                if (names[k - 1].m_nRgb != names[j].m_nRgb)
                    for (; j < k; ++j)
                        shared.push_back(names[j].m_nSide);
                j = k;
            }
        }
        i = end;
    }
    for (const std::size_t side : shared) {
        CChangeGroup& group = groups[side / 2];
        if (side % 2 == 0)
            group.m_strOld += HexSuffix(Rgb(group.m_old));
        else
            group.m_strNew += HexSuffix(Rgb(group.m_new));
    }
}

} // namespace

struct CDiffGrouper::CState {
    CGroupedDiff m_result; // all but the groups, which Finish puts in order
    // In the order of their first styles; a deque, so that growing moves no group.
    std::deque<CChangeGroup> m_groups;
    CGroupIndex m_index; // a key's number is its group's position in m_groups
    // Each group's slot and size, where sorting them finds them quickly.
    struct CPlace {
        std::size_t m_nSlot, m_nSize;
    };
    std::vector<CPlace> m_places;
    std::vector<CColorName> m_colorNames; // the names of each colour group, old and new

    // Puts style `style` into the group of the key of `hash`, telling the keys apart with
    // `same(group)` and `whole()` (see CGroupIndex::Insert), and making the group with `make`
    // if it is new.
    template <typename Same, typename Whole, typename Make>
    void Add(std::uint64_t hash, std::size_t style, Same same, Whole whole, Make make) {
        const auto [at, added] = m_index.Insert(
            hash, [&](std::size_t n) { return same(m_groups[n]); }, whole);
        if (added) {
            m_groups.push_back(make());
            m_places.push_back({Slot(m_groups.back()), 0});
        }
        m_groups[at].m_styles.push_back(style);
        ++m_places[at].m_nSize;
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

// A group's key is its slot and, for a shown cell, the old and new cell texts, or for a colour's
// cell the old and new colour (so that two colours of one name stay apart); for a hidden field,
// the old and new stored values. The group itself holds what its key is compared with.
bool CDiffGrouper::Style(CStyleDiff&& style) {
    CGroupedDiff& result = m_state->m_result;
    const std::size_t at = result.m_styles.size();
    result.m_styles.push_back({style.m_change, style.m_nFirst, style.m_nSecond});
    if (style.m_change == StyleChange::Removed)
        result.m_removed.push_back(at);
    else if (style.m_change == StyleChange::Added)
        result.m_added.push_back(at);
    // Without a visitor after this one, a new group may take the cell texts rather than copy them.
    const bool keepTexts = m_pNext != nullptr;
    const std::hash<std::u16string_view> hash;
    for (CFieldChange& change : style.m_fields) {
        const CStyleField& field = StyleFields[change.m_nField];
        const bool color = field.m_strKey == "color";
        for (CCellChange& cell : change.m_cells) {
            const std::size_t slot = cell.m_nColumn;
            auto make = [&] {
                CChangeGroup group{true,         change.m_nField,     slot, {}, {}, change.m_old,
                                   change.m_new, Visibility::Visible, {}};
                group.m_strOld = keepTexts ? cell.m_strOld : std::move(cell.m_strOld);
                group.m_strNew = keepTexts ? cell.m_strNew : std::move(cell.m_strNew);
                return group;
            };
            if (color) {
                const std::uint32_t oldRgb = Rgb(change.m_old), newRgb = Rgb(change.m_new);
                auto makeColor = [&] {
                    const std::size_t side = m_state->m_groups.size() * 2;
                    m_state->m_colorNames.push_back(
                        {static_cast<std::uint32_t>(hash(cell.m_strOld)), oldRgb, side});
                    m_state->m_colorNames.push_back(
                        {static_cast<std::uint32_t>(hash(cell.m_strNew)), newRgb, side + 1});
                    return make();
                };
                m_state->Add(
                    KeyHash(slot, oldRgb, newRgb), at,
                    [&](const CChangeGroup& group) {
                        return group.m_bShown && group.m_nColumn == slot &&
                               Rgb(group.m_old) == oldRgb && Rgb(group.m_new) == newRgb;
                    },
                    [&] { return WholeKey(slot, Bits32(oldRgb), Bits32(newRgb)); }, makeColor);
            } else {
                m_state->Add(
                    KeyHash(slot, hash(cell.m_strOld), hash(cell.m_strNew)), at,
                    [&](const CChangeGroup& group) {
                        return group.m_bShown && group.m_nColumn == slot &&
                               group.m_strOld == cell.m_strOld && group.m_strNew == cell.m_strNew;
                    },
                    [&] { return WholeKey(slot, cell.m_strOld, cell.m_strNew); }, make);
            }
        }
        if (change.m_visibility == Visibility::Visible)
            continue;
        const std::size_t slot = StyleColumns.size() + change.m_nField;
        m_state->Add(
            KeyHash(slot, ValueHash(change.m_old), ValueHash(change.m_new)), at,
            [&](const CChangeGroup& group) {
                return !group.m_bShown && group.m_nField == change.m_nField &&
                       SameValue(group.m_old, change.m_old) && SameValue(group.m_new, change.m_new);
            },
            [&] { return WholeKey(slot, ValueKey(change.m_old), ValueKey(change.m_new)); },
            [&] {
                return CChangeGroup{false,        change.m_nField,     0, {}, {}, change.m_old,
                                    change.m_new, change.m_visibility, {}};
            });
    }
    return m_pNext == nullptr || m_pNext->Style(std::move(style));
}

CGroupedDiff CDiffGrouper::Finish(const CDiffSummary& summary) {
    CState state = std::move(*m_state);
    *m_state = CState();
    CGroupedDiff result = std::move(state.m_result);
    static_cast<CDiffSummary&>(result) = summary;
    TellColorsApart(state.m_groups, std::move(state.m_colorNames));
    // By slot, then the larger groups first, then (for ties) in the order of their first styles,
    // which is the order they were made in: counted out by slot, the few slots whose groups are
    // not in order of size yet sorted, and each group moved once.
    const auto& places = state.m_places;
    std::vector<std::size_t> starts(StyleColumns.size() + StyleFields.size() + 1, 0);
    for (const CState::CPlace& place : places)
        ++starts[place.m_nSlot + 1];
    for (std::size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    std::vector<std::size_t> order(places.size());
    {
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < places.size(); ++i)
            order[next[places[i].m_nSlot]++] = i;
    }
    const auto larger = [&](std::size_t a, std::size_t b) {
        return places[a].m_nSize > places[b].m_nSize;
    };
    for (std::size_t slot = 0; slot + 1 < starts.size(); ++slot) {
        const auto begin = order.begin() + static_cast<std::ptrdiff_t>(starts[slot]);
        const auto end = order.begin() + static_cast<std::ptrdiff_t>(starts[slot + 1]);
        if (!std::is_sorted(begin, end, larger))
            std::stable_sort(begin, end, larger);
    }
    result.m_groups.reserve(order.size());
    for (const std::size_t at : order)
        result.m_groups.push_back(std::move(state.m_groups[at]));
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
