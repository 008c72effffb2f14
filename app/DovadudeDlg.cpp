/*
 * Runs the main dialog's logic over the UI layer. It binds the style list when the window
 * initialises and loads a plot style table into m_plotStyleTable. From that table it builds the
 * shown rows by filtering and then sorting, and the list, the status line, Copy, Export and the
 * viewer tools all work from those rows. A file is opened in three steps: LoadPlotStyleFile, then
 * FillStyleList, then FitColumnWidths. A failed load keeps the previous table and m_strLoadedPath,
 * so HasTable still refers to the last good file. Column widths are fitted until the user changes
 * one, and only chosen widths are saved on close.
 */
#include "DovadudeDlg.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <new>
#include <numeric>
#include <system_error>
#include <vector>

#include "ColumnWidths.h"
#include "CopiedText.h"
#include "CsvContent.h"
#include "DialogActions.h"
#include "DialogTemplate.h"
#include "MailLink.h"
#include "MemoryBudget.h"
#include "PlotStyleFile.h"
#include "Resource.h"
#include "StyleColumns.h"
#include "TableExport.h"
#include "TextFile.h"
#include "ViewerTools.h"

namespace {

constexpr std::array<ui::FileFilter, 2> kCsvFilters{{
    {u"CSV Files (*.csv)", u"*.csv"},
    {u"All Files (*.*)", u"*.*"},
}};

constexpr ui::FileDialogRequest kOutputRequest{
    .m_bOpen = false,
    .m_strDefaultExtension = u"*.csv",
    .m_filters = kCsvFilters,
    .m_bHideReadOnly = true,
    .m_bFileMustExist = false,
    .m_bOverwritePrompt = true,
};

// The order of these entries gives the index that ChosenFile::m_nFilter reports, and kExportTypes
// must keep the same order.
constexpr std::array<ui::FileFilter, 2> kExportFilters{{
    {u"CSV UTF-8 (*.csv)", u"*.csv"},
    {u"Tab-separated (*.tsv)", u"*.tsv"},
}};

// The export's types, in the order of kExportFilters.
struct ExportType {
    std::u16string_view m_strExtension;
    content::DataFormat m_format;
};
constexpr std::array<ExportType, 2> kExportTypes{{
    {u".csv", content::DataFormat::Rfc4180},
    {u".tsv", content::DataFormat::Tsv},
}};

// The four-iterator std::equal returns false when the lengths differ. Only A to Z are folded, so
// ".TSV" matches ".tsv" while non-ASCII letters must match exactly.
bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// The export's file and format: a name of one of the offered types ("named.TSV") is that type;
// any other name takes the type chosen in the dialog, and a name without an extension gets its
// extension too.
std::pair<std::u16string, content::DataFormat> ExportTarget(const ui::ChosenFile& chosen) {
    std::u16string path = chosen.m_strPath;
    const std::size_t slash = path.find_last_of(u"/\\");
    const std::size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind(u'.');
    // A dot inside a directory name, or at the very start of the file name, is not an extension.
    // So "C:\my.dir\table" and ".csv" both count as having no extension.
    const bool hasExtension = dot != std::u16string::npos && dot > nameStart;
    // Example: "D:\out\named.TSV" with filter 0 matches ".tsv", so the path is kept unchanged and
    // the format is Tsv. "D:\out\data.txt" with filter 1 matches neither type, so it stays
    // "data.txt" and is written as Tsv.
    if (hasExtension)
        for (const ExportType& type : kExportTypes)
            if (EqualIgnoringAsciiCase(std::u16string_view(path).substr(dot), type.m_strExtension))
                return {std::move(path), type.m_format};
    // A filter index past the offered types falls back to the first one, CSV.
    const ExportType& type =
        kExportTypes[chosen.m_nFilter < kExportTypes.size() ? chosen.m_nFilter : 0];
    if (!hasExtension)
        path += type.m_strExtension;
    return {std::move(path), type.m_format};
}

// Lowers the budget of the loads made while it lives, so that the list's rows fit beside any
// table the load admits: a style takes at least its record, and the list kListBytesPerRow more.
class CListRoomInBudget {
public:
    // The cap is first reset to 0, the value the destructor also leaves, so that the budget read
    // next is the whole one.
    CListRoomInBudget() {
        plotstyle::CapLoadMemoryBudgetOnThisThread(0);
        const std::size_t whole = plotstyle::LoadMemoryBudget();
        constexpr std::size_t record = sizeof(CColorStyle);
        // The division comes before the multiplication, so the cap is a whole number of records.
        // Example: a whole budget of 1,000,000 and a 96-byte record give 1,000,000 / 128 = 7812
        // records, a cap of 749,952, with 32 bytes per record left over.
        plotstyle::CapLoadMemoryBudgetOnThisThread(whole / (record + ui::kListBytesPerRow) *
                                                   record);
    }
    ~CListRoomInBudget() { plotstyle::CapLoadMemoryBudgetOnThisThread(0); }
    CListRoomInBudget(const CListRoomInBudget&) = delete;
    CListRoomInBudget& operator=(const CListRoomInBudget&) = delete;
};

// Builds one enabled or disabled menu entry. Separator returns a default item: id 0 and no text,
// which the menu takes as a separator.
ui::MenuItem Action(int nId, std::u16string_view text, std::u16string_view shortcut,
                    bool bEnabled) {
    ui::MenuItem item;
    item.m_nId = nId;
    item.m_strText = text;
    item.m_strShortcut = shortcut;
    item.m_bEnabled = bEnabled;
    return item;
}

ui::MenuItem Separator() {
    return {};
}

} // namespace

std::u16string AboutText() {
    // The version macro must expand to a string literal, because it is joined to the neighbouring
    // u"" literals at compile time.
    std::u16string text = u"Dovadude " DOVADUDE_VERSION u"\n\nSupport: ";
    text += content::SupportAddress();
    text += u"\n\nCopyright \u00A9 Dezeziri. All rights reserved. No licence to copy, change or "
            u"pass on this software has been published.";
    return text;
}

std::u16string StatusLineText(const CPlotStyleTable& table, std::size_t nShown) {
    const std::size_t total = table.m_arrStyles.GetSize();
    // Builds the decimal digits by hand, without a locale. The do-while makes 0 come out as "0".
    const auto number = [](std::size_t value) {
        std::u16string digits;
        do {
            digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
            value /= 10;
        } while (value != 0);
        return digits;
    };
    std::u16string text;
    // Example: 12 shown of 255 gives "12 of 255 plot styles · colour-dependent · lineweights in
    // millimetres". The singular form depends only on the total.
    if (nShown != total)
        text += number(nShown) + u" of ";
    text += number(total) + (total == 1 ? u" plot style" : u" plot styles");
    text += table.m_bAciTableAvailable != 0 ? u" \u00B7 colour-dependent" : u" \u00B7 named";
    // A display unit of 1 means inches, and every other value is shown as millimetres.
    text += table.m_nLineweightDisplayUnits == 1 ? u" \u00B7 lineweights in inches"
                                                 : u" \u00B7 lineweights in millimetres";
    return text;
}

std::u16string LoadFailureDetail(std::u16string_view shownPath, const std::filesystem::path& path,
                                 plotstyle::LoadOutcome outcome, plotstyle::LoadDamage damage) {
    // Only the name after the last '/' or '\' appears in the detail, not the directory.
    const std::size_t slash = shownPath.find_last_of(u"/\\");
    std::u16string detail(slash == std::u16string_view::npos ? shownPath
                                                             : shownPath.substr(slash + 1));
    std::string reason;
    if (outcome == plotstyle::LoadOutcome::CannotOpen) {
        // The loader only says that the file could not be opened; the file system says why.
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(path, error);
        // The not-found type is checked before the error code, so a missing file reads as ENOENT's
        // text. A regular file that still could not be opened gets EACCES's text.
        if (status.type() == std::filesystem::file_type::not_found)
            reason = std::generic_category().message(ENOENT);
        else if (error)
            reason = error.message();
        else if (std::filesystem::is_directory(status))
            reason = std::generic_category().message(EISDIR);
        else if (!std::filesystem::is_regular_file(status))
            reason = "not a regular file";
        else
            reason = std::generic_category().message(EACCES);
    } else if (outcome == plotstyle::LoadOutcome::CannotCreateMapping) {
        // The loader's mapping failure is worded to the user as an empty file.
        reason = "empty file";
    } else if (outcome == plotstyle::LoadOutcome::NotPlotStyleTable) {
        reason = plotstyle::LoadDamageReason(damage);
    }
    // Outcomes with no reason, Loaded among them, yield just the file name with no parentheses.
    if (!reason.empty()) {
        detail += u" (";
        // The system's texts are ASCII in the C library's messages; other bytes become '?'.
        for (const char ch : reason)
            detail += static_cast<unsigned char>(ch) < 0x80 ? static_cast<char16_t>(ch) : u'?';
        detail += u')';
    }
    return detail;
}

void ShowLoadFailure(ui::IUiLayer& ui, ui::IDialogWindow* owner, std::u16string_view shownPath,
                     plotstyle::LoadOutcome outcome, plotstyle::LoadDamage damage) {
    // The file-system path is worked out here from the shown path, so that callers pass only what
    // the user saw.
    ui.ShowMessageWithDetail(
        owner, plotstyle::LoadOutcomeMessage(outcome),
        LoadFailureDetail(shownPath, ui.SystemPath(shownPath), outcome, damage),
        ui::MessageIcon::Warning);
}

// The icon is loaded once and later set as both the big and the small icon.
CDovadudeDlg::CDovadudeDlg(ui::IUiLayer& ui)
    : m_ui(ui), m_hIcon(ui.LoadIconResource(IDR_MAINFRAME)) {}

CDovadudeDlg::~CDovadudeDlg() = default;

int CDovadudeDlg::DoModal() {
    const int result = m_ui.DoModal(ui::DovadudeDialogTemplate, *this);
    // The window and its list are valid only until the run ends, so both pointers are cleared
    // before DoModal returns.
    m_pWindow = nullptr;
    m_listStyles = nullptr;
    return result;
}

void CDovadudeDlg::DoDataExchange(ui::IDialogWindow& window) {
    m_listStyles = &window.GetListControl(IDC_LIST_STYLES);
}

bool CDovadudeDlg::OnInitDialog(ui::IDialogWindow& window) {
    m_pWindow = &window;
    DoDataExchange(window);

    window.SetIcon(m_hIcon, true);
    window.SetIcon(m_hIcon, false);

    // The columns start at the template widths, one per entry of StyleColumns, in that order.
    m_listStyles->SetExtendedStyle(ui::kFullRowSelect | ui::kGridLines);
    for (std::size_t column = 0; column < StyleColumns.size(); ++column) {
        const CStyleColumn& style = StyleColumns[column];
        m_listStyles->InsertColumn(static_cast<int>(column), style.m_strTitle, style.m_bCentered,
                                   style.m_nWidth);
    }
    // These template widths are recorded as fitted, so ColumnWidthsChosen does not take them for
    // the user's choice.
    m_fittedWidths = ColumnWidths();
    // Widths the user chose in an earlier run win over fitted ones.
    if (const std::optional<std::u16string> kept = m_ui.ReadSetting(ui::kColumnWidthsKey))
        if (const std::optional<std::vector<int>> widths =
                ui::ParseColumnWidths(*kept, StyleColumns.size())) {
            for (std::size_t column = 0; column < widths->size(); ++column)
                m_listStyles->SetColumnWidth(static_cast<int>(column), (*widths)[column]);
            m_bWidthsChosen = true;
        }
    // This does nothing when saved widths were applied. Without a table it measures no cells, only
    // the titles.
    FitColumnWidths(true);
    window.SetAccessibleName(IDC_LIST_STYLES, kStyleListAccessibleName);
    return true;
}

void CDovadudeDlg::OnCommand(int nId) {
    switch (nId) {
    case IDC_BUTTON_BROWSE:
        OnBnClickedBrowse();
        break;
    case IDC_BUTTON_CONTACT:
        OnBnClickedContactUs();
        break;
    case IDC_BUTTON_OUTPUT:
        OnBnClickedOutput();
        break;
    case ID_EDIT_COPY:
        OnEditCopy();
        break;
    case ID_EDIT_SELECT_ALL:
        m_listStyles->SelectAllItems();
        break;
    case ID_FILE_EXPORT:
        OnFileExport();
        break;
    case ID_FILE_PRINT:
    case ID_FILE_COMPARE:
    case ID_VIEW_PEN_CHART:
        OpenViewerTool(nId);
        break;
    case ID_APP_ABOUT:
        OnAppAbout();
        break;
    case ID_EDIT_FIND:
        // Find is offered only once a table is loaded.
        if (HasTable())
            m_pWindow->ShowFindField(true);
        break;
    case IDOK:
        OnOK();
        break;
    case IDCANCEL:
        OnCancel();
        break;
    default:
        // The automatic entry decodes in the user's ANSI code page. Ids from ID_CODEPAGE_FIRST map
        // to AnsiCodePages by offset, the same mapping GetActions uses to number them, and ids
        // outside that range are ignored.
        if (nId == ID_CODEPAGE_AUTOMATIC)
            OnCodePage(plotstyle::UserAnsiCodePage);
        else if (nId >= ID_CODEPAGE_FIRST &&
                 nId < ID_CODEPAGE_FIRST + static_cast<int>(plotstyle::AnsiCodePages.size()))
            OnCodePage(
                plotstyle::AnsiCodePages[static_cast<std::size_t>(nId - ID_CODEPAGE_FIRST)].number);
        break;
    }
}

void CDovadudeDlg::OnShown() {
    if (m_strFileToOpen.empty())
        return;
    const std::u16string path = std::move(m_strFileToOpen);
    // Clearing the string after the move leaves it surely empty, so a second OnShown opens
    // nothing.
    m_strFileToOpen.clear();
    OpenPlotStyleFile(path);
}

void CDovadudeDlg::OnDropFiles(const std::vector<std::u16string>& paths) {
    // Only the first dropped file is opened, and the rest are ignored.
    if (!paths.empty())
        OpenPlotStyleFile(paths.front());
}

void CDovadudeDlg::OnOK() {
    // Widths are saved before EndDialog, while the list still exists.
    SaveColumnWidths();
    m_pWindow->EndDialog(IDOK);
}

void CDovadudeDlg::OnCancel() {
    SaveColumnWidths();
    m_pWindow->EndDialog(IDCANCEL);
}

std::vector<int> CDovadudeDlg::ColumnWidths() const {
    std::vector<int> widths;
    for (int column = 0; column < m_listStyles->GetColumnCount(); ++column)
        widths.push_back(m_listStyles->GetColumnWidth(column));
    return widths;
}

bool CDovadudeDlg::ColumnWidthsChosen() {
    // A width other than the one last fitted was set by the user, dragging a divider.
    if (!m_bWidthsChosen && ColumnWidths() != m_fittedWidths)
        m_bWidthsChosen = true;
    return m_bWidthsChosen;
}

void CDovadudeDlg::FitColumnWidths(bool bMeasureCells) {
    if (ColumnWidthsChosen())
        return;
    if (bMeasureCells)
        m_cellWidths =
            ui::WidestCellWidths(*m_listStyles, HasTable() ? &m_plotStyleTable : nullptr);
    const std::vector<int> widths =
        ui::FittedColumnWidths(*m_listStyles, m_cellWidths, m_nSortColumn);
    for (std::size_t column = 0; column < widths.size(); ++column)
        m_listStyles->SetColumnWidth(static_cast<int>(column), widths[column]);
    // What the list made of them is what a later comparison sees.
    m_fittedWidths = ColumnWidths();
}

void CDovadudeDlg::SaveColumnWidths() {
    // Fitted widths are fitted again in the next run, to the table it shows.
    if (ColumnWidthsChosen())
        m_ui.WriteSetting(ui::kColumnWidthsKey, ui::FormatColumnWidths(ColumnWidths()));
}

void CDovadudeDlg::OnBnClickedBrowse() {
    const std::optional<std::u16string> path = m_ui.GetFileName(m_pWindow, ui::kOpenTableRequest);
    if (!path)
        return;
    OpenPlotStyleFile(*path);
}

void CDovadudeDlg::OpenPlotStyleFile(const std::u16string& path) {
    // The path field is set before loading. After a failed load the field shows the failed path
    // while the table still holds the previous file.
    m_pWindow->SetControlText(IDC_EDIT_PATH, path);
    const bool loaded = LoadPlotStyleFile(path);
    // The list is rebuilt even when the load failed, while widths are refitted only after a
    // successful load.
    FillStyleList();
    if (loaded)
        FitColumnWidths(true);
}

bool CDovadudeDlg::LoadPlotStyleFile(const std::u16string& path) {
    plotstyle::LoadOutcome outcome;
    // Initialised because only a load that finds damage is expected to report one.
    plotstyle::LoadDamage damage = plotstyle::LoadDamage::None;
    {
        // The lowered cap lasts only for the load call. It is lifted before any message box
        // appears or the list is filled.
        const CListRoomInBudget room;
        outcome = plotstyle::LoadPlotStyleFile(m_ui.SystemPath(path), m_plotStyleTable, m_nCodePage,
                                               &damage);
    }
    // On failure m_strLoadedPath is left alone, so HasTable and later reloads still refer to the
    // previous file.
    if (outcome != plotstyle::LoadOutcome::Loaded) {
        ShowLoadFailure(m_ui, m_pWindow, path, outcome, damage);
        return false;
    }
    // Until FillStyleList the list shows positions of the table that was; it draws nothing in
    // between, and a position past the end shows an empty row.
    m_strLoadedPath = path;
    return true;
}

void CDovadudeDlg::FillStyleList() {
    m_listStyles->SuspendDrawing();
    // SetRows' rows must stay alive until DeleteAllItems. Emptying the list first lets m_shownRows
    // be freed safely below.
    m_listStyles->DeleteAllItems();
    bool filled = true;
    try {
        // The rows the list showed go first, so that the new ones have their memory.
        std::vector<std::size_t>().swap(m_shownRows);
        // ShownRows and SetRows may both throw std::bad_alloc, and the catch handles either one.
        m_shownRows = ShownRows();
        m_listStyles->SetRows(m_plotStyleTable, m_shownRows);
    } catch (const std::bad_alloc&) {
        // Part of a table would pass for the whole of it: the list shows nothing instead, and
        // the program goes on.
        m_listStyles->DeleteAllItems();
        std::vector<std::size_t>().swap(m_shownRows);
        filled = false;
    }
    m_listStyles->ResumeDrawing();
    // The status line is refreshed after drawing resumes. After a failure it counts 0 shown rows.
    UpdateStatusLine();
    if (!filled)
        ShowLoadFailure(m_ui, m_pWindow, m_strLoadedPath, plotstyle::LoadOutcome::NotPlotStyleTable,
                        plotstyle::LoadDamage::TooMuchMemory);
}

void CDovadudeDlg::OnBnClickedOutput() {
    const std::optional<std::u16string> path = m_ui.GetFileName(m_pWindow, kOutputRequest);
    if (!path)
        return;

    CTextFile file;
    // Written beside the file and put in its place only once all of it was: a failed Output
    // leaves the file that was there as it was.
    const FileErrorCause cause = file.OpenReplacing(*path, m_ui.SystemPath(*path));
    if (cause != FileErrorCause::None) {
        m_ui.ShowMessage(m_pWindow, FileErrorText(cause, *path), ui::MessageIcon::Warning);
        return;
    }

    // The whole table in the file's order, whatever the list shows.
    std::vector<std::u16string> fields = StyleColumnTitles();
    const auto writeLine = [&] {
        std::string line = content::CsvLine(fields);
        line += content::CsvLineEnd;
        return file.WriteString(line);
    };
    // The loop stops at the first failed write, but Close still runs.
    bool written = writeLine();
    for (auto style = m_plotStyleTable.m_arrStyles.begin();
         written && style != m_plotStyleTable.m_arrStyles.end(); ++style) {
        for (std::size_t column = 0; column < StyleColumns.size(); ++column)
            fields[column] = FormatCellText(column, *style, m_plotStyleTable);
        written = writeLine();
    }
    const bool closed = file.Close();
    // A failed write and a failed close both show the disk-full text with the Stop icon.
    if (!written || !closed)
        m_ui.ShowMessage(m_pWindow, FileErrorText(FileErrorCause::DiskFull, *path),
                         ui::MessageIcon::Stop);
}

void CDovadudeDlg::OnEditCopy() {
    // The selected positions are list rows, which are mapped to table positions through
    // m_shownRows. Positions outside it are skipped.
    const std::vector<int> selected = m_listStyles->GetSelectedItems();
    if (selected.empty())
        return;
    std::u16string text;
    try {
        std::vector<std::vector<std::u16string>> rows;
        rows.reserve(selected.size());
        for (int row : selected)
            if (row >= 0 && static_cast<std::size_t>(row) < m_shownRows.size())
                rows.push_back(FormatStyleRow(
                    m_plotStyleTable.m_arrStyles.GetAt(m_shownRows[static_cast<std::size_t>(row)]),
                    m_plotStyleTable));
        text = content::CopiedRowsText(StyleColumnTitles(), rows);
    } catch (const std::bad_alloc&) {
        // Too many rows for the memory there is: the clipboard keeps what it had.
        return;
    }
    // The clipboard is set only after the whole text was built.
    m_ui.SetClipboardText(*m_pWindow, text);
}

void CDovadudeDlg::UpdateStatusLine() {
    if (!HasTable()) {
        // Without a table the status line is emptied.
        m_pWindow->SetStatusText({});
        return;
    }
    std::u16string text = StatusLineText(m_plotStyleTable, m_shownRows.size());
    // A find text that cannot be read filters nothing away, and says why.
    if (!m_filter.Error().empty())
        text.append(u" \u00B7 ").append(m_filter.Error());
    m_pWindow->SetStatusText(text);
}

std::vector<std::size_t> CDovadudeDlg::ShownRows() const {
    // Filtering comes before sorting, so only the matched positions are sorted. A sort column of
    // -1 keeps the file's order.
    std::vector<std::size_t> rows = FilterStyleRows(m_filter, m_plotStyleTable);
    if (m_nSortColumn >= 0)
        SortStyleRows(rows, m_plotStyleTable, static_cast<std::size_t>(m_nSortColumn),
                      m_bSortDescending);
    return rows;
}

void CDovadudeDlg::OnFindTextChanged(std::u16string_view text) {
    // Without a table the filter is only stored, and it applies at the next FillStyleList.
    m_filter = CStyleFilter(text);
    if (HasTable())
        FillStyleList();
}

void CDovadudeDlg::OnColumnClick(int nListId, int nCol) {
    // Clicks on other lists and column numbers outside StyleColumns are ignored.
    if (nListId != IDC_LIST_STYLES || nCol < 0 ||
        static_cast<std::size_t>(nCol) >= StyleColumns.size())
        return;
    // Ascending, then descending, then the file's order again, as a spreadsheet's filter does.
    if (nCol != m_nSortColumn) {
        // Example: clicking column 2 three times gives ascending, then descending, then -1.
        // Clicking column 3 while column 2 is descending starts column 3 ascending.
        m_nSortColumn = nCol;
        m_bSortDescending = false;
    } else if (!m_bSortDescending) {
        m_bSortDescending = true;
    } else {
        m_nSortColumn = -1;
    }
    m_listStyles->SetSortIndicator(nCol, m_nSortColumn < 0   ? ui::SortIndicator::None
                                         : m_bSortDescending ? ui::SortIndicator::Descending
                                                             : ui::SortIndicator::Ascending);
    // The sorted column's title keeps its whole text beside the indicator.
    FitColumnWidths(false);
    if (HasTable())
        FillStyleList();
}

void CDovadudeDlg::OnFileExport() {
    // Export needs a loaded table.
    if (!HasTable())
        return;
    // The table's own name with ".csv" is proposed.
    const std::size_t slash = m_strLoadedPath.find_last_of(u"/\\");
    std::u16string& name = m_strExportName;
    // Example: "C:\plots\office.ctb" proposes "office.csv", and a plain "office" also proposes
    // "office.csv". A leading dot is kept, so ".ctb" becomes ".ctb.csv".
    name = slash == std::u16string::npos ? m_strLoadedPath : m_strLoadedPath.substr(slash + 1);
    const std::size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos && dot > 0)
        name.erase(dot);
    name += u".csv";
    const ui::FileDialogRequest request{
        .m_bOpen = false,
        .m_strDefaultExtension = u"*.csv",
        .m_filters = kExportFilters,
        .m_bHideReadOnly = true,
        .m_bFileMustExist = false,
        .m_bOverwritePrompt = true,
        .m_strFileName = name,
    };
    const std::optional<ui::ChosenFile> chosen = m_ui.ChooseFile(m_pWindow, request);
    if (!chosen)
        return;
    // The file name may override the type chosen in the dialog, as ExportTarget decides.
    const auto [target, format] = ExportTarget(*chosen);

    CTextFile file;
    // A failed export leaves the file that was there as it was.
    const FileErrorCause cause = file.OpenReplacing(target, m_ui.SystemPath(target));
    if (cause != FileErrorCause::None) {
        m_ui.ShowMessage(m_pWindow, FileErrorText(cause, target), ui::MessageIcon::Warning);
        return;
    }
    bool written = false;
    try {
        // Unlike Output, Export writes m_shownRows, so it keeps the find filter and the chosen
        // order. Running out of memory counts as a failed write.
        written = content::WriteTableData(
            m_plotStyleTable, m_shownRows, format,
            [&](std::string_view bytes) { return file.WriteString(bytes); });
    } catch (const std::bad_alloc&) {
        written = false;
    }
    // Close is tried only after a complete write. Any failure shows the disk-full text.
    const bool closed = written && file.Close();
    if (!closed)
        m_ui.ShowMessage(m_pWindow, FileErrorText(FileErrorCause::DiskFull, target),
                         ui::MessageIcon::Stop);
}

void CDovadudeDlg::OnCodePage(unsigned nCodePage) {
    // The code page is kept even without a table, so every later load decodes in it.
    m_nCodePage = nCodePage;
    if (HasTable()) {
        // The path is copied because LoadPlotStyleFile assigns m_strLoadedPath from its argument.
        const std::u16string path = m_strLoadedPath;
        if (LoadPlotStyleFile(path)) {
            FillStyleList();
            FitColumnWidths(true);
        }
    }
}

void CDovadudeDlg::OnAppAbout() {
    m_ui.ShowMessage(m_pWindow, AboutText(), ui::MessageIcon::Information);
}

void CDovadudeDlg::OpenViewerTool(int nCommandId) {
    if (!HasTable())
        return;
    // The tool receives the table, its path, the rows as shown and the code page used to read it.
    // A missing tool gets the not-available message instead.
    ui::IViewerTool* tool = m_ui.GetViewerTool(nCommandId);
    if (tool == nullptr) {
        m_ui.ShowMessage(m_pWindow, kNotAvailableText, ui::MessageIcon::Warning);
        return;
    }
    tool->Open(*m_pWindow,
               ui::ShownTable{m_plotStyleTable, m_strLoadedPath, m_shownRows, m_nCodePage});
}

std::vector<ui::MenuItem> CDovadudeDlg::GetActions() const {
    const bool table = HasTable();
    // Copy needs a selected row, Select All needs at least one row, and the table actions need a
    // loaded table.
    const bool rows = m_listStyles != nullptr && m_listStyles->GetItemCount() > 0;
    const bool selected = rows && m_listStyles->HasSelectedItems();
    std::vector<ui::MenuItem> items;
    items.push_back(Action(ID_EDIT_COPY, actions::kCopy, u"Ctrl+C", selected));
    items.push_back(Action(ID_EDIT_SELECT_ALL, actions::kSelectAll, u"Ctrl+A", rows));
    items.push_back(Separator());
    items.push_back(Action(ID_EDIT_FIND, actions::kFind, u"Ctrl+F", table));
    items.push_back(Action(ID_FILE_COMPARE, actions::kCompareWith, {}, table));
    items.push_back(Action(ID_VIEW_PEN_CHART, actions::kPenChart, {}, table));
    items.push_back(Separator());
    items.push_back(Action(ID_FILE_PRINT, actions::kPrint, u"Ctrl+P", table));
    items.push_back(Action(ID_FILE_EXPORT, actions::kExport, u"Ctrl+E", table));
    items.push_back(Separator());
    // The parent has id 0 but carries text, so it is not a separator. It is only the holder of the
    // code page list.
    ui::MenuItem codePages = Action(0, actions::kCodePage, {}, table);
    // Each choice reloads the shown table: without one, none is taken.
    codePages.m_submenu.push_back(Action(ID_CODEPAGE_AUTOMATIC, actions::kAutomatic, {}, table));
    codePages.m_submenu.back().m_bChecked = m_nCodePage == plotstyle::UserAnsiCodePage;
    for (std::size_t n = 0; n < plotstyle::AnsiCodePages.size(); ++n) {
        const plotstyle::AnsiCodePageEntry& page = plotstyle::AnsiCodePages[n];
        std::u16string text;
        // Each byte becomes the UTF-16 unit of the same value, so an ASCII name reads as it is.
        for (const char ch : std::to_string(page.number) + ' ' + std::string(page.name))
            text += static_cast<char16_t>(static_cast<unsigned char>(ch));
        codePages.m_submenu.push_back(
            Action(ID_CODEPAGE_FIRST + static_cast<int>(n), text, {}, table));
        codePages.m_submenu.back().m_bChecked = m_nCodePage == page.number;
    }
    items.push_back(std::move(codePages));
    items.push_back(Separator());
    // About is always enabled, with or without a table.
    items.push_back(Action(ID_APP_ABOUT, actions::kAbout, {}, true));
    return items;
}

void CDovadudeDlg::OnBnClickedContactUs() {
    // The desktop opens the mail link, and nothing reports whether any program handled it.
    m_ui.ShellOpen(content::BuildSupportMailLink());
}
