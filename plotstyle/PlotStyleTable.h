#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One plot style: a plain copyable value. A record made by an append starts with empty texts and
// every number 0.
struct CColorStyle {
    std::u16string m_strName;
    std::u16string m_strLocalizedName;
    std::u16string m_strDescription;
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
template <typename T> class CGrowableArray {
public:
    std::size_t GetSize() const { return m_items.size(); }
    std::size_t GetCapacity() const { return m_items.capacity(); }
    const T& GetAt(std::size_t nIndex) const { return m_items.at(nIndex); }
    const T& operator[](std::size_t nIndex) const { return m_items.at(nIndex); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // Appends a default element and returns it; valid until the next append.
    T& Add() {
        Reserve();
        return m_items.emplace_back();
    }
    void Add(const T& value) {
        Reserve();
        m_items.push_back(value);
    }
    // Destroys every element and releases the storage.
    void RemoveAll() { std::vector<T>().swap(m_items); }

    bool operator==(const CGrowableArray&) const = default;

private:
    void Reserve() {
        const std::size_t size = m_items.size();
        if (size < m_items.capacity())
            return;
        std::size_t grow = size / 8;
        grow = grow < 4 ? 4 : grow;
        m_items.reserve(size == 0 ? 1 : size + grow);
    }

    std::vector<T> m_items;
};

// A loaded plot style table. ParseText empties it and fills it from a file's text.
class CPlotStyleTable {
public:
    CGrowableArray<CColorStyle> m_arrStyles;
    CGrowableArray<double> m_arrCustomLineweights; // millimetres; m_nLineweight p reads p - 1
    std::int32_t m_bAciTableAvailable = 0;
    std::int32_t m_nLineweightDisplayUnits = 1; // 1: inches; anything else: millimetres

    // Empties the table (records, lineweights, storage) and restores both settings.
    void Reset();

    // Empties the table, then fills it from a zero-terminated 8-bit text in the user's ANSI code
    // page. Never fails: unknown lines are skipped, missing fields keep their defaults.
    void ParseText(const char* pszText);

    bool operator==(const CPlotStyleTable&) const = default;
};
