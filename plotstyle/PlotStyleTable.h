#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "StyleText.h"
#include "TableMemory.h"

// One plot style: a plain copyable value. A record made by an append starts with empty texts and
// every number 0.
struct CColorStyle {
    CStyleText m_strName;
    CStyleText m_strLocalizedName;
    CStyleText m_strDescription;
    std::int32_t m_nColor = 0; // 0x??RRGGBB; the top byte is kept and never interpreted
    std::int32_t m_nModeColor = 0;
    std::int32_t m_nColorPolicy = 0; // bit 0: dithering, bit 1: grayscale
    std::int32_t m_nPhysicalPenNumber = 0;
    std::int32_t m_nVirtualPenNumber = 0;
    std::int32_t m_nScreen = 0;
    double m_dLinepatternSize = 0.0;
    std::int32_t m_nLinetype = 0;
    std::int32_t m_nLineweight = 0; // position from 1 into m_arrCustomLineweights; 0 or less: none
    std::int32_t m_nFillStyle = 0;
    std::int32_t m_nEndStyle = 0;
    std::int32_t m_nJoinStyle = 0;
    std::int32_t m_bAdaptiveLinetype = 0; // 0 or 1

    bool operator==(const CColorStyle&) const = default;
};

// An ordered, append-only array whose reads refuse a position outside it (std::out_of_range).
// When full it grows by an eighth of its element count, at least 4; growth is not capped, so that
// a table of a hundred thousand styles loads in linear time.
//
// Each growth adds a block of storage of its own, and elements never move: a large table is
// neither copied nor held twice while it grows, so a load needs no more memory than the table.
// The blocks come from the heap, or from a CTableMemory of the array's own once UseOwnMemory() is
// called on an empty array; the texts of a loaded table live in the same memory.
template <typename T> class CGrowableArray {
    struct Block {
        T* m_pItems;
        std::size_t m_nFirst;    // position of the block's first element
        std::size_t m_nCapacity; // elements the block has room for
    };

public:
    class ConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        ConstIterator() = default;
        reference operator*() const { return m_pBlock->m_pItems[m_nOffset]; }
        pointer operator->() const { return &**this; }
        ConstIterator& operator++() {
            if (++m_nOffset == m_pBlock->m_nCapacity) {
                ++m_pBlock;
                m_nOffset = 0;
            }
            ++m_nPosition;
            return *this;
        }
        ConstIterator operator++(int) {
            ConstIterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const ConstIterator& other) const {
            return m_nPosition == other.m_nPosition;
        }

    private:
        friend class CGrowableArray;
        ConstIterator(const Block* block, std::size_t position)
            : m_pBlock(block), m_nPosition(position) {}
        const Block* m_pBlock = nullptr;
        std::size_t m_nOffset = 0;
        std::size_t m_nPosition = 0;
    };

    CGrowableArray() = default;
    CGrowableArray(const CGrowableArray& other) {
        for (const T& item : other)
            Add(item);
    }
    CGrowableArray(CGrowableArray&& other) noexcept { Swap(other); }
    // An empty array's blocks, and whatever else its owner keeps there, come from memory of its
    // own from now on, released when the array is emptied or destroyed.
    void UseOwnMemory() {
        if (m_blocks.empty() && !m_pMemory)
            m_pMemory = std::make_unique<CTableMemory>();
    }
    // The array's own memory, or null.
    CTableMemory* GetMemory() const { return m_pMemory.get(); }
    CGrowableArray& operator=(CGrowableArray other) noexcept {
        Swap(other);
        return *this;
    }
    ~CGrowableArray() { RemoveAll(); }

    std::size_t GetSize() const { return m_nSize; }
    std::size_t GetCapacity() const { return m_nCapacity; }
    const T& GetAt(std::size_t nIndex) const {
        if (nIndex >= m_nSize)
            throw std::out_of_range("CGrowableArray: position outside the array");
        const auto block =
            std::upper_bound(m_blocks.begin(), m_blocks.end(), nIndex,
                             [](std::size_t index, const Block& b) { return index < b.m_nFirst; });
        return block[-1].m_pItems[nIndex - block[-1].m_nFirst];
    }
    const T& operator[](std::size_t nIndex) const { return GetAt(nIndex); }
    ConstIterator begin() const { return {m_blocks.data(), 0}; }
    ConstIterator end() const { return {nullptr, m_nSize}; }

    // Elements the next Add allocates room for: 0 while there is room.
    std::size_t GetGrowth() const {
        if (m_nSize < m_nCapacity)
            return 0;
        if (m_nSize == 0)
            return 1;
        return m_nSize / 8 < 4 ? 4 : m_nSize / 8;
    }

    // Appends a default element and returns it; stays valid until the array is emptied.
    T& Add() {
        T* slot = Reserve();
        ::new (static_cast<void*>(slot)) T();
        ++m_nSize;
        return *slot;
    }
    void Add(const T& value) {
        T* slot = Reserve();
        ::new (static_cast<void*>(slot)) T(value);
        ++m_nSize;
    }
    // Destroys every element and releases the storage.
    void RemoveAll() {
        std::size_t left = m_nSize;
        for (const Block& block : m_blocks) {
            const std::size_t count = left < block.m_nCapacity ? left : block.m_nCapacity;
            std::destroy_n(block.m_pItems, count);
            left -= count;
            if (!m_pMemory)
                std::allocator<T>().deallocate(block.m_pItems, block.m_nCapacity);
        }
        std::vector<Block>().swap(m_blocks);
        m_pMemory.reset();
        m_nSize = 0;
        m_nCapacity = 0;
    }

    bool operator==(const CGrowableArray& other) const {
        return m_nSize == other.m_nSize && std::equal(begin(), end(), other.begin());
    }

private:
    // Room for one more element: the next free slot, after a new block when the array is full.
    T* Reserve() {
        if (const std::size_t added = GetGrowth()) {
            m_blocks.reserve(m_blocks.size() + 1);
            T* const items =
                m_pMemory ? static_cast<T*>(m_pMemory->Allocate(added * sizeof(T), alignof(T)))
                          : std::allocator<T>().allocate(added);
            m_blocks.push_back({items, m_nCapacity, added});
            m_nCapacity += added;
        }
        const Block& last = m_blocks.back();
        return last.m_pItems + (m_nSize - last.m_nFirst);
    }
    void Swap(CGrowableArray& other) noexcept {
        m_blocks.swap(other.m_blocks);
        m_pMemory.swap(other.m_pMemory);
        std::swap(m_nSize, other.m_nSize);
        std::swap(m_nCapacity, other.m_nCapacity);
    }

    std::unique_ptr<CTableMemory> m_pMemory; // declared first: outlives the blocks it holds
    std::vector<Block> m_blocks;             // in order of position
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = 0;
};

// A loaded plot style table. ParseText empties it and fills it from a file's text.
class CPlotStyleTable {
public:
    CGrowableArray<CColorStyle> m_arrStyles;
    CGrowableArray<double> m_arrCustomLineweights; // millimetres; m_nLineweight p reads p - 1
    std::int32_t m_bAciTableAvailable = 0;
    std::int32_t m_nLineweightDisplayUnits = 1; // 1: inches; anything else: millimetres
    // The table's own settings, read outside every section; shown by dovadude-cli only, never in
    // the list or the CSV.
    std::u16string m_strDescription;
    double m_dScaleFactor = 1.0;
    std::int32_t m_bApplyFactor = 0;

    // Empties the table (records, lineweights, storage) and restores both settings.
    void Reset();

    // Empties the table, then fills it from a zero-terminated 8-bit text in the user's ANSI code
    // page. Unknown lines are skipped and missing fields keep their defaults; only a text that
    // would take more than the load's memory budget (or more memory than there is) ends it, with
    // std::bad_alloc.
    void ParseText(const char* pszText);

    bool operator==(const CPlotStyleTable&) const = default;
};
