#pragma once

#include <memory>
#include <windows.h>

#include "Comparison.h"
#include "DovadudeUi.h"
#include "ViewerTools.h"

// "Compare with…": asks for the second table with the file dialog, then shows the grouped
// differences in a window over the main dialog: read-only text that can be selected, "Visible
// only", Copy and Close. The window is modal, so Tab, Esc and Enter work as in any dialog.
class CWin32CompareTool : public ui::IViewerTool {
public:
    // The window's controls, for the tests that drive it.
    static constexpr int kTextId = 1001;
    static constexpr int kVisibleOnlyId = 1002;
    static constexpr int kCopyId = 1003;
    static constexpr int kLabelId = 1004;

    explicit CWin32CompareTool(ui::IUiLayer& ui) : m_ui(ui) {}
    void Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) override;

private:
    ui::IUiLayer& m_ui;
};
