#pragma once

#include <cstddef>
#include <iterator>

// The code pages that WebAssembly's iconv stand-in decodes, as tables made from glibc's
// converters at build time (MakeIconvTables.cpp).
namespace webiconv {

// Values of CodePageTable::m_pSingles that are no character.
inline constexpr char16_t kInvalid = 0xFFFF; // the byte forms no character
inline constexpr char16_t kLead = 0xFFFE;    // the byte starts a pair

struct CodePageTable {
    unsigned m_nCodePage;
    const char16_t* m_pSingles; // 256 entries
    // Multibyte pages: pairs whose lead and trail bytes lie in these ranges, row by row
    // (m_pPairs is null for single-byte pages).
    unsigned m_nLeadFirst, m_nLeadLast, m_nTrailFirst, m_nTrailLast;
    const char16_t* m_pPairs;
};

extern const CodePageTable kCodePageTables[];
extern const std::size_t kCodePageTableCount;

} // namespace webiconv
