#pragma once

#include <QTableView>
#include <functional>

// The report list's view: Ctrl+C and Ctrl+A become the dialog's Edit commands, typing finds a
// row by its first column (the name) whichever column is current, and a cell or a title that is
// cut short shows its whole text as a tooltip.
class CStyleTableView : public QTableView {
public:
    explicit CStyleTableView(QWidget* parent);

    // Where the Edit commands go (ID_EDIT_COPY, ID_EDIT_SELECT_ALL).
    void SetCommandSink(std::function<void(int)> sink) { m_commandSink = std::move(sink); }

    void keyboardSearch(const QString& search) override;

    // Whether the cell, or the title of the column, shows less than its whole text.
    bool IsCellTextCut(const QModelIndex& index) const;
    bool IsTitleCut(int nColumn) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int)> m_commandSink;
};
