#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DovadudeUi.h"
#include "ListCells.h"
#include "PlotStyleFile.h"
#include "PlotStyleTable.h"
#include "StyleFilter.h"

// The main dialog: the path field, the style list and the Browse, Output, Contact us and Close
// buttons, over the UI layer, and the viewer's actions around them. It owns the program's one
// table and the order in which the list shows its styles.
class CDovadudeDlg : public ui::IDialogEvents {
public:
    explicit CDovadudeDlg(ui::IUiLayer& ui);
    ~CDovadudeDlg() override;
    CDovadudeDlg(const CDovadudeDlg&) = delete;
    CDovadudeDlg& operator=(const CDovadudeDlg&) = delete;

    // Shows the dialog and returns when it has ended, with IDOK or IDCANCEL.
    int DoModal();

    bool OnInitDialog(ui::IDialogWindow& window) override;
    void OnCommand(int nId) override;
    void OnShown() override;
    void OnDropFiles(const std::vector<std::u16string>& paths) override;
    std::vector<ui::MenuItem> GetActions() const override;
    void OnFindTextChanged(std::u16string_view text) override;
    void OnColumnClick(int nListId, int nCol) override;

    // A file to open once the window is on screen, as if chosen with Browse (a full path).
    void SetFileToOpen(std::u16string path) { m_strFileToOpen = std::move(path); }

    void OnBnClickedBrowse();
    void OnBnClickedContactUs();
    void OnBnClickedOutput();
    // Ctrl+C in the list: the selected rows, with the titles first, as tab-separated text.
    void OnEditCopy();
    // Export for spreadsheets: the shown rows as CSV (RFC 4180) or tab-separated text.
    void OnFileExport();
    // Reads the shown table again in this code page (UserAnsiCodePage: the automatic choice),
    // as every later load does; a failed reload keeps the rows shown.
    void OnCodePage(unsigned nCodePage);
    void OnAppAbout();

    // Shows the path in the path field, loads the file and rebuilds the list: what Browse does
    // once a file is chosen.
    void OpenPlotStyleFile(const std::u16string& path);

    // Fills the table from the file; on failure tells the user and leaves the table as it was.
    // Returns whether the table now holds the file.
    bool LoadPlotStyleFile(const std::u16string& path);
    // Replaces every row of the list by the rows of the table. When memory runs out on the way the
    // list is left empty and the user is told that the file is not a valid plot style table.
    void FillStyleList();

    const CPlotStyleTable& GetPlotStyleTable() const { return m_plotStyleTable; }
    // The styles the list shows, in its order.
    const std::vector<std::size_t>& GetShownRows() const { return m_shownRows; }

protected:
    void DoDataExchange(ui::IDialogWindow& window);
    void OnOK();
    void OnCancel();

private:
    void OpenViewerTool(int nCommandId);
    // Fits the columns to their titles and the table's texts (measured again with
    // bMeasureCells), unless the user chose widths.
    void FitColumnWidths(bool bMeasureCells);
    bool ColumnWidthsChosen();
    std::vector<int> ColumnWidths() const;
    void SaveColumnWidths();
    void UpdateStatusLine();
    // The rows the list shows: the styles the find text matches, in the chosen order.
    std::vector<std::size_t> ShownRows() const;
    bool HasTable() const { return !m_strLoadedPath.empty(); }

    ui::IUiLayer& m_ui;
    ui::IconHandle m_hIcon;
    ui::IListControl* m_listStyles = nullptr; // bound from OnInitDialog until the run ends
    CPlotStyleTable m_plotStyleTable;
    std::vector<std::size_t> m_shownRows; // what the list shows; it reads them while drawing
    ui::IDialogWindow* m_pWindow = nullptr;
    std::u16string m_strFileToOpen;
    std::u16string m_strLoadedPath;  // the file the table holds; empty before the first load
    CStyleFilter m_filter;           // from the find field's text
    std::vector<int> m_cellWidths;   // each column's widest text, as last measured
    std::vector<int> m_fittedWidths; // the widths FitColumnWidths set last
    bool m_bWidthsChosen = false;    // by the user, now or in an earlier run
    int m_nSortColumn = -1;          // -1: the file's order
    bool m_bSortDescending = false;
    std::u16string m_strExportName; // the name the last export proposed; its request refers to it
    unsigned m_nCodePage = plotstyle::UserAnsiCodePage; // what loads decode 8-bit text in
};

// The name that assistive technology reads for the style list.
inline constexpr std::u16string_view kStyleListAccessibleName = u"Plot styles";

// The message of a viewer action that this build does not have yet.
inline constexpr std::u16string_view kNotAvailableText =
    u"This action is not available in this version.";

// The status line: how many styles the list shows of how many, the kind of table and the unit of
// its lineweights ("255 plot styles · colour-dependent · lineweights in millimetres").
std::u16string StatusLineText(const CPlotStyleTable& table, std::size_t nShown);

// The detail of a failed load's message: the file's name and, where it is known, why
// ("office.ctb (No such file or directory)", "office.ctb (the compressed data ends early)").
std::u16string LoadFailureDetail(std::u16string_view shownPath, const std::filesystem::path& path,
                                 plotstyle::LoadOutcome outcome,
                                 plotstyle::LoadDamage damage = plotstyle::LoadDamage::None);

// The message of a failed load, its fixed sentence with LoadFailureDetail as its detail, over
// `owner`: for the main dialog's table and for every other table the viewer reads.
void ShowLoadFailure(ui::IUiLayer& ui, ui::IDialogWindow* owner, std::u16string_view shownPath,
                     plotstyle::LoadOutcome outcome,
                     plotstyle::LoadDamage damage = plotstyle::LoadDamage::None);

// What "About Dovadude" says: the version, the support address and the licence.
std::u16string AboutText();
