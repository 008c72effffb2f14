#include "ShowTable.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "StyleColumns.h"
#include "TerminalText.h"
#include "Utf8.h"

namespace cli {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::optional<std::size_t> Number(std::string_view text) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// The positions of the styles asked for, in the order asked; names that are not there go to
// `missing`.
std::vector<std::size_t> ChosenStyles(const CPlotStyleTable& table,
                                      const std::vector<std::string>& wanted,
                                      std::vector<std::string>& missing) {
    std::vector<std::size_t> chosen;
    const std::size_t count = table.m_arrStyles.GetSize();
    for (const std::string& name : wanted) {
        std::size_t found = count;
        const std::optional<std::size_t> number = Number(name);
        if (number && table.m_bAciTableAvailable != 0 && *number >= 1 && *number <= count)
            found = *number - 1;
        for (std::size_t i = 0; found == count && i < count; ++i)
            if (presentation::ToUtf8(table.m_arrStyles[i].m_strName) == name)
                found = i;
        if (found == count)
            missing.push_back(name);
        else
            chosen.push_back(found);
    }
    return chosen;
}

} // namespace

std::optional<std::vector<std::size_t>> ParseColumns(std::string_view list, std::string& error) {
    std::vector<std::size_t> columns;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = Trimmed(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        std::optional<std::size_t> column;
        if (const std::optional<std::size_t> number = Number(item);
            number && *number >= 1 && *number <= StyleColumns.size())
            column = *number - 1;
        for (std::size_t i = 0; !column && i < StyleColumns.size(); ++i)
            if (Lower(presentation::ToUtf8(StyleColumns[i].m_strTitle)) == Lower(item))
                column = i;
        if (!column) {
            std::ostringstream message;
            message << '\'' << TerminalText(item)
                    << "' is no column (a title such as Name or Color, or a number from 1 to 13)";
            error = message.str();
            return std::nullopt;
        }
        columns.push_back(*column);
    }
    return columns;
}

bool ShowTable(std::string_view shownName, const CPlotStyleTable& table, const ShowOptions& options,
               const std::vector<std::size_t>& columns, const TerminalOutput& terminal,
               std::ostream& out, std::ostream& err) {
    std::size_t titleWidth = 0;
    for (std::size_t column : columns)
        titleWidth = std::max(titleWidth, StyleColumns[column].m_strTitle.size());
    const std::size_t valueColumn = titleWidth + 2;
    // A terminal too narrow for the titles still gets a few columns of text on each line.
    const std::size_t valueWidth =
        terminal.m_nWidth == 0
            ? 0
            : std::max<std::size_t>(terminal.m_nWidth, valueColumn + 20) - valueColumn;

    std::vector<std::string> missing;
    std::vector<std::size_t> chosen;
    if (options.styles.empty()) {
        for (std::size_t i = 0; i < table.m_arrStyles.GetSize(); ++i)
            chosen.push_back(i);
    } else {
        chosen = ChosenStyles(table, options.styles, missing);
    }

    const std::size_t styleCount = table.m_arrStyles.GetSize();
    out << Bold(terminal) << TerminalText(shownName) << ": " << styleCount
        << (styleCount == 1 ? " plot style" : " plot styles") << Plain(terminal) << '\n';
    for (std::size_t position : chosen) {
        const CColorStyle& style = table.m_arrStyles[position];
        out << '\n';
        for (std::size_t column : columns) {
            const std::u16string_view title = StyleColumns[column].m_strTitle;
            const std::string text = TerminalText(FormatCellText(column, style, table));
            out << Bold(terminal) << presentation::ToUtf8(title) << Plain(terminal);
            if (text.empty()) {
                out << '\n';
                continue;
            }
            out << std::string(valueColumn - title.size(), ' ');
            const std::vector<std::string_view> lines = valueWidth == 0
                                                            ? std::vector<std::string_view>{text}
                                                            : WrapColumns(text, valueWidth);
            for (std::size_t i = 0; i < lines.size(); ++i)
                out << (i == 0 ? "" : std::string(valueColumn, ' ')) << lines[i] << '\n';
        }
    }
    for (const std::string& name : missing)
        err << "dovadude-cli: " << TerminalText(shownName) << ": no plot style named \""
            << TerminalText(name) << '"'
            << (table.m_bAciTableAvailable != 0 ? " and no colour of that number\n" : "\n");
    return missing.empty();
}

} // namespace cli
