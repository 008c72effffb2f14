/*
 * Writes the styles of one plot style table for a person and parses the options that choose them.
 * ShowTable picks rows either from the whole table or from the names given, passes them through
 * the --where filter and the optional --sort, and then writes them either as an aligned table or
 * as one block of title and value lines per style. ParseRowChoice and ParseColumns turn option
 * texts into a RowChoice and column positions, setting an error text on failure. Names that are
 * not found are reported to `err` after the output, with the nearest names as suggestions.
 */
#include "ShowTable.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <numeric>
#include <span>

#include "StyleColumns.h"
#include "TerminalText.h"
#include "Utf8.h"

namespace cli {

namespace {

// Only spaces are trimmed; tabs stay.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The whole text must be digits: "12" gives 12, while "12a", "", "-1" or a number too big for
// size_t give nothing.
std::optional<std::size_t> Number(std::string_view text) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// A text from outside between quotes, safe for the terminal.
std::string InQuotes(std::string_view text, char quote) {
    std::string quoted(1, quote);
    quoted.append(TerminalText(text)).push_back(quote);
    return quoted;
}

// "; did you mean "A", "B" or "C"?" for the names nearest to `word`, or nothing.
std::string DidYouMean(std::string_view word, std::span<const std::u16string_view> names,
                       char quote) {
    const std::vector<std::u16string_view> nearest =
        NearestNames(presentation::FromUtf8(word), names);
    std::string text;
    for (std::size_t i = 0; i < nearest.size(); ++i) {
        // One name gives "; did you mean "A"?", two give "A" or "B", and three give "A", "B" or
        // "C". No names give an empty text, without the question mark.
        text += i == 0 ? "; did you mean " : i + 1 == nearest.size() ? " or " : ", ";
        text.push_back(quote);
        text.append(TerminalText(nearest[i])).push_back(quote);
    }
    return nearest.empty() ? text : text + '?';
}

// The text of a cell as the terminal shows it.
std::string ShownCell(std::size_t column, const CColorStyle& style, const CPlotStyleTable& table) {
    return TerminalText(FormatCellText(column, style, table));
}

// The first `columns` - 1 characters of a text and "…".
std::string CutToColumns(std::string_view utf8, std::size_t columns) {
    std::size_t end = 0;
    for (std::size_t kept = 0; end < utf8.size(); ++end)
        if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80 && kept++ == columns - 1)
            break;
    return std::string(utf8.substr(0, end)) + "\u2026";
}

// A column's width is its widest cell's, up to this: one very long text must not pad every other
// line with thousands of spaces. A longer text is written whole, off its column.
constexpr std::size_t kWidestPadding = 200;

void ShowAligned(const CPlotStyleTable& table, const std::vector<std::size_t>& rows,
                 const std::vector<std::size_t>& columns, const TerminalOutput& terminal,
                 std::ostream& out) {
    std::vector<std::size_t> widths;
    for (const std::size_t column : columns)
        widths.push_back(StyleColumns[column].m_strTitle.size());
    for (const std::size_t row : rows) {
        const CColorStyle& style = table.m_arrStyles.GetAt(row);
        for (std::size_t i = 0; i < columns.size(); ++i)
            widths[i] =
                std::max(widths[i], std::min(kWidestPadding,
                                             TerminalColumns(ShownCell(columns[i], style, table))));
    }
    // On a terminal narrower than the line, the widest columns give way first, down to a few
    // characters each, and the cells cut are marked.
    bool cut = false;
    if (terminal.m_bTerminal && terminal.m_nWidth > 0) {
        constexpr std::size_t kNarrowest = 4;
        // The total counts two spaces between columns, so widths 10, 30 and 8 give 52. On a
        // 40-column terminal the widest column loses one column at a time, going from 30 down to
        // 18, until the total is 40.
        std::size_t total = std::accumulate(widths.begin(), widths.end(), 2 * (widths.size() - 1));
        while (total > terminal.m_nWidth) {
            const auto widest = std::max_element(widths.begin(), widths.end());
            // Once the widest column is down to kNarrowest, no column can give way, and the line
            // stays wider than the terminal.
            if (*widest <= kNarrowest)
                break;
            --*widest;
            --total;
            cut = true;
        }
    }
    const auto writeLine = [&](const std::vector<std::string>& cells, bool titles) {
        // No spaces after the last text: empty cells at the end are left out.
        std::size_t count = cells.size();
        while (count > 1 && cells[count - 1].empty())
            --count;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t width = TerminalColumns(cells[i]);
            // A cell is cut only if it is wider than its column and some column was narrowed.
            // Cells longer than kWidestPadding on a wide terminal stay whole.
            const std::string text =
                cut && width > widths[i] ? CutToColumns(cells[i], widths[i]) : cells[i];
            if (titles)
                out << Bold(terminal) << text << Plain(terminal);
            else
                out << text;
            if (i + 1 < count)
                out << std::string(widths[i] > width ? widths[i] - width + 2 : 2, ' ');
        }
        out << '\n';
    };
    std::vector<std::string> cells;
    for (const std::size_t column : columns)
        cells.push_back(presentation::ToUtf8(StyleColumns[column].m_strTitle));
    writeLine(cells, true);
    for (const std::size_t row : rows) {
        const CColorStyle& style = table.m_arrStyles.GetAt(row);
        cells.clear();
        for (const std::size_t column : columns)
            cells.push_back(ShownCell(column, style, table));
        writeLine(cells, false);
    }
}

void ShowBlocks(const CPlotStyleTable& table, const std::vector<std::size_t>& rows,
                const std::vector<std::size_t>& columns, const TerminalOutput& terminal,
                std::ostream& out) {
    std::size_t titleWidth = 0;
    for (std::size_t column : columns)
        titleWidth = std::max(titleWidth, StyleColumns[column].m_strTitle.size());
    const std::size_t valueColumn = titleWidth + 2;
    // A terminal too narrow for the titles still gets a few columns of text on each line.
    const std::size_t valueWidth =
        terminal.m_nWidth == 0
            ? 0
            : std::max<std::size_t>(terminal.m_nWidth, valueColumn + 20) - valueColumn;
    for (std::size_t position : rows) {
        const CColorStyle& style = table.m_arrStyles[position];
        out << '\n';
        for (std::size_t column : columns) {
            const std::u16string_view title = StyleColumns[column].m_strTitle;
            const std::string text = ShownCell(column, style, table);
            out << Bold(terminal) << presentation::ToUtf8(title) << Plain(terminal);
            // An empty value leaves only its title on the line, with no padding after it.
            if (text.empty()) {
                out << '\n';
                continue;
            }
            out << std::string(valueColumn - title.size(), ' ');
            const std::vector<std::string_view> lines = valueWidth == 0
                                                            ? std::vector<std::string_view>{text}
                                                            : WrapColumns(text, valueWidth);
            // Wrapped lines after the first start under the value column.
            for (std::size_t i = 0; i < lines.size(); ++i)
                out << (i == 0 ? "" : std::string(valueColumn, ' ')) << lines[i] << '\n';
        }
    }
}

} // namespace

// The positions of the styles asked for, in the order asked; names that are not there go to
// `missing`. Colour numbers count only in a colour-dependent table: a named table's style may be
// called "3".
std::vector<std::size_t> ChosenStyles(const CPlotStyleTable& table,
                                      const std::vector<std::string>& wanted,
                                      std::vector<std::string>& missing) {
    std::vector<std::size_t> chosen;
    const std::size_t count = table.m_arrStyles.GetSize();
    for (const std::string& name : wanted) {
        std::size_t found = count;
        const std::optional<std::size_t> number = Number(name);
        // A number picks a colour only in a colour-dependent table and only from 1 to the style
        // count, so "3" gives position 2. Anything else, including a number out of range, is
        // looked up by name, and the first style with that name wins.
        if (number && table.m_bAciTableAvailable != 0 && *number >= 1 && *number <= count)
            found = *number - 1;
        const std::u16string wide = presentation::FromUtf8(name);
        std::size_t i = 0;
        for (auto style = table.m_arrStyles.begin(); found == count && i < count; ++style, ++i)
            if (style->m_strName.View() == wide)
                found = i;
        // Each name asked for is handled on its own, so a name given twice gives its position
        // twice.
        if (found == count)
            missing.push_back(name);
        else
            chosen.push_back(found);
    }
    return chosen;
}

std::string MissingStyleMessage(std::string_view name, const CPlotStyleTable& table) {
    std::vector<std::u16string_view> names;
    names.reserve(table.m_arrStyles.GetSize());
    for (const CColorStyle& style : table.m_arrStyles)
        names.push_back(style.m_strName.View());
    // In a colour-dependent table the message also says the text matched no colour number.
    return "no plot style named " + InQuotes(name, '"') +
           (table.m_bAciTableAvailable != 0 ? " and no colour of that number" : "") +
           DidYouMean(name, names, '"');
}

void ReportMissingStyles(std::string_view shownName, const CPlotStyleTable& table,
                         const std::vector<std::string>& missing, std::ostream& err) {
    for (const std::string& name : missing)
        err << "dovadude-cli: " << TerminalText(shownName) << ": "
            << MissingStyleMessage(name, table) << '\n';
}

std::optional<RowChoice> ParseRowChoice(std::string_view where, std::string_view sort,
                                        std::string& error) {
    RowChoice choice;
    choice.filter = CStyleFilter(presentation::FromUtf8(where));
    if (!choice.filter.Error().empty()) {
        error = "--where: " + TerminalText(choice.filter.Error());
        return std::nullopt;
    }
    if (sort.empty())
        return choice;
    // The direction follows the last colon, so "Lineweight:desc" sorts by Lineweight, descending.
    // Without a colon, the direction is left as RowChoice sets it.
    const std::size_t colon = sort.rfind(':');
    if (colon != std::string_view::npos) {
        const std::string_view direction = sort.substr(colon + 1);
        if (direction != "asc" && direction != "desc") {
            error = "--sort: " + InQuotes(direction, '\'') + " is neither asc nor desc";
            return std::nullopt;
        }
        choice.descending = direction == "desc";
        sort = sort.substr(0, colon);
    }
    const std::optional<std::vector<std::size_t>> column = ParseColumns(sort, error);
    // The sort needs exactly one column, so "1,2" parses but is refused. A parse error keeps
    // ParseColumns' own message behind the prefix.
    if (!column || column->size() != 1) {
        error = "--sort: " + (column ? InQuotes(sort, '\'') + " is not one column" : error);
        return std::nullopt;
    }
    choice.sortColumn = column->front();
    return choice;
}

std::vector<std::size_t> ChosenRows(const CPlotStyleTable& table, const RowChoice& choice) {
    std::vector<std::size_t> rows = FilterStyleRows(choice.filter, table);
    if (choice.sortColumn)
        SortStyleRows(rows, table, *choice.sortColumn, choice.descending);
    return rows;
}

std::optional<std::vector<std::size_t>> ParseColumns(std::string_view list, std::string& error) {
    std::vector<std::size_t> columns;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = Trimmed(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        std::optional<std::size_t> column;
        // Each comma-separated item is a column number from 1 to the size of StyleColumns or,
        // failing that, a title; "3" gives position 2.
        if (const std::optional<std::size_t> number = Number(item);
            number && *number >= 1 && *number <= StyleColumns.size())
            column = *number - 1;
        if (!column)
            column = FindStyleColumn(presentation::FromUtf8(item));
        if (!column) {
            std::vector<std::u16string_view> names;
            for (const CStyleColumn& each : StyleColumns)
                names.push_back(each.m_strTitle);
            error = InQuotes(item, '\'') +
                    " is no column (a title such as Name or Color, or a number from 1 to 13)" +
                    DidYouMean(item, names, '\'');
            return std::nullopt;
        }
        // Columns keep the order given, and a column given twice is kept twice. An empty list
        // gives no columns and no error.
        columns.push_back(*column);
    }
    return columns;
}

std::vector<std::size_t> DefaultTableColumns() {
    return {0, 2, 7, 10, 11, 12}; // Name, Color, Screening, Lineweight, End, Join
}

bool ShowTable(std::string_view shownName, const CPlotStyleTable& table, const ShowOptions& options,
               const RowChoice& choice, const std::vector<std::size_t>& columns,
               const TerminalOutput& terminal, std::ostream& out, std::ostream& err) {
    std::vector<std::string> missing;
    std::vector<std::size_t> rows;
    if (options.styles.empty()) {
        rows = ChosenRows(table, choice);
    } else {
        // The styles named are handed to FilterStyleRows as the rows to filter, so --where applies
        // to them too.
        rows = FilterStyleRows(choice.filter, table, ChosenStyles(table, options.styles, missing));
        if (choice.sortColumn)
            SortStyleRows(rows, table, *choice.sortColumn, choice.descending);
    }

    if (options.table) {
        // The Name column first, whatever the order asked.
        std::vector<std::size_t> shown = {0};
        std::copy_if(columns.begin(), columns.end(), std::back_inserter(shown),
                     [](std::size_t column) { return column != 0; });
        ShowAligned(table, rows, shown, terminal, out);
    } else {
        const std::size_t styleCount = table.m_arrStyles.GetSize();
        out << Bold(terminal) << TerminalText(shownName) << ": " << styleCount
            << (styleCount == 1 ? " plot style" : " plot styles") << Plain(terminal) << '\n';
        ShowBlocks(table, rows, columns, terminal, out);
    }
    // Missing names are reported after the styles that were found have been written, and the
    // result is false if any name was missing.
    ReportMissingStyles(shownName, table, missing, err);
    return missing.empty();
}

} // namespace cli
