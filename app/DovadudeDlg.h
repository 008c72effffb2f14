#pragma once

#include <string>
#include <vector>

#include "DovadudeUi.h"
#include "PlotStyleTable.h"

// The main dialog: the path field, the style list and the Browse, Output, Contact us and Close
// buttons, over the UI layer. It owns the program's one table.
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

    // A file to open once the window is on screen, as if chosen with Browse (a full path).
    void SetFileToOpen(std::u16string path) { m_strFileToOpen = std::move(path); }

    void OnBnClickedBrowse();
    void OnBnClickedContactUs();
    void OnBnClickedOutput();
    // Ctrl+C in the list: the selected rows, with the titles first, as tab-separated text.
    void OnEditCopy();

    // Shows the path in the path field, loads the file and rebuilds the list: what Browse does
    // once a file is chosen.
    void OpenPlotStyleFile(const std::u16string& path);

    // Fills the table from the file; on failure tells the user and leaves the table as it was.
    void LoadPlotStyleFile(const std::u16string& path);
    // Replaces every row of the list by the rows of the table. When memory runs out on the way the
    // list is left empty and the user is told that the file is not a valid plot style table.
    void FillStyleList();

    const CPlotStyleTable& GetPlotStyleTable() const { return m_plotStyleTable; }

protected:
    void DoDataExchange(ui::IDialogWindow& window);
    void OnOK();
    void OnCancel();

private:
    ui::IUiLayer& m_ui;
    ui::IconHandle m_hIcon;
    ui::IListControl* m_listStyles = nullptr; // bound from OnInitDialog until the run ends
    CPlotStyleTable m_plotStyleTable;
    ui::IDialogWindow* m_pWindow = nullptr;
    std::u16string m_strFileToOpen;
};

// The name that assistive technology reads for the style list.
inline constexpr std::u16string_view kStyleListAccessibleName = u"Plot styles";
// The column whose cells show a colour swatch.
inline constexpr int kColorColumn = 2;
