#pragma once

#include <QHeaderView>
#include <QTableView>
#include <functional>

// The list's titles. A click sorts (the dialog's logic decides how), and so does Space while the
// titles have the keyboard focus. They are no tab stop, so Tab walks the dialog's controls as it
// always has; Up on the list's first row moves the focus onto them, as onto the title row above a
// spreadsheet's first row. There Left and Right choose a title, Space sorts by it and Down goes
// back to the rows; Enter and Esc reach the dialog as from any control.
class CStyleHeaderView : public QHeaderView {
public:
    explicit CStyleHeaderView(QWidget* parent);

    // The title that Space sorts by (a logical index), shown with a focus frame.
    int FocusedSection() const { return m_nFocused; }
    void SetFocusedSection(int nSection);

    // The frozen Name column's header, drawn over this one's first section: it draws the focus
    // frame that this header has there.
    void SetOverlay(CStyleHeaderView* overlay);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void UpdateAccessibleName();

    int m_nFocused = 0;
    CStyleHeaderView* m_pOverlay = nullptr;
    const CStyleHeaderView* m_pFocusSource = this; // whose focus this header shows
};

// The report list's view: Ctrl+C and Ctrl+A become the dialog's Edit commands, typing finds a
// row by its first column (the name) whichever column is current, and a cell or a title that is
// cut short shows its whole text as a tooltip. The Name column stays in view while the list
// scrolls sideways: a second view of the same model and selection shows it over the list's left
// edge, kept in step with the list's rows, widths and titles.
class CStyleTableView : public QTableView {
public:
    explicit CStyleTableView(QWidget* parent);

    // Where the Edit commands go (ID_EDIT_COPY, ID_EDIT_SELECT_ALL).
    void SetCommandSink(std::function<void(int)> sink) { m_commandSink = std::move(sink); }

    void setModel(QAbstractItemModel* model) override;
    void keyboardSearch(const QString& search) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Whether the cell, or the title of the column, shows less than its whole text.
    bool IsCellTextCut(const QModelIndex& index) const;
    bool IsTitleCut(int nColumn) const;

    CStyleHeaderView& Titles() const { return *m_pTitles; }
    // The view that keeps the Name column in place; the list's own settings are copied to it.
    QTableView& FrozenColumn() const { return *m_pFrozen; }
    void SyncFrozenColumn();
    // Scrolls sideways so that the column shows whole beside the Name column, where it fits.
    void ScrollToColumn(int nColumn);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void ShowCellToolTip(const QTableView& view, const QHelpEvent& help);
    void PlaceFrozenColumn();

    std::function<void(int)> m_commandSink;
    CStyleHeaderView* m_pTitles;
    QTableView* m_pFrozen;
};
