#pragma once

#include <cstdint>
#include <string_view>
#include <windows.h>

#include <commctrl.h>

#include "DialogTemplate.h"

// What the shared dialog template means in Win32 terms: the window class and styles that a
// resource script gives each control, and the dialog's own styles.
namespace win32_test {

inline std::wstring_view ControlClass(ui::ControlKind kind) {
    switch (kind) {
    case ui::ControlKind::PushButton:
        return L"Button";
    case ui::ControlKind::StaticText:
        return L"Static";
    case ui::ControlKind::EditField:
        return L"Edit";
    case ui::ControlKind::ListView:
        return L"SysListView32";
    }
    return {};
}

inline DWORD ControlStyle(const ui::ControlTemplate& control) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    const std::uint32_t bits = control.m_nStyle;
    if (bits & ui::kTabStop)
        style |= WS_TABSTOP;
    if (bits & ui::kGroup)
        style |= WS_GROUP;
    if (bits & ui::kBorder)
        style |= WS_BORDER;
    if (bits & ui::kReadOnly)
        style |= ES_READONLY;
    if (bits & ui::kAutoHScroll)
        style |= ES_AUTOHSCROLL;
    if (bits & ui::kLeftAligned)
        style |= SS_LEFT;
    if (bits & ui::kReportView)
        style |= LVS_REPORT;
    return style; // BS_PUSHBUTTON, SS_LEFT and ES_LEFT are 0
}

inline DWORD DialogStyle(const ui::DialogTemplate& dialog) {
    DWORD style = DS_SETFONT; // the template names a font
    const std::uint32_t bits = dialog.m_nStyle;
    if (bits & ui::kPopup)
        style |= WS_POPUP;
    if (bits & ui::kVisible)
        style |= WS_VISIBLE;
    if (bits & ui::kCaption)
        style |= WS_CAPTION;
    if (bits & ui::kSystemMenu)
        style |= WS_SYSMENU;
    if (bits & ui::kSizingBorder)
        style |= WS_THICKFRAME;
    if (bits & ui::kMinimizeBox)
        style |= WS_MINIMIZEBOX;
    if (bits & ui::kMaximizeBox)
        style |= WS_MAXIMIZEBOX;
    if (bits & ui::kCentered)
        style |= DS_CENTER;
    return style;
}

inline DWORD DialogExStyle(const ui::DialogTemplate& dialog) {
    return (dialog.m_nStyle & ui::kAppWindow) ? WS_EX_APPWINDOW : 0;
}

} // namespace win32_test
