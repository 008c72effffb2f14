#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "AnsiCodePages.h"
#include "DovadudeUi.h"
#include "PlotStyleTable.h"

namespace ui {

inline constexpr std::array<FileFilter, 2> kPlotStyleFilters{{
    {u"Plot Style Table Files (*.ctb;*.stb)", u"*.ctb;*.stb"},
    {u"All Files (*.*)", u"*.*"},
}};

// The file dialog that asks for a table to read: Browse's, and the second table of a comparison.
inline constexpr FileDialogRequest kOpenTableRequest{
    .m_bOpen = true,
    .m_strDefaultExtension = u"*.ctb;*.stb",
    .m_filters = kPlotStyleFilters,
    .m_bHideReadOnly = true,
    .m_bFileMustExist = false,
    .m_bOverwritePrompt = false,
};

// The table as the viewer shows it, handed to the windows that its actions open.
struct ShownTable {
    const CPlotStyleTable& m_table;
    std::u16string_view m_strPath;       // the file, as the path field shows it
    std::span<const std::size_t> m_rows; // its styles as the list shows them, in that order
    // The code page its 8-bit text was read in; a second table is read in the same.
    unsigned m_nCodePage = plotstyle::UserAnsiCodePage;
};

// A window or step that a viewer action opens over the shown table: the comparison, the pen
// chart, printing. A UI layer offers one for a command id through IUiLayer::GetViewerTool.
class IViewerTool {
public:
    virtual ~IViewerTool() = default;
    // Runs the action for the table; `owner` is the main dialog. Everything it shows, it shows
    // itself; the table stays unchanged and alive until it returns.
    virtual void Open(IDialogWindow& owner, const ShownTable& shown) = 0;
};

} // namespace ui
