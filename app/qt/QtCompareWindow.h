#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

#include "Comparison.h"
#include "ViewerTools.h"

class CQtUi;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

// The differences between the shown table and a second one, grouped as `dovadude-cli diff`
// writes them: read-only text that can be selected, a switch that leaves out what the list does
// not show, and a button that copies the text. "Side by side" shows the two lists instead, row
// against row and scrolled together, the differing cells highlighted, with Previous and Next
// change (P and N).
class CQtCompareWindow : public QDialog {
public:
    CQtCompareWindow(QWidget* owner, std::unique_ptr<ui::CComparison> comparison);

    QString Text() const;

    // The two lists of the side-by-side view, first table left.
    QTableView* SideView(bool second) const { return second ? m_pSecond : m_pFirst; }
    // Selects the next (or previous) differing row in both lists; false when there is none.
    bool StepToChange(bool forward);

private:
    void ShowText();
    QTableView* MakeSideView(bool second);

    std::unique_ptr<ui::CComparison> m_comparison;
    QString m_strAll, m_strVisible; // the text with and without the unseen changes
    QPlainTextEdit* m_pText;
    QCheckBox* m_pVisibleOnly;
    QPushButton* m_pCopy;
    QCheckBox* m_pSideBySide;
    QStackedWidget* m_pPages;
    QTableView* m_pFirst;
    QTableView* m_pSecond;
};

// "Compare with…": asks for the second table and opens the window over the main dialog.
class CQtCompareTool : public ui::IViewerTool {
public:
    explicit CQtCompareTool(CQtUi& ui) : m_ui(ui) {}
    void Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) override;

    // The window the last comparison opened, while it is open.
    CQtCompareWindow* Window() const { return m_pWindow; }

private:
    CQtUi& m_ui;
    QPointer<CQtCompareWindow> m_pWindow;
};
