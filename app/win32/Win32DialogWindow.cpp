/*
 * Runs one dialog of the Win32 dialog manager for a logic object (IDialogEvents). WM_INITDIALOG
 * prepares the window: virtual lists, the extra controls, centring, the saved placement, the
 * system menu and a message hook for this thread. DialogProc then hands each message to a small
 * handler, and most of these end in the events object. The actions from GetActions reach the user
 * through three menus and through Ctrl+letter shortcuts, and every path ends in RunAction, which
 * asks for the actions again. The hook sees keys before the focused control does and posts private
 * WM_APP messages, so the work runs inside DialogProc and not inside the hook.
 */
#include "Win32DialogWindow.h"

#include <algorithm>
#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>
#include <string>
#include <vector>
#include <windowsx.h>

#include "DialogActions.h"
#include "DialogExtras.h"
#include "Resource.h"
#include "Win32Text.h"

namespace {

// Posted at the end of WM_INITDIALOG: the first message of the modal run, with the window shown.
constexpr UINT kShownMessage = WM_APP + 1;
// Posted by the keyboard hook, so that what a key asks for runs outside the hook: an action (its
// id in wParam), the context menu, and Esc in the find field.
constexpr UINT kActionMessage = WM_APP + 2;
constexpr UINT kKeyboardMenuMessage = WM_APP + 3;
// Esc and Enter in the find field post this message, with wParam 1 for Esc and 0 for Enter.
constexpr UINT kCloseFindMessage = WM_APP + 4;

// The dialog whose keys the hook looks at on this thread.
thread_local CWin32DialogWindow* tl_pKeyboardDialog = nullptr;

// Searches depth first, so a submenu is searched before the siblings after it, and the first leaf
// with the id wins. An item with a submenu never matches itself, and id 0 never matches because 0
// marks separators.
const ui::MenuItem* FindAction(const std::vector<ui::MenuItem>& items, int nId) {
    for (const ui::MenuItem& item : items) {
        if (!item.m_submenu.empty()) {
            if (const ui::MenuItem* found = FindAction(item.m_submenu, nId))
                return found;
        } else if (item.m_nId == nId && nId != 0) {
            return &item;
        }
    }
    return nullptr;
}

// Uses the same order as FindAction and compares the shortcut as exact text, so "Ctrl+F" matches
// and "ctrl+f" does not. With duplicate shortcuts the first leaf wins.
const ui::MenuItem* FindShortcut(const std::vector<ui::MenuItem>& items,
                                 std::u16string_view shortcut) {
    for (const ui::MenuItem& item : items) {
        if (!item.m_submenu.empty()) {
            if (const ui::MenuItem* found = FindShortcut(item.m_submenu, shortcut))
                return found;
        } else if (item.m_nId != 0 && item.m_strShortcut == shortcut) {
            return &item;
        }
    }
    return nullptr;
}

// A menu of the items; `commandOf` gives the command each chosen item sends.
template <typename CommandOf>
void AppendMenuItems(HMENU menu, const std::vector<ui::MenuItem>& items, CommandOf&& commandOf) {
    // A leaf with id 0 becomes a separator. commandOf is called once per leaf in menu order, and
    // RebuildSystemMenu relies on that order to number its commands.
    for (const ui::MenuItem& item : items) {
        if (item.m_nId == 0 && item.m_submenu.empty()) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        // '&' would mark the next letter as the item's mnemonic.
        std::wstring text;
        // For example, "Save & Quit" becomes "Save && Quit", which shows as one literal ampersand.
        for (char16_t unit : item.m_strText) {
            if (unit == u'&')
                text += L'&';
            text += static_cast<wchar_t>(unit);
        }
        // The tab moves the shortcut into the menu's right-hand column. It is only shown text;
        // OnKeyBeforeControls handles the keys.
        if (!item.m_strShortcut.empty())
            text += L'\t' + win32::WideString(item.m_strShortcut);
        const UINT state =
            (item.m_bEnabled ? MF_ENABLED : MF_GRAYED) | (item.m_bChecked ? MF_CHECKED : 0u);
        if (!item.m_submenu.empty()) {
            // Each call makes a fresh submenu, which goes when the parent menu is destroyed or the
            // item is deleted.
            const HMENU submenu = ::CreatePopupMenu();
            AppendMenuItems(submenu, item.m_submenu, commandOf);
            ::AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(submenu),
                          text.c_str());
        } else {
            ::AppendMenuW(menu, MF_STRING | state, commandOf(item.m_nId), text.c_str());
        }
    }
}

// The controls around the template's, each placed after the one whose id is given, in the order
// of creation and of Tab.
struct ExtraControl {
    // Supplies the control's id, text and anchors, and ControlRectForClient turns these into a
    // rectangle.
    const ui::ControlTemplate& m_control;
    const wchar_t* m_strClass;
    DWORD m_nStyle;
    DWORD m_nExStyle;
    // SetWindowPos inserts the new control after this one in the Z order, and the dialog manager
    // follows that order for Tab.
    int m_nAfterId;
};

// The name a screen reader gives the control.
void AnnotateAccessibleName(HWND control, std::u16string_view name);

} // namespace

// Wraps the control on the first request and caches the wrapper by id, so later calls return the
// same object. Only lists fetched here appear in m_lists, and so only their notifications reach
// OnNotify.
ui::IListControl& CWin32DialogWindow::GetListControl(int nId) {
    std::unique_ptr<CWin32ListControl>& list = m_lists[nId];
    if (!list) {
        list = std::make_unique<CWin32ListControl>(::GetDlgItem(m_hWnd, nId));
        list->KeepNameColumnInView();
        if (const HWND names = list->GetNameColumnHwnd())
            AnnotateAccessibleName(names, ui::kNameColumnAccessibleName);
    }
    return *list;
}

void CWin32DialogWindow::SetControlText(int nId, std::u16string_view text) {
    ::SetDlgItemTextW(m_hWnd, nId, win32::WideString(text).c_str());
}

// The buffer holds one more unit for the terminator, and the resize to the copied count drops it.
// For empty text the buffer has size 1, 0 units are copied and the result is empty.
std::u16string CWin32DialogWindow::GetControlText(int nId) const {
    const HWND control = ::GetDlgItem(m_hWnd, nId);
    std::u16string text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, u'\0');
    const int copied =
        ::GetWindowTextW(control, win32::WritablePointer(text), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

// Only the big icon is kept, because OnPaint and OnQueryDragIcon draw it while the window is
// minimised.
void CWin32DialogWindow::SetIcon(ui::IconHandle icon, bool bBigIcon) {
    const HICON hIcon = static_cast<HICON>(const_cast<void*>(icon.m_pIcon));
    if (bBigIcon)
        m_hIcon = hIcon;
    ::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                   reinterpret_cast<LPARAM>(hIcon));
}

void CWin32DialogWindow::SetAccessibleName(int nId, std::u16string_view name) {
    AnnotateAccessibleName(::GetDlgItem(m_hWnd, nId), name);
}

namespace {

// COM is balanced only when CoInitializeEx succeeds; S_FALSE counts as success and also needs
// CoUninitialize. If the service cannot be created, the control simply keeps no name.
void AnnotateAccessibleName(HWND control, std::u16string_view name) {
    // The list view has no label of its own to take a name from: annotate it.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccPropServices* services = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        const std::wstring text = win32::WideString(name);
        // The name goes on the control's own client object (CHILDID_SELF), not on its items.
        services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                 PROPID_ACC_NAME, text.c_str());
        services->Release();
    }
    if (SUCCEEDED(com))
        ::CoUninitialize();
}

} // namespace

void CWin32DialogWindow::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
}

BOOL CWin32DialogWindow::OnInitDialog(HWND hWnd) {
    m_hWnd = hWnd;
    // Four horizontal and eight vertical dialog units make up one average character, so the mapped
    // rectangle gives the font's base units in pixels.
    RECT base{0, 0, 4, 8};
    ::MapDialogRect(m_hWnd, &base);
    m_baseUnits = {base.right, base.bottom};
    // A list keeps no rows of its own: it asks for each cell as it draws it.
    for (const ui::ControlTemplate& control : m_dialog.m_controls)
        if (control.m_kind == ui::ControlKind::ListView)
            CWin32ListControl::ReplaceWithVirtualList(::GetDlgItem(m_hWnd, control.m_nId));
    // The lists are replaced and the extra controls created before the logic's OnInitDialog, so
    // the logic can already fill them, name them and set the status line.
    CreateExtraControls();

    // The logic's answer becomes WM_INITDIALOG's result: TRUE lets the dialog manager set the
    // default focus, and FALSE means the logic has set focus itself.
    const bool bDefaultFocus = m_events.OnInitDialog(*this);
    // The template asks for position 0,0: a dialog without a parent opens in the middle of the
    // screen it is on.
    CenterOnScreen();

    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // Measured after centring and before RestorePlacement, so the smallest size is the template's
    // size and not the restored one. WM_GETMINMAXINFO ignores this value while it is still zero.
    m_minTrackSize = {window.right - window.left, window.bottom - window.top};
    RestorePlacement();
    ::DragAcceptFiles(m_hWnd, TRUE);
    RebuildSystemMenu();
    // The pointer is set before the hook is installed, so the first hooked message already finds
    // the dialog. The hook covers only this thread.
    tl_pKeyboardDialog = this;
    m_hKeyboardHook =
        ::SetWindowsHookExW(WH_GETMESSAGE, &KeyboardHook, nullptr, ::GetCurrentThreadId());
    ::PostMessageW(m_hWnd, kShownMessage, 0, 0);
    return bDefaultFocus ? TRUE : FALSE;
}

// The find field is created without WS_VISIBLE and stays hidden until ShowFindField. A control
// that fails to be created is skipped, and the later id lookups in ShowFindField and OnSize then
// find nothing and return or skip it.
void CWin32DialogWindow::CreateExtraControls() {
    const ExtraControl extras[] = {
        {ui::kFindField, L"Edit", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
         IDC_BUTTON_OUTPUT},
        {ui::kActionsButton, L"Button", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0,
         IDC_LIST_STYLES},
        {ui::kStatusLine, L"Static", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS | WS_VISIBLE, 0,
         IDC_BUTTON_ACTIONS},
    };
    // The template's font is taken from the dialog so the extra controls look like the others.
    // FALSE asks for no redraw now.
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    for (const ExtraControl& extra : extras) {
        const ui::PixelRect rect = ui::ControlRectForClient(extra.m_control, m_dialog, m_baseUnits,
                                                            client.right, client.bottom);
        const std::wstring text = win32::WideString(extra.m_control.m_strText);
        const HWND control = ::CreateWindowExW(
            extra.m_nExStyle, extra.m_strClass, text.c_str(), WS_CHILD | extra.m_nStyle, rect.x,
            rect.y, rect.cx, rect.cy, m_hWnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(extra.m_control.m_nId)),
            reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(m_hWnd, GWLP_HINSTANCE)), nullptr);
        if (control == nullptr)
            continue;
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        ::SetWindowPos(control, ::GetDlgItem(m_hWnd, extra.m_nAfterId), 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The edit field has no label of its own, so it gets a name for screen readers here.
    SetAccessibleName(IDC_EDIT_FIND, u"Filter");
}

void CWin32DialogWindow::SetStatusText(std::u16string_view text) {
    ::SetDlgItemTextW(m_hWnd, IDC_STATIC_STATUS, win32::WideString(text).c_str());
}

// Hiding clears the text, which makes the edit send EN_CHANGE, so the logic sees an empty filter.
// OnSize then gives the list's top rows to the field or takes them back.
void CWin32DialogWindow::ShowFindField(bool bShow) {
    const HWND find = ::GetDlgItem(m_hWnd, IDC_EDIT_FIND);
    if (find == nullptr)
        return;
    // Read before ShowWindow, since hiding the field can move the focus.
    const bool hadFocus = ::GetFocus() == find;
    m_bFindShown = bShow;
    if (!bShow)
        ::SetWindowTextW(find, L"");
    ::ShowWindow(find, bShow ? SW_SHOW : SW_HIDE);
    OnSize();
    // WM_NEXTDLGCTL moves the focus the dialog manager's way, which keeps the default button in
    // step. Focus goes back to the list only when the hidden field held it.
    if (bShow) {
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(find), TRUE);
        ::SendMessageW(find, EM_SETSEL, 0, -1);
    } else if (hadFocus) {
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL,
                       reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, IDC_LIST_STYLES)), TRUE);
    }
}

// The actions are fetched again at run time, so a shortcut, posted message or system menu command
// for an action that has since been disabled or removed does nothing. The local copy keeps
// FindAction's pointer valid.
void CWin32DialogWindow::RunAction(int nId) {
    const std::vector<ui::MenuItem> actions = m_events.GetActions();
    const ui::MenuItem* action = FindAction(actions, nId);
    if (action != nullptr && action->m_bEnabled)
        m_events.OnCommand(nId);
}

// TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND. It returns 0 when the menu is
// cancelled, which is why id 0 cannot be an action.
void CWin32DialogWindow::ShowActionMenu(POINT screen) {
    const HMENU menu = ::CreatePopupMenu();
    AppendMenuItems(menu, m_events.GetActions(),
                    [](int nId) { return static_cast<UINT_PTR>(nId); });
    const int chosen = static_cast<int>(
        ::TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                           screen.x, screen.y, m_hWnd, nullptr));
    ::DestroyMenu(menu);
    if (chosen != 0)
        RunAction(chosen);
}

// By default the point is 8 pixels in from the top left of the focused control, or of the dialog
// when nothing has focus. LVIR_BOUNDS goes in item.left because LVM_GETITEMRECT reads the kind of
// rectangle from there.
POINT CWin32DialogWindow::KeyboardMenuPoint() const {
    const HWND focus = ::GetFocus();
    RECT rect{};
    ::GetWindowRect(focus != nullptr ? focus : m_hWnd, &rect);
    POINT point{rect.left + 8, rect.top + 8};
    const HWND list = ::GetDlgItem(m_hWnd, IDC_LIST_STYLES);
    if (focus == list) {
        const int row = static_cast<int>(
            ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        RECT item{};
        item.left = LVIR_BOUNDS;
        if (row >= 0 && ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                                       reinterpret_cast<LPARAM>(&item))) {
            // Below the row's name, which stays at the list's left edge however far the
            // list is scrolled sideways.
            POINT below{std::max(item.left, 0L) + 8, item.bottom};
            ::ClientToScreen(list, &below);
            // Only where the row is in view.
            if (below.y > rect.top && below.y < rect.bottom)
                point = below;
        }
    }
    return point;
}

// On the first call it records how many items the system put in the menu. Each rebuild deletes
// everything after that count, working from the end so the positions stay valid, and then appends
// a separator and the current actions.
void CWin32DialogWindow::RebuildSystemMenu() {
    const HMENU system = ::GetSystemMenu(m_hWnd, FALSE);
    if (system == nullptr)
        return;
    if (m_nSystemMenuBase == 0)
        m_nSystemMenuBase = ::GetMenuItemCount(system);
    for (int position = ::GetMenuItemCount(system) - 1; position >= m_nSystemMenuBase; --position)
        ::DeleteMenu(system, static_cast<UINT>(position), MF_BYPOSITION);
    m_systemMenuIds.clear();
    ::AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    // Commands are numbered by leaf order. For example, the third action gets index 2 and command
    // 0x0120, and m_systemMenuIds[2] maps it back to its id.
    AppendMenuItems(system, m_events.GetActions(), [&](int nId) {
        m_systemMenuIds.push_back(nId);
        return static_cast<UINT_PTR>(SystemMenuCommand(m_systemMenuIds.size() - 1));
    });
}

bool CWin32DialogWindow::OnKeyBeforeControls(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return false;
    // Only key-downs for this dialog or its descendants are taken, and only while it is enabled.
    // While a modal box disables it, keys pass on unchanged.
    const HWND target = message.hwnd;
    if (target == nullptr || (target != m_hWnd && !::IsChild(m_hWnd, target)) ||
        !::IsWindowEnabled(m_hWnd))
        return false;
    const auto key = static_cast<UINT>(message.wParam);
    // GetKeyState gives the state as of the message being read, not the state at this moment.
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    // Holding Alt turns a key-down into WM_SYSKEYDOWN, so the message itself shows Alt.
    const bool alt = message.message == WM_SYSKEYDOWN;
    const HWND find = ::GetDlgItem(m_hWnd, IDC_EDIT_FIND);

    if (target == find && !control && !alt && (key == VK_ESCAPE || key == VK_RETURN)) {
        // Esc leaves the filter, Enter goes on to the rows it found; neither ends the program
        // from here.
        ::PostMessageW(m_hWnd, kCloseFindMessage, key == VK_ESCAPE, 0);
        return true;
    }
    // Turning the key into WM_NULL keeps the focused control from seeing it; the menu opens from
    // the posted message.
    if (!control && !alt && (key == VK_APPS || (shift && key == VK_F10))) {
        ::PostMessageW(m_hWnd, kKeyboardMenuMessage, 0, 0);
        return true;
    }
    // The virtual key codes 'A' to 'Z' are the same with or without Shift, so Ctrl+Shift+C is also
    // looked up as "Ctrl+C".
    if (!control || alt || key < 'A' || key > 'Z')
        return false;
    // In an edit field, the field's own copy and select-all.
    wchar_t className[16] = {};
    ::GetClassNameW(target, className, 16);
    // Other Ctrl letters in an edit field, such as Ctrl+F, still run their action.
    if (std::wstring_view(className) == L"Edit" && (key == 'C' || key == 'A'))
        return false;
    // For example, the key 'F' gives "Ctrl+F", which is compared with each item's shortcut text.
    const std::u16string shortcut = u"Ctrl+" + std::u16string(1, static_cast<char16_t>(key));
    const std::vector<ui::MenuItem> actions = m_events.GetActions();
    const ui::MenuItem* action = FindShortcut(actions, shortcut);
    if (action == nullptr)
        return false;
    ::PostMessageW(m_hWnd, kActionMessage, static_cast<WPARAM>(action->m_nId), 0);
    return true;
}

// WH_GETMESSAGE sees each message the thread takes from its queue. Only removed messages are
// checked, so a message that is peeked and left behind is not handled twice. A taken key is
// rewritten to WM_NULL, which is delivered and ignored, and the chain is always called.
LRESULT CALLBACK CWin32DialogWindow::KeyboardHook(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HC_ACTION && wParam == PM_REMOVE && tl_pKeyboardDialog != nullptr) {
        auto& message = *reinterpret_cast<MSG*>(lParam);
        if (tl_pKeyboardDialog->OnKeyBeforeControls(message))
            message.message = WM_NULL;
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// For example, the frame {100,50,900,650} when maximised gives "100,50,800,600,1".
std::u16string CWin32DialogWindow::FormatPlacement(const Placement& placement) {
    const RECT& rect = placement.m_rect;
    return win32::U16String(std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," +
                            std::to_wstring(rect.right - rect.left) + L"," +
                            std::to_wstring(rect.bottom - rect.top) + L"," +
                            (placement.m_bMaximized ? L"1" : L"0"));
}

// Each number is an optional '-' and at least one digit, with commas between numbers and nothing
// after the fifth. "100,50,800,600,1" gives the frame {100,50,900,650}, maximised. A zero width, a
// last field of 2, trailing spaces and "-," are all rejected.
std::optional<CWin32DialogWindow::Placement>
CWin32DialogWindow::ParsePlacement(std::u16string_view text) {
    // Far beyond any screen, yet far from overflowing a sum of two.
    constexpr long kLimit = 1'000'000;
    long numbers[5] = {};
    std::size_t count = 0;
    std::size_t position = 0;
    while (count < 5) {
        const bool negative = position < text.size() && text[position] == u'-';
        if (negative)
            ++position;
        const std::size_t digits = position;
        long value = 0;
        // Digits stop being read once the value passes kLimit, so the largest value is about
        // 10,000,009, which is then rejected.
        while (position < text.size() && text[position] >= u'0' && text[position] <= u'9' &&
               value <= kLimit) {
            value = value * 10 + (text[position] - u'0');
            ++position;
        }
        if (position == digits || value > kLimit)
            return std::nullopt;
        numbers[count++] = negative ? -value : value;
        // A comma is consumed only between numbers; after the fifth number the text must end.
        if (count < 5 && (position >= text.size() || text[position++] != u','))
            return std::nullopt;
    }
    if (position != text.size() || numbers[2] <= 0 || numbers[3] <= 0 ||
        (numbers[4] != 0 && numbers[4] != 1))
        return std::nullopt;
    return Placement{{numbers[0], numbers[1], numbers[0] + numbers[2], numbers[1] + numbers[3]},
                     numbers[4] == 1};
}

// For example, with work area {0,0,1920,1040}, a frame of 800×600 at 1800,100 and minimum 400×300,
// the width stays 800, left becomes min(1800,1120)=1120 and top stays 100. A frame wider than the
// work area gets left = work.left.
RECT CWin32DialogWindow::KeepOnScreen(RECT frame, SIZE minimum) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const LONG width =
        std::max(std::min(frame.right - frame.left, work.right - work.left), minimum.cx);
    const LONG height =
        std::max(std::min(frame.bottom - frame.top, work.bottom - work.top), minimum.cy);
    // Within the work area where it fits; the title bar stays on it where it does not.
    const LONG left = std::max(std::min(frame.left, work.right - width), work.left);
    const LONG top = std::max(std::min(frame.top, work.bottom - height), work.top);
    return {left, top, left + width, top + height};
}

// With no settings, no stored text or text that does not parse, the centred position stays. The
// frame is set before maximising, so it becomes the size the window returns to when restored.
void CWin32DialogWindow::RestorePlacement() {
    if (m_pSettings == nullptr)
        return;
    const std::optional<std::u16string> text = m_pSettings->ReadSetting(kPlacementKey);
    const std::optional<Placement> placement = text ? ParsePlacement(*text) : std::nullopt;
    if (!placement)
        return;
    const RECT frame = KeepOnScreen(placement->m_rect, {m_minTrackSize.x, m_minTrackSize.y});
    ::SetWindowPos(m_hWnd, nullptr, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (placement->m_bMaximized)
        ::ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
}

// A normal window saves its current frame. A maximised or minimised one saves rcNormalPosition
// moved into screen coordinates. For example, with a 48-pixel taskbar on the left, the offset is
// 48, so x 100 is saved as 148.
void CWin32DialogWindow::SavePlacement() const {
    if (m_pSettings == nullptr)
        return;
    WINDOWPLACEMENT window{};
    window.length = sizeof window;
    if (!::GetWindowPlacement(m_hWnd, &window))
        return;
    // rcNormalPosition is in work-area coordinates for a window with the taskbar beside it; the
    // kept rectangle is in screen coordinates, as a window's frame is.
    RECT frame{};
    ::GetWindowRect(m_hWnd, &frame);
    // A minimised window whose showCmd is not SW_SHOWMAXIMIZED is saved as not maximised.
    const bool maximized = window.showCmd == SW_SHOWMAXIMIZED || ::IsZoomed(m_hWnd);
    if (maximized || ::IsIconic(m_hWnd)) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
        frame = window.rcNormalPosition;
        ::OffsetRect(&frame, monitor.rcWork.left - monitor.rcMonitor.left,
                     monitor.rcWork.top - monitor.rcMonitor.top);
    }
    m_pSettings->WriteSetting(kPlacementKey, FormatPlacement({frame, maximized}));
}

// The placement is saved first, while the window still has its place. The hook handle is set to
// null so a second call unhooks nothing, and the thread pointer is cleared only when it is this
// dialog.
void CWin32DialogWindow::OnDestroy() {
    SavePlacement();
    if (m_hKeyboardHook != nullptr)
        ::UnhookWindowsHookEx(m_hKeyboardHook);
    m_hKeyboardHook = nullptr;
    if (tl_pKeyboardDialog == this)
        tl_pKeyboardDialog = nullptr;
}

// MONITOR_DEFAULTTOPRIMARY takes the primary screen when the window lies on none. With work area
// {0,0,1920,1040} and an 800×600 window, the result is x=560 and y=220. A window 2000 wide gives
// x=-40, which is raised to 0.
void CWin32DialogWindow::CenterOnScreen() {
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    int x = work.left + (work.right - work.left - width) / 2;
    int y = work.top + (work.bottom - work.top - height) / 2;
    // A window larger than the screen keeps its title bar on it.
    if (x < work.left)
        x = work.left;
    if (y < work.top)
        y = work.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWin32DialogWindow::OnShown() {
    // The system hides focus rectangles until a key is pressed; the dialog shows where the
    // keyboard is from the start.
    ::SendMessageW(m_hWnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // Runs from the posted kShownMessage, once the dialog manager has shown the window.
    m_events.OnShown();
}

// Controls without an anchor (0) or without a window are left where they are. Every other
// rectangle is worked out again from the current client size, and the moves are deferred so they
// happen together.
void CWin32DialogWindow::OnSize() {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    std::vector<std::pair<HWND, ui::PixelRect>> moves;
    std::vector<const ui::ControlTemplate*> controls;
    for (const ui::ControlTemplate& control : m_dialog.m_controls)
        controls.push_back(&control);
    for (const ui::ControlTemplate* extra :
         {&ui::kFindField, &ui::kActionsButton, &ui::kStatusLine})
        controls.push_back(extra);
    for (const ui::ControlTemplate* control : controls) {
        if (control->m_nAnchor == 0)
            continue;
        const HWND child = ::GetDlgItem(m_hWnd, control->m_nId);
        if (child == nullptr)
            continue;
        ui::PixelRect rect =
            ui::ControlRectForClient(*control, m_dialog, m_baseUnits, client.right, client.bottom);
        // The find field takes the top of the list's place while it shows.
        if (m_bFindShown && control->m_kind == ui::ControlKind::ListView) {
            // Eight vertical dialog units make one character height. So with kFindFieldRoom 14 and
            // a character height of 16 pixels, the list gives up 28 pixels.
            const int room = ::MulDiv(ui::kFindFieldRoom, m_baseUnits.m_nCharHeight, 8);
            rect.y += room;
            rect.cy -= room;
        }
        moves.emplace_back(child, rect);
    }
    HDWP positions = ::BeginDeferWindowPos(static_cast<int>(moves.size()));
    // Once a DeferWindowPos call returns null, the moves after it are dropped and
    // EndDeferWindowPos is not called.
    for (const auto& [child, rect] : moves)
        if (positions != nullptr)
            positions = ::DeferWindowPos(positions, child, nullptr, rect.x, rect.y, rect.cx,
                                         rect.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (positions != nullptr)
        ::EndDeferWindowPos(positions);
    // Buttons that moved leave their old picture behind otherwise.
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWin32DialogWindow::OnDropFiles(HDROP hDrop) {
    std::vector<std::u16string> paths;
    // Index 0xFFFFFFFF asks for the number of files.
    const UINT count = ::DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        // The first query gives the length without the terminator. The second copies the path and
        // returns the units copied, so the resize drops the terminator.
        std::wstring path(::DragQueryFileW(hDrop, index, nullptr, 0) + 1, L'\0');
        path.resize(::DragQueryFileW(hDrop, index, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(win32::U16String(path));
    }
    ::DragFinish(hDrop);
    // DragFinish has already released the drop handle, so the logic gets only copies, in drop
    // order. The list may be empty.
    m_events.OnDropFiles(paths);
}

// A notification is taken only when its id belongs to a list from GetListControl and its sender is
// that list's own window. The list wrapper gets the first try, and FALSE leaves the notification
// to default handling.
BOOL CWin32DialogWindow::OnNotify(const NMHDR& header, LRESULT& result) {
    const auto list = m_lists.find(static_cast<int>(header.idFrom));
    if (list == m_lists.end() || !list->second->IsOwnWindow(header.hwndFrom))
        return FALSE;
    if (list->second->OnNotify(header, result))
        return TRUE;
    if (header.code == LVN_COLUMNCLICK) {
        m_events.OnColumnClick(list->first, reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
        result = 0;
        return TRUE;
    }
    // The hook sees Ctrl+letter first, so when an action has "Ctrl+C" or "Ctrl+A" as its shortcut
    // the key is taken there and never reaches this branch.
    if (header.code == LVN_KEYDOWN) {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        const bool control = ::GetKeyState(VK_CONTROL) < 0;
        if (control && key.wVKey == 'C')
            m_events.OnCommand(ID_EDIT_COPY);
        else if (control && key.wVKey == 'A')
            m_events.OnCommand(ID_EDIT_SELECT_ALL);
        else
            return FALSE;
        result = 0;
        return TRUE;
    }
    if (header.code == LVN_GETINFOTIPW) {
        // The tip names no column: take the cell under the mouse, and show its text only when the
        // column cuts it short.
        auto& tip = const_cast<NMLVGETINFOTIPW&>(reinterpret_cast<const NMLVGETINFOTIPW&>(header));
        LVHITTESTINFO hit{};
        ::GetCursorPos(&hit.pt);
        ::ScreenToClient(header.hwndFrom, &hit.pt);
        ::SendMessageW(header.hwndFrom, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // Text is given only when the cell under the cursor is in the row the tip is for and
        // CutCellText returns text for it; otherwise an empty text is copied.
        const std::optional<std::u16string> text =
            hit.iItem == tip.iItem ? list->second->CutCellText(hit.iItem, hit.iSubItem)
                                   : std::nullopt;
        win32::CopyText(text ? *text : std::u16string(), tip.pszText, tip.cchTextMax);
        result = 0;
        return TRUE;
    }
    return FALSE;
}

// Runs only while the window is minimised. The background is erased, and then the big icon is
// drawn in the middle; the +1 rounds the half up, so a 36-pixel width and a 32-pixel icon give
// x=2.
void CWin32DialogWindow::OnPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - cxIcon + 1) / 2;
    const int y = (client.bottom - client.top - cyIcon + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
}

// The object pointer is kept in DWLP_USER from WM_INITDIALOG on. Messages before that find null
// and get FALSE. TRUE means handled; the value of a notification goes through DWLP_MSGRESULT.
INT_PTR CALLBACK CWin32DialogWindow::DialogProc(HWND hWnd, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* window = reinterpret_cast<CWin32DialogWindow*>(lParam);
        ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        return window->OnInitDialog(hWnd);
    }
    auto* window = reinterpret_cast<CWin32DialogWindow*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    if (window == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_EDIT_FIND && HIWORD(wParam) == EN_CHANGE) {
            // The whole text is sent on each change, including the clearing done by
            // ShowFindField(false).
            window->m_events.OnFindTextChanged(window->GetControlText(IDC_EDIT_FIND));
            return TRUE;
        }
        // Buttons, and IDOK / IDCANCEL from the dialog manager's keyboard handling and the close
        // box; the path field's notifications are of no interest.
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        if (LOWORD(wParam) == IDC_BUTTON_ACTIONS) {
            RECT button{};
            ::GetWindowRect(reinterpret_cast<HWND>(lParam), &button);
            // The menu opens at the bottom left of the button, in screen coordinates.
            window->ShowActionMenu({button.left, button.bottom});
            return TRUE;
        }
        // IDOK, IDCANCEL and the other clicks go to the logic, which calls EndDialog when it wants
        // to close.
        window->m_events.OnCommand(LOWORD(wParam));
        return TRUE;
    case WM_CONTEXTMENU:
        // lParam -1 means the menu was asked for from the keyboard, with no mouse point.
        if (lParam == -1)
            window->ShowActionMenu(window->KeyboardMenuPoint());
        else
            window->ShowActionMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return TRUE;
    case WM_INITMENUPOPUP:
        // A nonzero HIWORD means the popup is the system menu, so the actions' enabled and checked
        // states are current whenever it opens.
        if (HIWORD(lParam))
            window->RebuildSystemMenu();
        return FALSE;
    case WM_SYSCOMMAND: {
        // The low four bits belong to the system. SC_CLOSE (0xF060) gives index 3830, so it goes
        // to default handling unless that many actions are listed.
        const UINT command = static_cast<UINT>(wParam) & 0xFFF0u;
        if (command < SystemMenuCommand(0))
            return FALSE;
        const std::size_t index = (command - SystemMenuCommand(0)) / 0x10u;
        if (index >= window->m_systemMenuIds.size())
            return FALSE;
        window->RunAction(window->m_systemMenuIds[index]);
        return TRUE;
    }
    case kActionMessage:
        window->RunAction(static_cast<int>(wParam));
        return TRUE;
    case kKeyboardMenuMessage:
        window->ShowActionMenu(window->KeyboardMenuPoint());
        return TRUE;
    case kCloseFindMessage:
        // wParam 1 (Esc) hides the filter; wParam 0 (Enter) moves the focus to the list.
        if (wParam != 0)
            window->ShowFindField(false);
        else
            ::SendMessageW(hWnd, WM_NEXTDLGCTL,
                           reinterpret_cast<WPARAM>(::GetDlgItem(hWnd, IDC_LIST_STYLES)), TRUE);
        return TRUE;
    case WM_DESTROY:
        window->OnDestroy();
        return FALSE;
    case WM_PAINT:
        if (!::IsIconic(hWnd))
            return FALSE;
        window->OnPaint();
        return TRUE;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(window->OnQueryDragIcon());
    case kShownMessage:
        window->OnShown();
        return TRUE;
    case WM_GETMINMAXINFO:
        // Stays zero until OnInitDialog has measured the window, so the default minimum applies
        // before that.
        if (window->m_minTrackSize.x == 0)
            return FALSE;
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = window->m_minTrackSize;
        return TRUE;
    case WM_SIZE:
        // A minimised window's client area has no size to lay the controls out in.
        if (wParam != SIZE_MINIMIZED)
            window->OnSize();
        return TRUE;
    case WM_DROPFILES:
        window->OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return TRUE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!window->OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result))
            return FALSE;
        ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    default:
        return FALSE;
    }
}
