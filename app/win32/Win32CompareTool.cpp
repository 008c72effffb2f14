/*
 * Runs the comparison window of the "Compare with…" tool. Open obtains a comparison from
 * ui::AskAndCompare and runs a modal dialog built from an in-memory template that has no controls.
 * On WM_INITDIALOG the window creates its controls itself: the summary page, with read-only text,
 * and the side-by-side page, with two owner-data list views and step buttons. ShowPage shows one
 * page and hides and disables the other. The lists fetch their texts and colours from the window
 * through WM_NOTIFY, and each list is subclassed so that its scrolling, column widths and
 * selection are copied to the other list. Three flags stop each copied change from echoing back.
 */
#include "Win32CompareTool.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <commctrl.h>

#include "ColumnWidths.h"
#include "StyleColumns.h"
#include "Win32DialogWindow.h"
#include "Win32ListControl.h"
#include "Win32Text.h"

namespace {

constexpr std::u16string_view kVisibleOnly = u"Visible only";
constexpr std::u16string_view kSideBySide = u"&Side by side";
constexpr std::u16string_view kPrevious = u"&Previous change";
constexpr std::u16string_view kNext = u"&Next change";
constexpr std::u16string_view kCopy = u"Copy";
constexpr std::u16string_view kClose = u"Close";
// The text control's label, which is also its name for screen readers.
constexpr std::u16string_view kDifferences = u"&Differences:";
// The side-by-side lists' labels, before the file's name: their names for screen readers too.
constexpr std::u16string_view kFirstTable = u"&First table: ";
constexpr std::u16string_view kSecondTable = u"S&econd table: ";

// Unpacks 0xRRGGBB into a COLORREF, which keeps red in its low byte; 0x336699 becomes RGB(0x33,
// 0x66, 0x99).
COLORREF ColorRef(std::uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A label before a file's name, each '&' of the name shown as itself.
std::u16string LabelText(std::u16string_view label, std::u16string_view name) {
    // The label's own '&' stays a mnemonic; only the name's are escaped.
    std::u16string text(label);
    // A static control reads a single '&' as a mnemonic prefix, so each one of the name is
    // doubled: "A&B" is added as "A&&B" and shows as "A&B".
    for (char16_t unit : name) {
        if (unit == u'&')
            text += u'&';
        text += unit;
    }
    return text;
}

// The high bit of GetKeyState is set while the key was down when the current message was posted.
bool KeyHeld(int key) {
    return (::GetKeyState(key) & 0x8000) != 0;
}

// An empty dialog template: a resizable, captioned box in the dialog font, centred on its owner;
// the window makes its controls itself.
std::vector<WORD> EmptyDialogTemplate() {
    // Zero-filled, so x, y and the item count cdit are 0: the template holds no controls. The
    // words pushed after it must follow in the order DLGTEMPLATE requires: menu, class, caption,
    // then the point size and face name, present only because DS_SETFONT is set.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words.data());
    dialog->style =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    // Width and height are in dialog units, measured in the font named below.
    dialog->cx = 420;
    dialog->cy = 240;
    words.push_back(0); // no menu
    words.push_back(0); // the dialog class
    // An empty caption; Create sets the comparison's title.
    words.push_back(0); // the caption comes later
    words.push_back(8); // points
    for (wchar_t ch : std::wstring_view(L"MS Shell Dlg"))
        words.push_back(static_cast<WORD>(ch));
    words.push_back(0);
    return words;
}

// Owns no data: it shows a comparison held by reference and lives only for the duration of Run.
class CCompareWindow {
public:
    CCompareWindow(ui::IUiLayer& ui, ui::IDialogWindow& owner, const ui::CComparison& comparison)
        : m_ui(ui), m_owner(owner), m_comparison(comparison) {}

    void Run() {
        // The template must outlive DialogBoxIndirectParamW. That call is modal and returns only
        // after EndDialog, so a local vector is enough.
        const std::vector<WORD> dialog = EmptyDialogTemplate();
        // The owner is taken as a CWin32DialogWindow for its HWND; `this` travels to WM_INITDIALOG
        // as lParam.
        const HWND owner = static_cast<CWin32DialogWindow&>(m_owner).GetSafeHwnd();
        ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                  reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), owner,
                                  &CCompareWindow::DialogProc, reinterpret_cast<LPARAM>(this));
    }

private:
    // DWLP_USER is stored at WM_INITDIALOG. Messages that arrive before it, such as WM_SETFONT,
    // find no window object and return FALSE, leaving them to the default handling.
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG)
            ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        auto* self = reinterpret_cast<CCompareWindow*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
        // TRUE tells the dialog manager that the message was handled.
        return self != nullptr && self->Handle(hWnd, message, wParam, lParam);
    }

    bool Handle(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_INITDIALOG:
            m_hWnd = hWnd;
            Create();
            // FALSE keeps the dialog manager from moving the focus, since Create has already put
            // it on the text.
            return false; // the focus is set
        case WM_SIZE:
            // Layout returns early for WM_SIZE sent while the controls are still being made.
            Layout();
            return true;
        case WM_GETMINMAXINFO:
            return false;
        // A dialog procedure returns a notification's result through DWLP_MSGRESULT rather than
        // its own return value; for example, the -1 that LVN_ODFINDITEMW needs.
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (!OnListNotify(*reinterpret_cast<NMHDR*>(lParam), result))
                return false;
            ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
            return true;
        }
        case WM_COMMAND:
            // Only button clicks are handled; notifications such as the edit control's EN_SETFOCUS
            // go to the default handling.
            if (HIWORD(wParam) != BN_CLICKED)
                return false;
            switch (LOWORD(wParam)) {
            // An autocheck box changes its state before BN_CLICKED arrives, so ShowText and
            // ShowPage read the new state.
            case CWin32CompareTool::kVisibleOnlyId:
                ShowText();
                return true;
            case CWin32CompareTool::kSideBySideId:
                ShowPage();
                return true;
            case CWin32CompareTool::kPreviousId:
            case CWin32CompareTool::kNextId:
                StepToChange(LOWORD(wParam) == CWin32CompareTool::kNextId);
                return true;
            case CWin32CompareTool::kCopyId:
                m_ui.SetClipboardText(m_owner, CurrentText());
                return true;
            // Enter and Esc arrive as IDOK and IDCANCEL, and the Close button's id is IDCANCEL, so
            // all three end the dialog the same way.
            case IDOK:
            case IDCANCEL:
                ::EndDialog(m_hWnd, IDCANCEL);
                return true;
            default:
                return false;
            }
        default:
            return false;
        }
    }

    HWND Control(const wchar_t* className, std::u16string_view text, DWORD style, int id,
                 DWORD exStyle = 0) {
        // Made at zero size; Layout places it. The id travels in the HMENU slot, and the side
        // labels pass -1.
        const HWND control = ::CreateWindowExW(exStyle, className, win32::WideString(text).c_str(),
                                               WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, m_hWnd,
                                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                               ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(control, WM_SETFONT, ::SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
        return control;
    }

    void Create() {
        ::SetWindowTextW(m_hWnd, win32::WideString(m_comparison.m_strTitle).c_str());
        // In tab order; a label goes just before the control it names.
        m_hLabel = Control(L"STATIC", kDifferences, SS_LEFT, CWin32CompareTool::kLabelId);
        // Creation order is the tab order, so each label is made just before the control it names.
        m_hText = Control(L"EDIT", u"",
                          WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                              ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                          CWin32CompareTool::kTextId, WS_EX_CLIENTEDGE);
        ::SendMessageW(m_hText, EM_SETLIMITTEXT, 0, 0);
        ::SendMessageW(m_hText, WM_SETFONT,
                       reinterpret_cast<WPARAM>(::GetStockObject(ANSI_FIXED_FONT)), FALSE);
        // The fixed-pitch stock font gives every character the same width; EM_SETLIMITTEXT with 0
        // lifts the edit control's default text limit.
        m_hSideLabels[0] =
            Control(L"STATIC", LabelText(kFirstTable, m_comparison.m_strFirstName), SS_LEFT, -1);
        m_hLists[0] = SideList(CWin32CompareTool::kFirstListId);
        m_hSideLabels[1] =
            Control(L"STATIC", LabelText(kSecondTable, m_comparison.m_strSecondName), SS_LEFT, -1);
        m_hLists[1] = SideList(CWin32CompareTool::kSecondListId);
        // Runs once both lists exist, since it sets the width of both.
        FitColumns();
        m_hPrevious = Control(L"BUTTON", kPrevious, WS_TABSTOP | BS_PUSHBUTTON,
                              CWin32CompareTool::kPreviousId);
        m_hNext = Control(L"BUTTON", kNext, WS_TABSTOP | BS_PUSHBUTTON, CWin32CompareTool::kNextId);
        m_hRowText = Control(L"STATIC", u"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS,
                             CWin32CompareTool::kRowTextId);
        m_hVisibleOnly = Control(L"BUTTON", kVisibleOnly, WS_TABSTOP | BS_AUTOCHECKBOX,
                                 CWin32CompareTool::kVisibleOnlyId);
        m_hSideBySide = Control(L"BUTTON", kSideBySide, WS_TABSTOP | BS_AUTOCHECKBOX,
                                CWin32CompareTool::kSideBySideId);
        m_hCopy = Control(L"BUTTON", kCopy, WS_TABSTOP | BS_PUSHBUTTON, CWin32CompareTool::kCopyId);
        // The default button carries IDCANCEL, so Enter closes the window like Esc.
        m_hClose = Control(L"BUTTON", kClose, WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL);
        // Fills the text, shows the summary page (the switch starts unchecked), then places
        // everything; the focus goes to the text last.
        ShowText();
        ShowPage();
        Layout();
        ::SetFocus(m_hText);
    }

    // One side's list: a virtual report list with the list's columns, one row per row of the
    // comparison, asking this window for its texts and colours as it draws.
    HWND SideList(int id) {
        // With LVS_OWNERDATA the list stores no rows; it asks for each cell through
        // LVN_GETDISPINFOW and for colours through NM_CUSTOMDRAW.
        const HWND list =
            Control(WC_LISTVIEWW, u"",
                    WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, id,
                    WS_EX_CLIENTEDGE);
        ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                       LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP);
        CWin32ListControl columns(list);
        for (std::size_t column = 0; column < StyleColumns.size(); ++column)
            columns.InsertColumn(static_cast<int>(column), StyleColumns[column].m_strTitle,
                                 StyleColumns[column].m_bCentered, 0);
        // List indices are int, so the count is clamped to INT_MAX; rows past it cannot be shown.
        const std::size_t rows = std::min<std::size_t>(m_comparison.m_rows.size(), INT_MAX);
        ::SendMessageW(list, LVM_SETITEMCOUNT, rows, 0);
        ::SetWindowSubclass(list, &CCompareWindow::ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
        return list;
    }

    // Both lists' columns alike, as wide as either table's texts need: a cell stands over the
    // cell of the other side.
    void FitColumns() {
        // Both tables are measured with the first list, so that both use its font. Widths are
        // taken column by column as the larger of the two: first [40, 90] and second [60, 70] give
        // [60, 90].
        const CWin32ListControl first(m_hLists[0]);
        std::vector<int> widest = ui::WidestCellWidths(first, &m_comparison.m_first);
        const std::vector<int> second = ui::WidestCellWidths(first, &m_comparison.m_second);
        for (std::size_t column = 0; column < widest.size() && column < second.size(); ++column)
            widest[column] = std::max(widest[column], second[column]);
        const std::vector<int> widths = ui::FittedColumnWidths(first, widest, -1);
        // The same widths go to both lists, so each cell lines up with the matching cell on the
        // other side.
        for (const HWND list : m_hLists)
            for (std::size_t column = 0; column < widths.size(); ++column)
                ::SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(widths[column], 0));
    }

    // Maps a horizontal distance in dialog units to pixels through the right edge of a rectangle.
    int Units(int x) const {
        RECT rect{0, 0, x, 0};
        ::MapDialogRect(m_hWnd, &rect);
        return rect.right;
    }

    // Places both pages on every call, including the hidden one, so a switch of page needs no new
    // layout.
    void Layout() {
        if (m_hClose == nullptr)
            return;
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        const int margin = Units(7), gap = Units(4), button = Units(50), height = Units(14);
        const int label = Units(10), check = Units(70), step = Units(70);
        // The bottom row (switches, Copy, Close) sits one margin above the client's bottom edge;
        // the summary text fills the space from under its label down to a gap above that row.
        const int width = client.right - 2 * margin;
        const int bottom = client.bottom - margin - height;
        ::MoveWindow(m_hLabel, margin, margin, width, label, TRUE);
        ::MoveWindow(m_hText, margin, margin + label, width,
                     std::max(0, bottom - gap - margin - label), TRUE);
        // Side by side: the lists over their step buttons.
        const int steps = bottom - gap - height;
        // Each list takes half of the width less one gap: a width of 580 with a gap of 6 gives 287
        // each, and the second list starts 293 further right. The max keeps a very small window
        // from getting negative sizes.
        const int half = std::max(0, (width - gap) / 2);
        for (int side = 0; side < 2; ++side) {
            const int left = margin + side * (half + gap);
            ::MoveWindow(m_hSideLabels[side], left, margin, half, label, TRUE);
            ::MoveWindow(m_hLists[side], left, margin + label, half,
                         std::max(0, steps - gap - margin - label), TRUE);
        }
        ::MoveWindow(m_hPrevious, margin, steps, step, height, TRUE);
        ::MoveWindow(m_hNext, margin + step + gap, steps, step, height, TRUE);
        // The row text starts right of the two step buttons and runs to the right margin.
        const int rowText = margin + 2 * (step + gap);
        ::MoveWindow(m_hRowText, rowText, steps + Units(3),
                     std::max(0, static_cast<int>(client.right) - margin - rowText), label, TRUE);
        ::MoveWindow(m_hVisibleOnly, margin, bottom, check, height, TRUE);
        ::MoveWindow(m_hSideBySide, margin + check + gap, bottom, check, height, TRUE);
        ::MoveWindow(m_hClose, client.right - margin - button, bottom, button, height, TRUE);
        ::MoveWindow(m_hCopy, client.right - margin - 2 * button - gap, bottom, button, height,
                     TRUE);
    }

    // The summary or the lists side by side, as the switch says. The hidden controls are
    // disabled too, so that neither Tab nor their mnemonics reach them; the summary's switch
    // has no say over the lists.
    void ShowPage() {
        // Reads the switch each time, so it can be called after any click.
        const bool side = ::SendMessageW(m_hSideBySide, BM_GETCHECK, 0, 0) == BST_CHECKED;
        for (const HWND control : {m_hLabel, m_hText}) {
            ::ShowWindow(control, side ? SW_HIDE : SW_SHOW);
            ::EnableWindow(control, !side);
        }
        // Disabling as well as hiding keeps Tab and mnemonics from reaching controls on the other
        // page.
        for (const HWND control : {m_hSideLabels[0], m_hLists[0], m_hSideLabels[1], m_hLists[1],
                                   m_hPrevious, m_hNext, m_hRowText}) {
            ::ShowWindow(control, side ? SW_SHOW : SW_HIDE);
            ::EnableWindow(control, side);
        }
        ::EnableWindow(m_hVisibleOnly, !side);
    }

    // Answers the lists: their cells' texts and colours; a row selected in one is selected in
    // the other. False for anything else.
    bool OnListNotify(NMHDR& header, LRESULT& result) {
        // Maps the sender to 0 or 1; any other sender, including the side labels, is not handled
        // here.
        const int side = header.hwndFrom == m_hLists[0]   ? 0
                         : header.hwndFrom == m_hLists[1] ? 1
                                                          : -1;
        if (side < 0)
            return false;
        switch (header.code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
            // A cell's text is copied only when text is asked for and both the row and the column
            // are valid; otherwise the buffer is left as the list gave it.
            if ((item.mask & LVIF_TEXT) && Row(item.iItem) && item.iSubItem >= 0)
                win32::CopyText(ui::SideCellText(m_comparison, *Row(item.iItem), side == 1,
                                                 static_cast<std::size_t>(item.iSubItem)),
                                item.pszText, item.cchTextMax);
            result = 0;
            return true;
        }
        case LVN_ODFINDITEMW:
            // Typing steps between changes (N, P) here; it finds no row by its name.
            result = -1;
            return true;
        case NM_CUSTOMDRAW:
            result = CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header), side == 1);
            return true;
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            // Acts only when a row becomes selected, not on deselection or focus changes, and
            // shows that row's text.
            if (change.iItem >= 0 && (change.uChanged & LVIF_STATE) &&
                (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
                ::SetWindowTextW(
                    m_hRowText,
                    win32::WideString(
                        ui::SideRowText(m_comparison, static_cast<std::size_t>(change.iItem)))
                        .c_str());
                // Selecting in the other list sends its own LVN_ITEMCHANGED. With m_bFollowing
                // set, that notification still updates the row text but does not select back in
                // this list.
                if (!m_bFollowing) {
                    m_bFollowing = true;
                    Select(m_hLists[1 - side], change.iItem);
                    m_bFollowing = false;
                }
            }
            result = 0;
            return true;
        }
        default:
            return false;
        }
    }

    // Null for any index outside the comparison's rows, including the negative ones a list can
    // pass.
    const compare::CRowPair* Row(int item) const {
        if (item < 0 || static_cast<std::size_t>(item) >= m_comparison.m_rows.size())
            return nullptr;
        return &m_comparison.m_rows[static_cast<std::size_t>(item)];
    }

    // Each cell in the colours of its mark (changed, added, removed, not in this table). The
    // selection does not hide a mark: the list draws no selection of its own, and only the
    // unmarked cells of the selected row take the selection's colours.
    LRESULT CustomDraw(NMLVCUSTOMDRAW& draw, bool second) const {
        // Asks for item-level and then subitem-level notifications, so each cell can get its own
        // colours.
        switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            // Clearing CDIS_SELECTED stops the list from painting its highlight over a mark. The
            // selection is read again with LVM_GETITEMSTATE below.
            draw.nmcd.uItemState &= ~CDIS_SELECTED;
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            draw.nmcd.uItemState &= ~CDIS_SELECTED;
            const compare::CRowPair* row = Row(static_cast<int>(draw.nmcd.dwItemSpec));
            if (row == nullptr || draw.iSubItem < 0)
                return CDRF_DODEFAULT;
            const ui::SideCellLook look =
                ui::SideCellLookOf(*row, second, static_cast<std::size_t>(draw.iSubItem));
            const HWND list = draw.nmcd.hdr.hwndFrom;
            const bool selected =
                ::SendMessageW(list, LVM_GETITEMSTATE, draw.nmcd.dwItemSpec, LVIS_SELECTED) != 0;
            const bool focused = ::GetFocus() == list;
            // An unmarked cell of a selected row takes the highlight when its list has the focus,
            // and the button-face colours when it does not.
            const int background = !selected ? COLOR_WINDOW
                                   : focused ? COLOR_HIGHLIGHT
                                             : COLOR_BTNFACE;
            const int text = !selected ? COLOR_WINDOWTEXT
                             : focused ? COLOR_HIGHLIGHTTEXT
                                       : COLOR_BTNTEXT;
            // Every cell sets both colours: a colour set for one cell would stay for the next.
            draw.clrTextBk =
                look.m_nBackground ? ColorRef(*look.m_nBackground) : ::GetSysColor(background);
            draw.clrText = look.m_nText ? ColorRef(*look.m_nText) : ::GetSysColor(text);
            // CDRF_NEWFONT makes the list use the colours set on this cell.
            return CDRF_NEWFONT;
        }
        default:
            return CDRF_DODEFAULT;
        }
    }

    // Clears the selected and focused states from all items (index -1, state 0), then sets both on
    // `item`, so exactly one row stays selected.
    static void Select(HWND list, int item) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                       reinterpret_cast<LPARAM>(&state));
    }

    // Selects the next (or previous) differing row in both lists and scrolls it into view; says
    // so when there is none.
    void StepToChange(bool forward) {
        // The position comes from the first list's selection; with nothing selected, NoPosition is
        // passed to NextChangedRow.
        const int selected = static_cast<int>(
            ::SendMessageW(m_hLists[0], LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        const std::size_t row = compare::NextChangedRow(
            m_comparison.m_rows,
            selected < 0 ? compare::NoPosition : static_cast<std::size_t>(selected), forward);
        // A row past INT_MAX cannot be addressed in an int-indexed list, so it is reported like
        // having no further change.
        if (row == compare::NoPosition || row > INT_MAX) {
            ::SetWindowTextW(
                m_hRowText,
                win32::WideString(forward ? ui::kNoFurtherChange : ui::kNoEarlierChange).c_str());
            return;
        }
        // Both lists are selected directly here, so m_bFollowing keeps their notifications from
        // selecting each other again.
        m_bFollowing = true;
        for (const HWND list : m_hLists)
            Select(list, static_cast<int>(row));
        m_bFollowing = false;
        ::SendMessageW(m_hLists[0], LVM_ENSUREVISIBLE, row, FALSE);
    }

    // The lists' own handling, with N and P for the steps, and whatever scrolls one scrolling
    // the other to the same place.
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR data) {
        auto* self = reinterpret_cast<CCompareWindow*>(data);
        // N and P step only without Ctrl or Alt, so other shortcuts pass on to the list.
        const bool stepKey = !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU);
        switch (message) {
        case WM_KEYDOWN:
            if (stepKey && (wParam == 'N' || wParam == 'P')) {
                self->StepToChange(wParam == 'N');
                return 0;
            }
            break;
        // The WM_KEYDOWN for these letters has already stepped; their characters are swallowed so
        // the list does no type-ahead on them.
        case WM_CHAR:
            if (stepKey && (wParam == 'n' || wParam == 'N' || wParam == 'p' || wParam == 'P'))
                return 0;
            break;
        // WM_NCDESTROY is the last message a window gets, so the subclass is removed here.
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(list, &CCompareWindow::ListProc, 0);
            return ::DefSubclassProc(list, message, wParam, lParam);
        default:
            break;
        }
        // The default handling runs first, so the list has already moved when the other list
        // copies its position.
        const LRESULT result = ::DefSubclassProc(list, message, wParam, lParam);
        switch (message) {
        // Each of these messages can move the view; FollowScroll does nothing when the two lists
        // already match.
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_SIZE:
        case LVM_SCROLL:
        case LVM_ENSUREVISIBLE:
            self->FollowScroll(list);
            break;
        // The header control is the list's child, so its notifications reach the list as
        // WM_NOTIFY.
        case WM_NOTIFY: {
            // A column's divider dragged (its header tells the list): the other list's column
            // follows, so that the cells stay over each other.
            const auto& header = *reinterpret_cast<const NMHEADERW*>(lParam);
            if ((header.hdr.code == HDN_ITEMCHANGEDW || header.hdr.code == HDN_ITEMCHANGEDA) &&
                header.pitem != nullptr && (header.pitem->mask & HDI_WIDTH))
                self->FollowColumnWidths(list);
            break;
        }
        default:
            break;
        }
        return result;
    }

    // The list beside `list`; nothing when `list` is neither (or the other is not made yet).
    HWND OtherList(HWND list) const {
        if (list == m_hLists[0])
            return m_hLists[1];
        return list == m_hLists[1] ? m_hLists[0] : nullptr;
    }

    // Gives the other list the column widths of `list`, then its place sideways.
    void FollowColumnWidths(HWND list) {
        // m_bSizing keeps the other list's width notifications from copying the widths back.
        const HWND other = OtherList(list);
        if (m_bSizing || other == nullptr)
            return;
        m_bSizing = true;
        // Only columns whose width differs are set, which limits the notifications sent.
        for (WPARAM column = 0; column < StyleColumns.size(); ++column) {
            const LRESULT width = ::SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0);
            if (width != ::SendMessageW(other, LVM_GETCOLUMNWIDTH, column, 0))
                ::SendMessageW(other, LVM_SETCOLUMNWIDTH, column, width);
        }
        m_bSizing = false;
        // A change of width can shift the sideways position, so the scroll is matched too.
        FollowScroll(list);
    }

    // Scrolls the other list to where `list` is, down and sideways.
    void FollowScroll(HWND list) {
        const HWND other = OtherList(list);
        // m_bScrolling stops the LVM_SCROLL sent below, which passes through the other list's
        // subclass, from scrolling this list back.
        if (m_bScrolling || other == nullptr)
            return;
        const auto top = [](HWND view) {
            return static_cast<int>(::SendMessageW(view, LVM_GETTOPINDEX, 0, 0));
        };
        RECT item{LVIR_BOUNDS, 0, 0, 0};
        // In report view LVM_SCROLL takes the vertical amount in pixels, so the row height comes
        // from item 0. An empty list gives 0, and so no vertical scroll.
        const int rowHeight =
            ::SendMessageW(other, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item))
                ? item.bottom - item.top
                : 0;
        // For example, a top row of 30 against 25 with 17-pixel rows gives down = 85 pixels.
        const int down = (top(list) - top(other)) * rowHeight;
        const int sideways = ::GetScrollPos(list, SB_HORZ) - ::GetScrollPos(other, SB_HORZ);
        if (down == 0 && sideways == 0)
            return;
        m_bScrolling = true;
        ::SendMessageW(other, LVM_SCROLL, static_cast<WPARAM>(sideways), down);
        m_bScrolling = false;
    }

    bool VisibleOnly() const {
        return ::SendMessageW(m_hVisibleOnly, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    // The summary text and Copy both read through this, so they agree with the switch.
    const std::u16string& CurrentText() const {
        return VisibleOnly() ? m_comparison.m_strVisible : m_comparison.m_strAll;
    }

    // The edit control breaks lines only at CR LF pairs, so the text goes through win32::CrLf
    // before it is shown.
    void ShowText() { ::SetWindowTextW(m_hText, win32::CrLf(CurrentText()).c_str()); }

    ui::IUiLayer& m_ui;
    ui::IDialogWindow& m_owner;
    // Owned by Open's unique_ptr, which outlives the modal loop.
    const ui::CComparison& m_comparison;
    // Null until WM_INITDIALOG.
    HWND m_hWnd = nullptr;
    HWND m_hLabel = nullptr, m_hText = nullptr, m_hVisibleOnly = nullptr, m_hCopy = nullptr,
         m_hClose = nullptr;
    HWND m_hSideLabels[2] = {}, m_hLists[2] = {};
    HWND m_hSideBySide = nullptr, m_hPrevious = nullptr, m_hNext = nullptr, m_hRowText = nullptr;
    bool m_bFollowing = false; // selecting the row the other list selected
    bool m_bScrolling = false; // scrolling to where the other list is
    bool m_bSizing = false;    // giving the other list the same column widths
};

} // namespace

void CWin32CompareTool::Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) {
    // When nothing comes back, the window is not opened.
    const std::unique_ptr<ui::CComparison> comparison = ui::AskAndCompare(m_ui, owner, shown);
    if (!comparison)
        return;
    // Run blocks until the dialog closes, so the comparison stays alive for the window's whole
    // life.
    CCompareWindow(m_ui, owner, *comparison).Run();
}
