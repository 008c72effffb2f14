#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PlotStyleTable.h"

// Which styles of a table a user asked for, and in which order: the filter language and the sort
// behind every front end's list, `show --where` and `--sort`. Rows are positions in m_arrStyles.
//
// The language, terms separated by white space, all of which must hold:
//   word            some cell's text contains the word (letter case ignored)
//   column=value    numeric columns: the cell's number equals the value ("lineweight=0.35"
//                   finds "0.3500", in either unit); other columns, or a value that is not a
//                   number: the whole cell text, letter case ignored ("name=" finds empty names)
//   column~text     the cell's text contains the text
//   column<value    numeric columns only, also >, <= and >=; cells without a number never match
// A column is named by its title or its short name (name, description, color, dithering,
// grayscale, pen, virtual, screening, linetype, adaptive, lineweight, end, join), in any letter
// case. Double quotes group words and keep operators as text ("Line End Style"=round,
// "a=b"); "" inside quotes is one quote. The numeric columns are the pens, Screening, Linetype
// and Lineweight.

// The column that a title or short name (any letter case) names, if any.
std::optional<std::size_t> FindStyleColumn(std::u16string_view name);
// A column's short name, e.g. u"lineweight".
std::u16string_view StyleColumnShortName(std::size_t column);
// Whether a column holds numbers (compared and sorted by value).
bool IsNumericStyleColumn(std::size_t column);

class CStyleFilter {
public:
    // Matches every style.
    CStyleFilter() = default;
    // Reads an expression. One that cannot be read leaves the filter matching every style and
    // says why in Error().
    explicit CStyleFilter(std::u16string_view expression);

    // Empty when the expression was read; otherwise which term could not be read and why, e.g.
    // `"lineweight<thin": < needs a number, not "thin"`.
    const std::u16string& Error() const { return m_strError; }
    // No term to check: every style matches.
    bool IsEmpty() const { return m_terms.empty(); }

    bool Matches(const CColorStyle& style, const CPlotStyleTable& table) const;
    // The same for a row given as its cell texts, in column order, for a front end that holds
    // texts rather than the table.
    bool MatchesRow(std::span<const std::u16string_view> cells) const;

private:
    struct Term {
        enum class Kind { Word, Equals, Contains, Less, LessEqual, Greater, GreaterEqual };
        Kind m_kind = Kind::Word;
        std::size_t m_nColumn = 0;      // unused for Word
        std::u16string m_strFolded;     // the text, letter case folded
        std::optional<double> m_number; // the value as a number, where it reads as one
    };

    template <class CellOf> bool MatchesCells(const CellOf& cellOf) const;
    // Appends the terms of `expression`; returns why it cannot be read, or nothing.
    static std::u16string Read(std::u16string_view expression, std::vector<Term>& terms);

    std::vector<Term> m_terms; // declared first: read before the error is kept
    std::u16string m_strError;
};

// The rows that match, in file order, or in the order given.
std::vector<std::size_t> FilterStyleRows(const CStyleFilter& filter, const CPlotStyleTable& table);
std::vector<std::size_t> FilterStyleRows(const CStyleFilter& filter, const CPlotStyleTable& table,
                                         std::span<const std::size_t> order);

// Sorts rows by a column's cells, keeping the order of equal cells (stable). Numeric columns go
// by value, their texts without a number ("Use object linetype", "Automatic") before every
// number; other columns naturally (Color_2 before Color_10), letter case ignored. Descending is
// the reverse, equal cells still in their former order. File order is rows sorted as numbers.
void SortStyleRows(std::vector<std::size_t>& rows, const CPlotStyleTable& table, std::size_t column,
                   bool descending);

// The same for rows given by their cell texts: `cellOf(row)` is the row's cell in `column`, valid
// until the next call.
void SortRowsByCells(std::vector<std::size_t>& rows, std::size_t column, bool descending,
                     const std::function<std::u16string_view(std::size_t row)>& cellOf);

// Natural order of two texts: letter case ignored, runs of digits by value. Negative, 0 or
// positive.
int CompareNaturally(std::u16string_view a, std::u16string_view b);

// Simple letter case folding (Latin, Greek, Cyrillic, Armenian, full-width Latin): the character
// that two letters differing only in case both fold to.
char16_t FoldLetterCase(char16_t ch);

// The candidates nearest to a mistyped word (letter case ignored), nearest first, at most
// `count`; only those close enough to be meant (a few edits, fewer for short words), and only
// those that differ in letter case alone where there are such. Candidates
// of very different length cost nothing, so a large table's names can be searched.
std::vector<std::u16string_view> NearestNames(std::u16string_view word,
                                              std::span<const std::u16string_view> candidates,
                                              std::size_t count = 3);
