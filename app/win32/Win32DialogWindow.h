#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

#include "DialogUnits.h"
#include "DovadudeUi.h"
#include "Win32ListControl.h"

// A running dialog of the Win32 dialog manager, from WM_INITDIALOG until it is destroyed. Hands
// the messages the logic knows of to its IDialogEvents and paints the minimised window itself.
// The window opens at the template's size, which is also its smallest; the controls then follow
// its edges as the template's anchors say. Files dropped on it go to the events object.
//
// Around the template's controls it adds the viewer's own: the button that opens the action
// menu, the status line below the list and the find field above it. The actions (the logic's
// GetActions) are offered by that button, by the list's context menu (right click, the Menu key,
// Shift+F10) and by the window's system menu; their shortcuts work from any control.
class CWin32DialogWindow : public ui::IDialogWindow {
public:
    // `settings` keeps the window's place and size between runs, where given.
    CWin32DialogWindow(const ui::DialogTemplate& dialog, ui::IDialogEvents& events,
                       ui::IUiLayer* settings = nullptr)
        : m_dialog(dialog), m_events(events), m_pSettings(settings) {}

    ui::IListControl& GetListControl(int nId) override;
    void SetControlText(int nId, std::u16string_view text) override;
    std::u16string GetControlText(int nId) const override;
    void SetIcon(ui::IconHandle icon, bool bBigIcon) override;
    void SetAccessibleName(int nId, std::u16string_view name) override;
    void SetStatusText(std::u16string_view text) override;
    void ShowFindField(bool bShow) override;
    void EndDialog(int nResult) override;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // The dialog procedure; the CWin32DialogWindow comes as WM_INITDIALOG's parameter.
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    // The system menu's command for the n-th action it offers (from 0): the system keeps the
    // low four bits of such commands for itself.
    static constexpr UINT SystemMenuCommand(std::size_t nIndex) {
        return 0x0100u + 0x10u * static_cast<UINT>(nIndex);
    }

    // The window's place and size as they are kept between runs: the restored window's frame in
    // screen pixels, and whether it was maximised. As text: "left,top,width,height,maximised".
    struct Placement {
        RECT m_rect;
        bool m_bMaximized;
        bool operator==(const Placement& other) const {
            return ::EqualRect(&m_rect, &other.m_rect) && m_bMaximized == other.m_bMaximized;
        }
    };
    static std::u16string FormatPlacement(const Placement& placement);
    // Nothing for a text that is not five whole numbers of a plausible size.
    static std::optional<Placement> ParsePlacement(std::u16string_view text);
    // The frame moved, and shrunk down to `minimum` where needed, so that it lies on the work
    // area of the screen nearest to it.
    static RECT KeepOnScreen(RECT frame, SIZE minimum);
    static constexpr std::u16string_view kPlacementKey = u"Window/Placement";

private:
    BOOL OnInitDialog(HWND hWnd);
    void CreateExtraControls();
    void OnPaint();
    HCURSOR OnQueryDragIcon() const { return m_hIcon; }
    void CenterOnScreen();
    void OnShown();
    void OnSize();
    void OnDropFiles(HDROP hDrop);
    BOOL OnNotify(const NMHDR& header, LRESULT& result);
    void OnDestroy();
    void RestorePlacement();
    void SavePlacement() const;

    // The action menu, as the logic has it now, at a point of the screen; runs what is chosen.
    void ShowActionMenu(POINT screen);
    // Where a context menu asked for from the keyboard opens: below the focused row of the list,
    // or at the top left of the focused control.
    POINT KeyboardMenuPoint() const;
    void RebuildSystemMenu();
    // Runs the action with this command id when the logic offers it enabled now.
    void RunAction(int nId);
    // A key the dialog takes for itself before the focused control sees it; false for others.
    bool OnKeyBeforeControls(const MSG& message);
    static LRESULT CALLBACK KeyboardHook(int nCode, WPARAM wParam, LPARAM lParam);

    const ui::DialogTemplate& m_dialog;
    ui::IDialogEvents& m_events;
    ui::IUiLayer* m_pSettings;
    ui::DialogBaseUnits m_baseUnits{};
    POINT m_minTrackSize{}; // the window's size at the template's size
    HWND m_hWnd = nullptr;
    HICON m_hIcon = nullptr; // the big icon, drawn while the window is minimised
    std::map<int, std::unique_ptr<CWin32ListControl>> m_lists;
    HHOOK m_hKeyboardHook = nullptr;
    bool m_bFindShown = false;
    int m_nSystemMenuBase = 0;        // the system's own items, before the actions
    std::vector<int> m_systemMenuIds; // the action behind each SystemMenuCommand
};
