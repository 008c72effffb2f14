#include "GroupIndex.h"

#include <chrono>
#include <limits>
#include <stdexcept>

namespace compare {

namespace {

// A bijective mix of 64 bits in which every input bit changes about half the output bits.
std::uint64_t Mix(std::uint64_t bits) {
    bits ^= bits >> 30;
    bits *= 0xBF58476D1CE4E5B9u;
    bits ^= bits >> 27;
    bits *= 0x94D049BB133111EBu;
    return bits ^ (bits >> 31);
}

constexpr std::size_t FirstSlots = 64;

} // namespace

// Keys are placed by their hash mixed with a seed that differs from run to run, so that keys
// crafted to crowd one stretch of slots in one run are spread out in another.
CGroupIndex::CGroupIndex()
    : m_nSeed(Mix(
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
          static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this)))),
      m_slots(FirstSlots, CSlot{0, 0}) {}

std::uint64_t CGroupIndex::Place(std::uint64_t hash) const {
    return Mix(hash ^ m_nSeed);
}

std::pair<std::size_t, bool> CGroupIndex::Add(std::size_t slot, std::uint64_t placed) {
    const std::size_t key = Size();
    // Numbers and slots are 32 bits; memory runs out long before that many keys.
    if (key >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::length_error("too many keys");
    m_homes.push_back(static_cast<std::uint32_t>(placed));
    if (slot == NoSlot)
        return {key, true};
    m_slots[slot] = {static_cast<std::uint32_t>(key + 1), static_cast<std::uint32_t>(placed >> 32)};
    // Counting the collided keys too keeps at least half the slots free.
    if (Size() * 2 > m_slots.size())
        Grow();
    return {key, true};
}

void CGroupIndex::Grow() {
    std::vector<CSlot> old(m_slots.size() * 2, CSlot{0, 0});
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const CSlot& taken : old) {
        if (taken.m_nKey == 0)
            continue;
        std::size_t slot = m_homes[taken.m_nKey - 1] & mask;
        while (m_slots[slot].m_nKey != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = taken;
    }
}

} // namespace compare
