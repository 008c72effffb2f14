#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Numbers distinct keys as they come, keeping none of them: the caller holds each key under its
// number and tells whether a held key is the one looked for. Each look-up costs about one
// comparison whatever the keys, and crafted keys of one hash cost a logarithmic number of text
// comparisons each, never a scan.
namespace compare {

class CGroupIndex {
public:
    CGroupIndex();

    // The number of the key of `hash` (equal keys must have equal hashes): the one it was given
    // when first seen, else the next one, with whether it is new. `same(n)` tells whether key n
    // is the one looked for; `whole()` gives the key as a text that is equal only for equal keys,
    // asked only where different keys meet on one hash.
    template <typename Same, typename Whole>
    std::pair<std::size_t, bool> Insert(std::uint64_t hash, Same same, Whole whole);

    std::size_t Size() const { return m_homes.size(); }

private:
    static constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);

    struct CSlot {
        std::uint32_t m_nKey; // the key's number + 1; 0 where the slot is free
        std::uint32_t m_nTag; // the key's mixed hash, top half
    };

    std::uint64_t Place(std::uint64_t hash) const;
    std::pair<std::size_t, bool> Add(std::size_t slot, std::uint64_t placed);
    void Grow();

    std::uint64_t m_nSeed;
    std::vector<CSlot> m_slots;         // open addressing, at most half of them taken
    std::vector<std::uint32_t> m_homes; // each key's mixed hash, bottom half, for growing
    // Keys whose hash met another key's on their way to a free slot, by their whole text.
    std::map<std::u16string, std::size_t> m_collided;
};

template <typename Same, typename Whole>
std::pair<std::size_t, bool> CGroupIndex::Insert(std::uint64_t hash, Same same, Whole whole) {
    const std::uint64_t placed = Place(hash);
    const auto tag = static_cast<std::uint32_t>(placed >> 32);
    const std::size_t mask = m_slots.size() - 1;
    bool met = false;
    std::size_t slot = static_cast<std::size_t>(placed) & mask;
    for (; m_slots[slot].m_nKey != 0; slot = (slot + 1) & mask) {
        if (m_slots[slot].m_nTag != tag)
            continue;
        const std::size_t key = m_slots[slot].m_nKey - 1;
        if (same(key))
            return {key, false};
        met = true;
    }
    // A key that met another of its hash is held in m_collided, as are keys that did so before
    // the slots were last placed again, so that map is asked whenever it holds any key.
    if (!m_collided.empty() || met) {
        std::u16string text = whole();
        if (const auto it = m_collided.find(text); it != m_collided.end())
            return {it->second, false};
        if (met) {
            m_collided.emplace(std::move(text), Size());
            return Add(NoSlot, placed);
        }
    }
    return Add(slot, placed);
}

} // namespace compare
