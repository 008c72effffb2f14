#pragma once

#include <memory>
#include <windows.h>

#include "Comparison.h"
#include "DovadudeUi.h"
#include "ViewerTools.h"

// "Compare with…": asks for the second table with the file dialog, then shows the grouped
// differences in a window over the main dialog: read-only text that can be selected, "Visible
// only", Copy and Close. "Side by side" shows the two lists instead (virtual list views, one per
// table), row against row, scrolled and selected together, the marked cells coloured, with
// Previous and Next change (and P and N in either list). The window is modal, so Tab, Esc and
// Enter work as in any dialog.
class CWin32CompareTool : public ui::IViewerTool {
public:
    // The window's controls, for the tests that drive it.
    static constexpr int kTextId = 1001;
    static constexpr int kVisibleOnlyId = 1002;
    static constexpr int kCopyId = 1003;
    static constexpr int kLabelId = 1004;
    static constexpr int kSideBySideId = 1005;
    static constexpr int kFirstListId = 1006; // each list comes after its label
    static constexpr int kSecondListId = 1007;
    static constexpr int kPreviousId = 1008;
    static constexpr int kNextId = 1009;
    static constexpr int kRowTextId = 1010; // what the selected row is, or that no step is left

    explicit CWin32CompareTool(ui::IUiLayer& ui) : m_ui(ui) {}
    void Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) override;

private:
    ui::IUiLayer& m_ui;
};
