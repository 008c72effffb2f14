/*
 * Reads a search expression into terms and tests style records, or rows of ready cell texts,
 * against them. It also sorts rows by a column in natural order and suggests the column names
 * nearest to a mistyped one. CStyleFilter reads its expression once, in the constructor; any error
 * leaves only a message and no terms, and with no terms every record matches. Text is compared
 * case-blind through FoldLetterCase, which maps one UTF-16 unit at a time, so folded text keeps
 * its length.
 */
#include "StyleFilter.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>

#include "CellBuffer.h"
#include "StyleColumns.h"
#include "TextRules.h"

using namespace std::string_view_literals;

namespace {

// clang-format off
constexpr std::array<std::u16string_view, 13> ShortNames = {
    u"name", u"description", u"color", u"dithering", u"grayscale", u"pen", u"virtual",
    u"screening", u"linetype", u"adaptive", u"lineweight", u"end", u"join"};
// Pens, screening, linetype and lineweight (columns 5 to 8 and 10) accept <, <=, > and >=, and
// sort as numbers; the other columns compare and sort as text.
constexpr std::array<bool, 13> Numeric = {
    false, false, false, false, false, true, true, true, true, false, true, false, false};
// clang-format on

std::u16string Folded(std::u16string_view text) {
    // Folds unit by unit into a string of the same length, which EqualsFolded and ContainsFolded
    // rely on when they compare position by position.
    std::u16string folded(text.size(), u'\0');
    std::transform(text.begin(), text.end(), folded.begin(), FoldLetterCase);
    return folded;
}

// Only the first text is folded here; the second must already be folded, as each term's value is
// when it is read.
bool EqualsFolded(std::u16string_view text, std::u16string_view folded) {
    if (text.size() != folded.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (FoldLetterCase(text[i]) != folded[i])
            return false;
    return true;
}

// Tries each start where the folded first character matches and extends the match from there; an
// empty needle is found in every text. For example, "Color 12" contains "or 1", found from
// position 3.
bool ContainsFolded(std::u16string_view text, std::u16string_view folded) {
    if (folded.empty())
        return true;
    if (text.size() < folded.size())
        return false;
    const char16_t first = folded[0];
    const std::size_t last = text.size() - folded.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (FoldLetterCase(text[i]) != first)
            continue;
        std::size_t k = 1;
        while (k < folded.size() && FoldLetterCase(text[i + k]) == folded[k])
            ++k;
        if (k == folded.size())
            return true;
    }
    return false;
}

// A decimal number as the cells write it (an optional sign, digits, an optional fraction; an
// inch lineweight's closing mark), read whatever the locale. Anything else is no number.
std::optional<double> ReadNumber(std::u16string_view text, bool allowInchMark) {
    // Only the lineweight column drops a closing inch mark, so 0.0138" in that column reads as
    // 0.0138.
    if (allowInchMark && !text.empty() && text.back() == u'"')
        text.remove_suffix(1);
    std::string ascii;
    ascii.reserve(text.size());
    std::size_t i = 0;
    bool negative = false;
    // The sign is taken here and applied after reading, so only digits and at most one full stop
    // reach fast_float.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (ch >= u'0' && ch <= u'9')
            digits = true;
        else if (ch == u'.' && !point)
            point = true;
        else
            return std::nullopt;
        ascii.push_back(static_cast<char>(ch));
    }
    // A text with no digit, such as an empty text, "-" or ".", is no number; "1.2.3" fails at its
    // second full stop.
    if (!digits)
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] =
        fast_float::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return std::nullopt; // only a lineweight beyond every real one; it sorts with the texts
    return negative ? -value : value;
}

constexpr std::size_t LineweightColumn = 10;

std::optional<double> CellNumber(std::size_t column, std::u16string_view cell) {
    return ReadNumber(cell, column == LineweightColumn);
}

bool IsOperator(char16_t ch) {
    return ch == u'=' || ch == u'~' || ch == u'<' || ch == u'>';
}

std::u16string Quoted(std::u16string_view text) {
    std::u16string quoted = u"\"";
    quoted += text;
    quoted += u'"';
    return quoted;
}

} // namespace

// Gives the small letter for a capital in Basic Latin, Latin-1, Latin Extended-A and Additional,
// part of Latin Extended-B, Greek, Cyrillic, Armenian and fullwidth Latin; any other unit comes
// back unchanged.
char16_t FoldLetterCase(char16_t ch) {
    if (ch < 0x80)
        return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + 0x20) : ch;
    const auto plus = [ch](int offset) { return static_cast<char16_t>(ch + offset); };
    // Where capitals and small letters alternate, the capital first (or second).
    const auto pairs = [ch, plus](bool capitalEven) {
        // With capitalEven, 0x100 gives 0x101 and 0x101 stays; without it, 0x139 gives 0x13A and
        // 0x13A stays.
        return ((ch & 1) == 0) == capitalEven ? plus(1) : ch;
    };
    if (ch < 0x100)
        return ch >= 0xC0 && ch <= 0xDE && ch != 0xD7 ? plus(0x20) : ch;
    if (ch < 0x180) {
        if (ch == 0x178)
            return 0xFF;
        if (ch == 0x130 || ch == 0x131 || ch == 0x138 || ch == 0x149 || ch == 0x17F)
            return ch;
        if ((ch >= 0x139 && ch <= 0x148) || (ch >= 0x179 && ch <= 0x17E))
            return pairs(false);
        return pairs(true);
    }
    if ((ch >= 0x200 && ch <= 0x21F) || (ch >= 0x222 && ch <= 0x233))
        return pairs(true);
    if (ch >= 0x370 && ch < 0x400) {
        // Greek capitals with an accent lie at irregular distances from their small letters and
        // are mapped one by one; the plain capitals 0x391 to 0x3AB lie 0x20 below theirs, with
        // 0x3A2 skipped.
        if (ch == 0x386)
            return 0x3AC;
        if (ch >= 0x388 && ch <= 0x38A)
            return plus(0x25);
        if (ch == 0x38C)
            return 0x3CC;
        if (ch == 0x38E || ch == 0x38F)
            return plus(0x3F);
        if (ch >= 0x391 && ch <= 0x3AB && ch != 0x3A2)
            return plus(0x20);
        if (ch == 0x3C2)
            return 0x3C3; // final sigma
        return ch;
    }
    if (ch < 0x530) {
        if (ch < 0x400)
            return ch;
        // Units 0x400 to 0x40F fold 0x50 up and units 0x410 to 0x42F fold 0x20 up; for example,
        // 0x410 gives 0x430.
        if (ch <= 0x40F)
            return plus(0x50);
        if (ch <= 0x42F)
            return plus(0x20);
        if ((ch >= 0x460 && ch <= 0x481) || (ch >= 0x48A && ch <= 0x4BF) || ch >= 0x4D0)
            return pairs(true);
        if (ch == 0x4C0)
            return 0x4CF;
        if (ch >= 0x4C1 && ch <= 0x4CE)
            return pairs(false);
        return ch;
    }
    if (ch >= 0x531 && ch <= 0x556)
        return plus(0x30);
    if ((ch >= 0x1E00 && ch <= 0x1E95) || (ch >= 0x1EA0 && ch <= 0x1EFF))
        return pairs(true);
    if (ch >= 0xFF21 && ch <= 0xFF3A)
        return plus(0x20);
    return ch;
}

// Accepts a short name or a full title in any letter case; for example, "LINEWEIGHT" and
// "Lineweight" both give column 10, and the first column that matches wins. The short names are
// already small ASCII letters, so they compare directly with the folded name.
std::optional<std::size_t> FindStyleColumn(std::u16string_view name) {
    const std::u16string folded = Folded(name);
    for (std::size_t column = 0; column < StyleColumns.size(); ++column)
        if (folded == ShortNames[column] || EqualsFolded(StyleColumns[column].m_strTitle, folded))
            return column;
    return std::nullopt;
}

std::u16string_view StyleColumnShortName(std::size_t column) {
    // at() throws std::out_of_range for a column of 13 or more.
    return ShortNames.at(column);
}

bool IsNumericStyleColumn(std::size_t column) {
    return Numeric.at(column);
}

// Read fills m_terms and returns the message; on an error, any terms read before it are dropped,
// so a failed filter matches every record.
CStyleFilter::CStyleFilter(std::u16string_view expression) : m_strError(Read(expression, m_terms)) {
    if (!m_strError.empty())
        m_terms.clear();
}

// Splits the expression at white space into terms and appends them to terms. Each term is either a
// bare word or a column name, an operator and a value. Returns an empty text on success, or a
// message for the first bad term. For example, "lineweight >= 0.35 red" gives a comparison on
// column 10 and the word red.
std::u16string CStyleFilter::Read(std::u16string_view expression, std::vector<Term>& terms) {
    const auto Fail = [](std::u16string_view term, std::u16string_view why) {
        return Quoted(term) + u": " + std::u16string(why);
    };
    std::size_t i = 0;
    const std::size_t n = expression.size();
    while (true) {
        while (i < n && plotstyle::IsWhiteSpace(expression[i]))
            ++i;
        if (i == n)
            return {};
        const std::size_t begin = i;
        std::u16string text;
        std::optional<std::size_t> opAt;
        std::size_t opLength = 0;
        bool afterOperator = false, inQuote = false;
        while (i < n) {
            const char16_t ch = expression[i];
            if (inQuote) {
                // Inside quotes every character is kept, white space and operators included, and a
                // doubled quote stands for one quote mark.
                if (ch == u'"' && i + 1 < n && expression[i + 1] == u'"') {
                    text += u'"';
                    i += 2;
                } else {
                    // A lone quote closes the quoted part but not the term, so name="A B"x reads
                    // the value A Bx.
                    inQuote = ch != u'"';
                    if (inQuote)
                        text += ch;
                    ++i;
                }
                continue;
            }
            if (ch == u'"') {
                // A quote may open anywhere in a term; after it, white space no longer counts as
                // following an operator.
                inQuote = true;
                afterOperator = false;
                ++i;
                continue;
            }
            if (plotstyle::IsWhiteSpace(ch)) {
                // White space around an operator belongs to the term: "lineweight >= 0.35".
                std::size_t next = i;
                while (next < n && plotstyle::IsWhiteSpace(expression[next]))
                    ++next;
                // White space joins the term when it follows an operator, or when the next
                // non-space is the term's first operator. So "pen = 3" is one term and "pen 3" is
                // two, and a title with a space, such as Enable dithering, must be quoted. Joined
                // white space is not copied into text.
                const bool joins =
                    next < n && (afterOperator || (!opAt && IsOperator(expression[next])));
                if (!joins)
                    break;
                i = next;
                continue;
            }
            // Only the first operator splits the term; a later one belongs to the value, so
            // name==x compares the name with "=x".
            if (IsOperator(ch) && !opAt) {
                opAt = text.size();
                // < and > take a following = to form <= and >=; = and ~ are always one character.
                opLength =
                    (ch == u'<' || ch == u'>') && i + 1 < n && expression[i + 1] == u'=' ? 2 : 1;
                text += expression.substr(i, opLength);
                i += opLength;
                afterOperator = true;
                continue;
            }
            text += ch;
            afterOperator = false;
            ++i;
        }
        const std::u16string_view term =
            plotstyle::TrimWhiteSpace(expression.substr(begin, i - begin));
        if (inQuote)
            return Fail(term, u"the quote is not closed");
        Term parsed;
        if (!opAt) {
            parsed.m_strFolded = Folded(text);
            terms.push_back(std::move(parsed));
            continue;
        }
        const std::u16string_view columnName = std::u16string_view(text).substr(0, *opAt);
        const std::u16string_view op = std::u16string_view(text).substr(*opAt, opLength);
        const std::u16string_view value = std::u16string_view(text).substr(*opAt + opLength);
        if (columnName.empty())
            return Fail(term, u"no column before " + std::u16string(op));
        const std::optional<std::size_t> column = FindStyleColumn(columnName);
        if (!column) {
            std::u16string why = u"there is no column " + Quoted(columnName);
            std::vector<std::u16string_view> names(ShortNames.begin(), ShortNames.end());
            for (const CStyleColumn& each : StyleColumns)
                names.push_back(each.m_strTitle);
            const auto nearest = NearestNames(columnName, names, 1);
            if (!nearest.empty())
                why += u" (did you mean " + std::u16string(nearest[0]) + u"?)";
            return Fail(term, why);
        }
        parsed.m_nColumn = *column;
        parsed.m_strFolded = Folded(value);
        // The value is read as a number for every operator, so that = on a numeric column compares
        // numbers.
        parsed.m_number = ReadNumber(value, false);
        using Kind = Term::Kind;
        if (op == u"="sv)
            parsed.m_kind = Kind::Equals;
        else if (op == u"~"sv)
            parsed.m_kind = Kind::Contains;
        else {
            parsed.m_kind = op == u"<"sv    ? Kind::Less
                            : op == u"<="sv ? Kind::LessEqual
                            : op == u">"sv  ? Kind::Greater
                                            : Kind::GreaterEqual;
            // Ordering operators need a numeric column and a value that reads as a number; "pen <
            // x" fails with a message.
            if (!IsNumericStyleColumn(*column))
                return Fail(term, std::u16string(op) + u" compares numbers, and " +
                                      std::u16string(StyleColumns[*column].m_strTitle) +
                                      u" holds none");
            if (!parsed.m_number)
                return Fail(term, std::u16string(op) + u" needs a number, not " + Quoted(value));
        }
        // On a text column, = compares folded text even when the value looks like a number, so
        // name=1 does not match a name of 01. By contrast, lineweight=0.35 does match a cell of
        // 0.3500.
        if (parsed.m_kind == Kind::Equals && !IsNumericStyleColumn(*column))
            parsed.m_number.reset();
        terms.push_back(std::move(parsed));
    }
}

// Every term must hold, and the test stops at the first term that fails. Each view from cellOf is
// used before the next call, because a view into a shared buffer lasts only until then.
template <class CellOf> bool CStyleFilter::MatchesCells(const CellOf& cellOf) const {
    for (const Term& term : m_terms) {
        using Kind = Term::Kind;
        if (term.m_kind == Kind::Word) {
            bool found = false;
            // A word term holds when any of the 13 columns contains it.
            for (std::size_t column = 0; column < StyleColumns.size() && !found; ++column)
                found = ContainsFolded(cellOf(column), term.m_strFolded);
            if (!found)
                return false;
            continue;
        }
        const std::u16string_view cell = cellOf(term.m_nColumn);
        if (term.m_kind == Kind::Contains) {
            if (!ContainsFolded(cell, term.m_strFolded))
                return false;
            continue;
        }
        if (term.m_kind == Kind::Equals && !term.m_number) {
            if (!EqualsFolded(cell, term.m_strFolded))
                return false;
            continue;
        }
        // A comparison fails on a cell with no number, such as pen < 5 against Automatic; an inch
        // lineweight is compared in the inches its cell shows.
        const std::optional<double> number = CellNumber(term.m_nColumn, cell);
        if (!number)
            return false;
        const double value = *term.m_number;
        const bool holds = term.m_kind == Kind::Equals      ? *number == value
                           : term.m_kind == Kind::Less      ? *number < value
                           : term.m_kind == Kind::LessEqual ? *number <= value
                           : term.m_kind == Kind::Greater   ? *number > value
                                                            : *number >= value;
        if (!holds)
            return false;
    }
    return true;
}

bool CStyleFilter::Matches(const CColorStyle& style, const CPlotStyleTable& table) const {
    CCellBuffer room;
    return MatchesCells(
        [&](std::size_t column) { return StyleColumns[column].m_pfnCellText(style, table, room); });
}

bool CStyleFilter::MatchesRow(std::span<const std::u16string_view> cells) const {
    return MatchesCells([cells](std::size_t column) {
        // A column past the given cells reads as empty text, in which no number is found.
        return column < cells.size() ? cells[column] : std::u16string_view();
    });
}

std::vector<std::size_t> FilterStyleRows(const CStyleFilter& filter, const CPlotStyleTable& table) {
    std::vector<std::size_t> rows;
    std::size_t row = 0;
    for (const CColorStyle& style : table.m_arrStyles) {
        if (filter.Matches(style, table))
            rows.push_back(row);
        ++row;
    }
    return rows;
}

std::vector<std::size_t> FilterStyleRows(const CStyleFilter& filter, const CPlotStyleTable& table,
                                         std::span<const std::size_t> order) {
    // Keeps the sequence of order, which may be a sorted one; each index in it must be a row of
    // the table.
    std::vector<std::size_t> rows;
    for (const std::size_t row : order)
        if (filter.Matches(table.m_arrStyles.GetAt(row), table))
            rows.push_back(row);
    return rows;
}

namespace {

// A text whose plain order is the natural order: letters folded, each run of digits written as
// a digit, the count of its digits without leading zeros, and those digits; a run's first
// character is compared only with characters that are no digit, so any digit stands for it.
std::u16string NaturalKey(std::u16string_view text) {
    const auto isDigit = [](char16_t ch) { return ch >= u'0' && ch <= u'9'; };
    std::u16string key;
    key.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            key.push_back(FoldLetterCase(text[i++]));
            continue;
        }
        // Leading zeros are skipped, so 007 and 7 give the same key, and a run of zeros alone
        // gives a count of 0.
        while (i < text.size() && text[i] == u'0')
            ++i;
        std::size_t end = i;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        // No count reaches the largest character: the longest texts are far shorter.
        key.push_back(u'0');
        key.push_back(static_cast<char16_t>(std::min<std::size_t>(end - i, 0xFFFF)));
        // For example, file9 becomes file, the digit 0, a unit of value 1 and 9, while file10
        // becomes file, 0, a unit of value 2 and 10; the count 1 against 2 puts file9 first.
        key.append(text.substr(i, end - i));
        i = end;
    }
    return key;
}

} // namespace

int CompareNaturally(std::u16string_view a, std::u16string_view b) {
    // Negative, zero or positive as a comes before b, ties with it, or comes after it in natural
    // order.
    return NaturalKey(a).compare(NaturalKey(b));
}

// Reorders rows by the cells that cellOf gives, in natural order. The sort is stable, and
// descending swaps the arguments instead of reversing the result, so rows with equal cells keep
// their order either way.
void SortRowsByCells(std::vector<std::size_t>& rows, std::size_t column, bool descending,
                     const std::function<std::u16string_view(std::size_t row)>& cellOf) {
    if (column >= StyleColumns.size())
        throw std::out_of_range("SortRowsByCells: no such column");
    // Positions into rows are sorted rather than the rows themselves, and rows is rebuilt from
    // those positions at the end.
    std::vector<std::size_t> positions(rows.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    const auto sortBy = [&](auto compare) {
        std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
            return descending ? compare(b, a) < 0 : compare(a, b) < 0;
        });
    };
    // In a numeric column, every text without a number sorts before every number when ascending,
    // so Automatic comes before 1, 2, 3; texts among themselves go in natural order.
    if (IsNumericStyleColumn(column)) {
        // A number, or the rank of a text without one among the few such texts.
        struct Key {
            bool m_bNumber;
            std::size_t m_nRank;
            double m_dValue;
        };
        std::vector<Key> keys;
        keys.reserve(rows.size());
        std::vector<std::u16string> texts;
        for (const std::size_t row : rows) {
            const std::u16string_view cell = cellOf(row);
            if (const std::optional<double> number = CellNumber(column, cell)) {
                keys.push_back({true, 0, *number});
                continue;
            }
            // Distinct texts are found by linear search, and each is copied before cellOf is
            // called again.
            auto text = std::find(texts.begin(), texts.end(), cell);
            if (text == texts.end())
                text = texts.emplace(texts.end(), cell);
            keys.push_back({false, static_cast<std::size_t>(text - texts.begin()), 0.0});
        }
        std::vector<std::size_t> ranks(texts.size());
        std::vector<std::size_t> byText(texts.size());
        std::iota(byText.begin(), byText.end(), std::size_t{0});
        std::stable_sort(byText.begin(), byText.end(), [&](std::size_t a, std::size_t b) {
            return CompareNaturally(texts[a], texts[b]) < 0;
        });
        // Each text's index into texts is replaced by its rank in natural order, so the sort
        // compares ranks instead of texts.
        for (std::size_t r = 0; r < byText.size(); ++r)
            ranks[byText[r]] = r;
        for (Key& key : keys)
            if (!key.m_bNumber)
                key.m_nRank = ranks[key.m_nRank];
        sortBy([&keys](std::size_t a, std::size_t b) {
            const Key &x = keys[a], &y = keys[b];
            if (x.m_bNumber != y.m_bNumber)
                return x.m_bNumber ? 1 : -1;
            if (!x.m_bNumber)
                return x.m_nRank < y.m_nRank ? -1 : x.m_nRank > y.m_nRank ? 1 : 0;
            return x.m_dValue < y.m_dValue ? -1 : x.m_dValue > y.m_dValue ? 1 : 0;
        });
    } else {
        // Sorted where they lie, with their first characters packed into a number: most
        // comparisons end there, without visiting the texts.
        struct Key {
            std::uint64_t m_nFirst;
            std::size_t m_nBegin, m_nSize, m_nPosition;
        };
        std::u16string texts;
        std::vector<Key> keys;
        keys.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::u16string key = NaturalKey(cellOf(rows[i]));
            std::uint64_t first = 0;
            // Packs the first four units of the key, high to low, with 0 for missing units. Keys
            // that differ there are ordered by this number alone; keys that are equal there are
            // ordered by their full text.
            for (std::size_t k = 0; k < 4; ++k)
                first = first << 16 | (k < key.size() ? key[k] : 0u);
            keys.push_back({first, texts.size(), key.size(), i});
            texts += key;
        }
        const std::u16string_view all = texts;
        const auto compare = [all](const Key& a, const Key& b) {
            if (a.m_nFirst != b.m_nFirst)
                return a.m_nFirst < b.m_nFirst ? -1 : 1;
            return all.substr(a.m_nBegin, a.m_nSize).compare(all.substr(b.m_nBegin, b.m_nSize));
        };
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            return descending ? compare(b, a) < 0 : compare(a, b) < 0;
        });
        for (std::size_t i = 0; i < keys.size(); ++i)
            positions[i] = keys[i].m_nPosition;
    }
    std::vector<std::size_t> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t position : positions)
        sorted.push_back(rows[position]);
    rows.swap(sorted);
}

void SortStyleRows(std::vector<std::size_t>& rows, const CPlotStyleTable& table, std::size_t column,
                   bool descending) {
    // Throws std::out_of_range for a column of 13 or more; one buffer serves every cell read
    // during the sort.
    const CStyleColumn& definition = StyleColumns.at(column);
    CCellBuffer room;
    SortRowsByCells(rows, column, descending, [&](std::size_t row) {
        return definition.m_pfnCellText(table.m_arrStyles.GetAt(row), table, room);
    });
}

// Returns up to count candidates whose case-blind edit distance from word is within a limit that
// grows with the word's length: 1 for up to four units, 2 for up to eight, 3 above that. Nearer
// names come first, and equal ones keep candidate order; for example, "colr" finds "color" at
// distance 1.
std::vector<std::u16string_view> NearestNames(std::u16string_view word,
                                              std::span<const std::u16string_view> candidates,
                                              std::size_t count) {
    const std::u16string folded = Folded(word);
    const std::size_t limit = folded.size() <= 4 ? 1 : folded.size() <= 8 ? 2 : 3;
    // Edits with swaps of neighbours (optimal string alignment), over two rows and the one before.
    std::vector<std::size_t> before, previous, current;
    const auto distance = [&](std::u16string_view candidate) {
        const std::size_t m = candidate.size();
        before.assign(m + 1, 0);
        previous.resize(m + 1);
        current.resize(m + 1);
        std::iota(previous.begin(), previous.end(), std::size_t{0});
        for (std::size_t i = 1; i <= folded.size(); ++i) {
            current[0] = i;
            std::size_t best = current[0];
            for (std::size_t k = 1; k <= m; ++k) {
                const char16_t c = FoldLetterCase(candidate[k - 1]);
                const std::size_t cost = folded[i - 1] == c ? 0 : 1;
                current[k] =
                    std::min({previous[k] + 1, current[k - 1] + 1, previous[k - 1] + cost});
                // Swapping two neighbours costs one edit, so "lienweight" is 1 from "lineweight".
                if (i > 1 && k > 1 && folded[i - 1] == FoldLetterCase(candidate[k - 2]) &&
                    folded[i - 2] == c)
                    current[k] = std::min(current[k], before[k - 2] + 1);
                best = std::min(best, current[k]);
            }
            // Once every entry of a row exceeds the limit, no later row can fall below it, so the
            // candidate is given up early.
            if (best > limit)
                return limit + 1;
            before.swap(previous);
            previous.swap(current);
        }
        return previous[m];
    };
    std::vector<std::pair<std::size_t, std::u16string_view>> found;
    for (const std::u16string_view candidate : candidates) {
        // The distance is at least the difference in length, so names much longer or shorter are
        // skipped without computing it.
        const std::size_t gap = candidate.size() > folded.size() ? candidate.size() - folded.size()
                                                                 : folded.size() - candidate.size();
        if (gap > limit)
            continue;
        const std::size_t d = distance(candidate);
        if (d <= limit && std::none_of(found.begin(), found.end(),
                                       [&](const auto& f) { return f.second == candidate; }))
            found.emplace_back(d, candidate);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A name that differs only in letter case is the one meant.
    if (!found.empty() && found.front().first == 0)
        count = std::min<std::size_t>(
            count, static_cast<std::size_t>(std::count_if(
                       found.begin(), found.end(), [](const auto& f) { return f.first == 0; })));
    std::vector<std::u16string_view> nearest;
    for (std::size_t i = 0; i < found.size() && i < count; ++i)
        nearest.push_back(found[i].second);
    return nearest;
}
