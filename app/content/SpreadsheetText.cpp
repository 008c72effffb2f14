/*
 * Decides whether a cell text would be taken as a formula. Leading blanks are skipped, and the
 * first character left must be one of the formula starters. A text that is then just a signed
 * decimal number is let through as data.
 */
#include "SpreadsheetText.h"

namespace content {

namespace {

bool IsDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

// A sign, digits, perhaps a point and more digits: what the list shows for a number.
bool IsPlainNumber(std::u16string_view text) {
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+'))
        text.remove_prefix(1);
    std::size_t digits = 0;
    std::size_t i = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    // A point needs no digits on either side, so "5." and "-.5" count, but a lone "-" or "." has
    // no digit and fails.
    if (i < text.size() && text[i] == u'.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    return digits > 0 && i == text.size();
}

} // namespace

bool ReadsAsFormulaSlow(std::u16string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t' ||
                                   text[start] == u'\r' || text[start] == u'\n'))
        ++start;
    if (start == text.size())
        return false;
    const char16_t first = text[start];
    if (first != u'=' && first != u'+' && first != u'-' && first != u'@')
        return false;
    // Only leading blanks are skipped, so "-1 " with a trailing space is no plain number and reads
    // as a formula.
    return !IsPlainNumber(text.substr(start));
}

} // namespace content
