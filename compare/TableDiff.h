#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PlotStyleTable.h"
#include "StyleFields.h"

// What differs between two loaded tables, as data: the front ends decide how to show it.
namespace compare {

enum class Pairing {
    ByPosition, // both tables colour-dependent: style n of one is colour n of the other
    ByName,     // exact names; the k-th style of a name pairs with the k-th of the same name
};

enum class Visibility {
    Visible,       // the list shows all of the change
    PartlyVisible, // a cell changed, and so did bits no cell shows
    NotVisible,    // every cell text is the same in both lists
};

struct CCellChange {
    std::size_t m_nColumn; // index into StyleColumns
    std::u16string m_strOld;
    std::u16string m_strNew;
};

struct CFieldChange {
    std::size_t m_nField; // index into StyleFields
    FieldValue m_old;
    FieldValue m_new;
    std::vector<CCellChange> m_cells; // the field's columns whose texts differ, in column order
    Visibility m_visibility;
};

enum class StyleChange { Changed, Removed, Added };

inline constexpr std::size_t NoPosition = static_cast<std::size_t>(-1);

struct CStyleDiff {
    StyleChange m_change;
    std::size_t m_nFirst;               // position in the first table; NoPosition when Added
    std::size_t m_nSecond;              // position in the second table; NoPosition when Removed
    std::u16string m_strName;           // the first table's name; the second's when Added
    std::vector<CFieldChange> m_fields; // Changed only: the fields that differ, in record order
};

template <typename T> struct CValueChange {
    T m_old;
    T m_new;
};

struct CLineweightChange {
    std::int32_t m_nLineweight;         // the value of a style's lineweight field that reads it
    std::optional<double> m_old, m_new; // empty where the table has no such entry
};

// What is known of two tables' differences without holding them: their own settings, and how
// many differences of each kind there are.
struct CDiffSummary {
    Pairing m_pairing = Pairing::ByName;
    bool m_bKindsDiffer = false; // one table colour-dependent, the other named
    std::optional<CValueChange<std::int32_t>> m_aciTableAvailable;
    std::optional<CValueChange<std::int32_t>> m_lineweightDisplayUnits;
    std::size_t m_nLineweights = 0; // custom lineweight entries that differ
    // The table's own settings; they change no row, so no style.
    std::optional<CValueChange<std::u16string>> m_description;
    std::optional<CValueChange<double>> m_scaleFactor; // compared as stored, like the style reals
    std::optional<CValueChange<std::int32_t>> m_applyFactor;
    std::size_t m_nChanged = 0;
    std::size_t m_nAdded = 0;
    std::size_t m_nRemoved = 0;

    bool Same() const;
    // Whether the custom lineweights or their display units differ.
    bool LineweightTableChanged() const;
    // Whether the table's description, scale_factor or apply_factor differ.
    bool TableSettingsChanged() const;
};

// Every difference, held.
struct CTableDiff : CDiffSummary {
    std::vector<CLineweightChange> m_lineweights; // in position order
    // Changed and removed styles in the first table's order, then added ones in the second's.
    std::vector<CStyleDiff> m_styles;
};

// Receives the differences of two tables one at a time, in the order CTableDiff lists them, so
// that a caller can write or count them without holding them all. Each call returns whether to go
// on; false ends the comparison there.
class CDiffVisitor {
public:
    virtual ~CDiffVisitor() = default;
    // First of all, with the tables' own settings (the counts are still 0).
    virtual bool Begin(const CDiffSummary& settings);
    virtual bool Lineweight(const CLineweightChange& change);
    // The style's entry is the visitor's to keep.
    virtual bool Style(CStyleDiff&& style);
};

// Whether a table is colour-dependent (its aci_table_available was true).
bool IsColorDependent(const CPlotStyleTable& table);

// For each style of the first table, the position of the style of the second that it is compared
// with, or NoPosition: by position when both are colour-dependent, else by name.
std::vector<std::size_t> PairStyles(const CPlotStyleTable& first, const CPlotStyleTable& second);

// Pairs the styles of the two tables and hands every stored difference to `visitor`, holding none
// of them. Returns the summary of what was compared: all of it, or what came before the visitor
// stopped (enough to tell that the tables differ). Takes O(n log n) time in the number of styles
// whatever their names, so a crafted file cannot make it slow, and memory for the pairing only.
CDiffSummary VisitTableDiff(const CPlotStyleTable& first, const CPlotStyleTable& second,
                            CDiffVisitor& visitor);

// The summary alone: every difference counted, none held.
CDiffSummary SummarizeTableDiff(const CPlotStyleTable& first, const CPlotStyleTable& second);

// Whether the tables are the same; stops at the first difference.
bool SameTables(const CPlotStyleTable& first, const CPlotStyleTable& second);

// Pairs the styles of the two tables and lists every stored difference.
CTableDiff CompareTables(const CPlotStyleTable& first, const CPlotStyleTable& second);

} // namespace compare
