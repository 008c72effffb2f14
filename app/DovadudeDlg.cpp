#include "DovadudeDlg.h"

#include <array>
#include <new>
#include <vector>

#include "CopiedText.h"
#include "CsvContent.h"
#include "DialogTemplate.h"
#include "MailLink.h"
#include "PlotStyleFile.h"
#include "Resource.h"
#include "StyleColumns.h"
#include "TextFile.h"

namespace {

constexpr std::array<ui::FileFilter, 2> kPlotStyleFilters{{
    {u"Plot Style Table Files (*.ctb;*.stb)", u"*.ctb;*.stb"},
    {u"All Files (*.*)", u"*.*"},
}};

constexpr std::array<ui::FileFilter, 2> kCsvFilters{{
    {u"CSV Files (*.csv)", u"*.csv"},
    {u"All Files (*.*)", u"*.*"},
}};

constexpr ui::FileDialogRequest kBrowseRequest{
    .m_bOpen = true,
    .m_strDefaultExtension = u"*.ctb;*.stb",
    .m_filters = kPlotStyleFilters,
    .m_bHideReadOnly = true,
    .m_bFileMustExist = false,
    .m_bOverwritePrompt = false,
};

constexpr ui::FileDialogRequest kOutputRequest{
    .m_bOpen = false,
    .m_strDefaultExtension = u"*.csv",
    .m_filters = kCsvFilters,
    .m_bHideReadOnly = true,
    .m_bFileMustExist = false,
    .m_bOverwritePrompt = true,
};

} // namespace

CDovadudeDlg::CDovadudeDlg(ui::IUiLayer& ui)
    : m_ui(ui), m_hIcon(ui.LoadIconResource(IDR_MAINFRAME)) {}

CDovadudeDlg::~CDovadudeDlg() = default;

int CDovadudeDlg::DoModal() {
    const int result = m_ui.DoModal(ui::DovadudeDialogTemplate, *this);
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

    m_listStyles->SetExtendedStyle(ui::kFullRowSelect | ui::kGridLines);
    for (std::size_t column = 0; column < StyleColumns.size(); ++column) {
        const CStyleColumn& style = StyleColumns[column];
        m_listStyles->InsertColumn(static_cast<int>(column), style.m_strTitle, style.m_bCentered,
                                   style.m_nWidth);
    }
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
    case IDOK:
        OnOK();
        break;
    case IDCANCEL:
        OnCancel();
        break;
    default:
        break;
    }
}

void CDovadudeDlg::OnShown() {
    if (m_strFileToOpen.empty())
        return;
    const std::u16string path = std::move(m_strFileToOpen);
    m_strFileToOpen.clear();
    OpenPlotStyleFile(path);
}

void CDovadudeDlg::OnDropFiles(const std::vector<std::u16string>& paths) {
    if (!paths.empty())
        OpenPlotStyleFile(paths.front());
}

void CDovadudeDlg::OnOK() {
    m_pWindow->EndDialog(IDOK);
}

void CDovadudeDlg::OnCancel() {
    m_pWindow->EndDialog(IDCANCEL);
}

void CDovadudeDlg::OnBnClickedBrowse() {
    const std::optional<std::u16string> path = m_ui.GetFileName(m_pWindow, kBrowseRequest);
    if (!path)
        return;
    OpenPlotStyleFile(*path);
}

void CDovadudeDlg::OpenPlotStyleFile(const std::u16string& path) {
    m_pWindow->SetControlText(IDC_EDIT_PATH, path);
    LoadPlotStyleFile(path);
    FillStyleList();
}

void CDovadudeDlg::LoadPlotStyleFile(const std::u16string& path) {
    const plotstyle::LoadOutcome outcome =
        plotstyle::LoadPlotStyleFile(m_ui.SystemPath(path), m_plotStyleTable);
    if (outcome != plotstyle::LoadOutcome::Loaded)
        m_ui.ShowMessage(m_pWindow, plotstyle::LoadOutcomeMessage(outcome),
                         ui::MessageIcon::Warning);
}

void CDovadudeDlg::FillStyleList() {
    m_listStyles->SuspendDrawing();
    m_listStyles->DeleteAllItems();
    bool filled = true;
    try {
        int position = 0;
        for (const CColorStyle& style : m_plotStyleTable.m_arrStyles) {
            const int row = m_listStyles->InsertItem(position++, style.m_strName);
            for (std::size_t column = 1; column < StyleColumns.size(); ++column)
                m_listStyles->SetItemText(row, static_cast<int>(column),
                                          FormatCellText(column, style, m_plotStyleTable));
            // White is the table's "Use object color": no colour of its own to show.
            const auto rgb = static_cast<std::uint32_t>(style.m_nColor) & 0xFFFFFFu;
            if (rgb != 0xFFFFFFu)
                m_listStyles->SetItemSwatch(row, kColorColumn, rgb);
        }
    } catch (const std::bad_alloc&) {
        // Part of a table would pass for the whole of it: the list shows nothing instead, and
        // the program goes on.
        m_listStyles->DeleteAllItems();
        filled = false;
    }
    m_listStyles->ResumeDrawing();
    if (!filled)
        m_ui.ShowMessage(m_pWindow,
                         plotstyle::LoadOutcomeMessage(plotstyle::LoadOutcome::NotPlotStyleTable),
                         ui::MessageIcon::Warning);
}

void CDovadudeDlg::OnBnClickedOutput() {
    const std::optional<std::u16string> path = m_ui.GetFileName(m_pWindow, kOutputRequest);
    if (!path)
        return;

    CTextFile file;
    const FileErrorCause cause = file.Open(*path, m_ui.SystemPath(*path));
    if (cause != FileErrorCause::None) {
        m_ui.ShowMessage(m_pWindow, FileErrorText(cause, *path), ui::MessageIcon::Warning);
        return;
    }

    const int columns = m_listStyles->GetColumnCount();
    std::vector<std::u16string> fields(static_cast<std::size_t>(columns));
    const auto writeLine = [&] {
        std::string line = content::CsvLine(fields);
        line += content::CsvLineEnd;
        return file.WriteString(line);
    };

    for (int column = 0; column < columns; ++column)
        fields[static_cast<std::size_t>(column)] = m_listStyles->GetColumnTitle(column);
    bool written = writeLine();
    const int rows = m_listStyles->GetItemCount();
    for (int row = 0; written && row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            fields[static_cast<std::size_t>(column)] = m_listStyles->GetItemText(row, column);
        written = writeLine();
    }
    const bool closed = file.Close();
    if (!written || !closed)
        m_ui.ShowMessage(m_pWindow, FileErrorText(FileErrorCause::DiskFull, *path),
                         ui::MessageIcon::Stop);
}

void CDovadudeDlg::OnEditCopy() {
    const std::vector<int> selected = m_listStyles->GetSelectedItems();
    if (selected.empty())
        return;
    const int columns = m_listStyles->GetColumnCount();
    std::vector<std::u16string> titles;
    for (int column = 0; column < columns; ++column)
        titles.push_back(m_listStyles->GetColumnTitle(column));
    std::u16string text;
    try {
        std::vector<std::vector<std::u16string>> rows;
        rows.reserve(selected.size());
        for (int row : selected) {
            std::vector<std::u16string>& cells = rows.emplace_back();
            for (int column = 0; column < columns; ++column)
                cells.push_back(m_listStyles->GetItemText(row, column));
        }
        text = content::CopiedRowsText(titles, rows);
    } catch (const std::bad_alloc&) {
        // Too many rows for the memory there is: the clipboard keeps what it had.
        return;
    }
    m_ui.SetClipboardText(text);
}

void CDovadudeDlg::OnBnClickedContactUs() {
    m_ui.ShellOpen(content::BuildSupportMailLink());
}
