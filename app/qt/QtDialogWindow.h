#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "DialogUnits.h"
#include "DovadudeUi.h"

class CQtListControl;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSettings;
class QTableView;

// A dialog window built from a template: the template's font, every control at its converted
// position and size, the template order as tab order, and the keys of a system dialog (Enter on
// a push button presses it, Enter elsewhere sends IDOK, Esc and the close box send IDCANCEL).
// With a sizing border the template's size is the smallest, and the controls follow the window's
// edges as their anchors say. A static text names the control after it for assistive technology.
// Files dropped on the window go to the events object, as do commands; only EndDialog ends the
// run.
class CQtDialogWindow : public QDialog, public ui::IDialogWindow {
public:
    // Builds the window and its controls; OnInitDialog is left to the caller.
    CQtDialogWindow(const ui::DialogTemplate& dialog, ui::IDialogEvents& events);
    ~CQtDialogWindow() override;

    ui::IListControl& GetListControl(int nId) override;
    void SetControlText(int nId, std::u16string_view text) override;
    std::u16string GetControlText(int nId) const override;
    void SetIcon(ui::IconHandle icon, bool bBigIcon) override;
    void SetAccessibleName(int nId, std::u16string_view name) override;
    void SetStatusText(std::u16string_view text) override;
    void ShowFindField(bool bShow) override;
    void EndDialog(int nResult) override;

    // The action menu as the dialog's logic has it now, for the list's context menu and the
    // Actions button; each item sends its command when chosen.
    std::unique_ptr<QMenu> MakeActionMenu();
    // The window's size and place as the user left them in the last run, kept in the user's
    // settings; nothing before the first run has ended. The window stays on a screen that is
    // there now. (The dialog's logic keeps the column widths itself.)
    void RestoreLayout();
    void SaveLayout() const;

    // Shows the action menu at a point of the screen and runs it.
    void ShowActionMenu(const QPoint& globalPos);

    // The first control that is a tab stop, where the focus goes after OnInitDialog.
    QWidget* FirstTabStop() const;
    const ui::DialogBaseUnits& BaseUnits() const { return m_baseUnits; }

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* CreateControl(const ui::ControlTemplate& control);
    void CreateExtras();
    void PlaceControls();
    // Sends the command if the action menu has it enabled now.
    void RunAction(int nId);

    const ui::DialogTemplate& m_dialog;
    ui::IDialogEvents& m_events;
    std::vector<std::pair<const ui::ControlTemplate*, QWidget*>> m_placed;
    ui::DialogBaseUnits m_baseUnits{};
    std::map<int, QWidget*> m_controls;
    std::map<int, std::unique_ptr<CQtListControl>> m_lists;
    QWidget* m_pFirstTabStop = nullptr;
    QTableView* m_pStyleList = nullptr; // the list the actions work on
    QPushButton* m_pActionsButton = nullptr;
    QLabel* m_pStatusLine = nullptr;
    QLineEdit* m_pFindField = nullptr;
};

// The dialog font of a template as this system can show it: the face where it is installed,
// else the closest sans-serif, sized in whole pixels from its points as the system sizes it.
QFont DialogFont(const ui::DialogTemplate& dialog, int nDotsPerInch);
// Where the program keeps a user's settings between runs.
QSettings UserSettings();
// The base units of a font, measured as the system measures a dialog font.
ui::DialogBaseUnits MeasureBaseUnits(const QFont& font);
