#pragma once

#include <map>
#include <memory>
#include <windows.h>

#include "DialogUnits.h"
#include "DovadudeUi.h"
#include "Win32ListControl.h"

// A running dialog of the Win32 dialog manager, from WM_INITDIALOG until it is destroyed. Hands
// the messages the logic knows of to its IDialogEvents and paints the minimised window itself.
// The window opens at the template's size, which is also its smallest; the controls then follow
// its edges as the template's anchors say. Files dropped on it go to the events object.
class CWin32DialogWindow : public ui::IDialogWindow {
public:
    CWin32DialogWindow(const ui::DialogTemplate& dialog, ui::IDialogEvents& events)
        : m_dialog(dialog), m_events(events) {}

    ui::IListControl& GetListControl(int nId) override;
    void SetControlText(int nId, std::u16string_view text) override;
    std::u16string GetControlText(int nId) const override;
    void SetIcon(ui::IconHandle icon, bool bBigIcon) override;
    void SetAccessibleName(int nId, std::u16string_view name) override;
    void EndDialog(int nResult) override;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // The dialog procedure; the CWin32DialogWindow comes as WM_INITDIALOG's parameter.
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    BOOL OnInitDialog(HWND hWnd);
    void OnPaint();
    HCURSOR OnQueryDragIcon() const { return m_hIcon; }
    void CenterOnScreen();
    void OnShown();
    void OnSize();
    void OnDropFiles(HDROP hDrop);
    BOOL OnNotify(const NMHDR& header, LRESULT& result);

    const ui::DialogTemplate& m_dialog;
    ui::IDialogEvents& m_events;
    ui::DialogBaseUnits m_baseUnits{};
    POINT m_minTrackSize{}; // the window's size at the template's size
    HWND m_hWnd = nullptr;
    HICON m_hIcon = nullptr; // the big icon, drawn while the window is minimised
    std::map<int, std::unique_ptr<CWin32ListControl>> m_lists;
};
