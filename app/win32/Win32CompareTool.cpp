#include "Win32CompareTool.h"

#include <string>
#include <vector>

#include "Win32DialogWindow.h"
#include "Win32Text.h"

namespace {

constexpr std::u16string_view kVisibleOnly = u"Visible only";
constexpr std::u16string_view kCopy = u"Copy";
constexpr std::u16string_view kClose = u"Close";
// The text control's label, which is also its name for screen readers.
constexpr std::u16string_view kDifferences = u"&Differences:";

// An empty dialog template: a resizable, captioned box in the dialog font, centred on its owner;
// the window makes its controls itself.
std::vector<WORD> EmptyDialogTemplate() {
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words.data());
    dialog->style =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    dialog->cx = 420;
    dialog->cy = 240;
    words.push_back(0); // no menu
    words.push_back(0); // the dialog class
    words.push_back(0); // the caption comes later
    words.push_back(8); // points
    for (wchar_t ch : std::wstring_view(L"MS Shell Dlg"))
        words.push_back(static_cast<WORD>(ch));
    words.push_back(0);
    return words;
}

class CCompareWindow {
public:
    CCompareWindow(ui::IUiLayer& ui, ui::IDialogWindow& owner, const ui::CComparison& comparison)
        : m_ui(ui), m_owner(owner), m_comparison(comparison) {}

    void Run() {
        const std::vector<WORD> dialog = EmptyDialogTemplate();
        const HWND owner = static_cast<CWin32DialogWindow&>(m_owner).GetSafeHwnd();
        ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                  reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), owner,
                                  &CCompareWindow::DialogProc, reinterpret_cast<LPARAM>(this));
    }

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG)
            ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        auto* self = reinterpret_cast<CCompareWindow*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
        return self != nullptr && self->Handle(hWnd, message, wParam);
    }

    bool Handle(HWND hWnd, UINT message, WPARAM wParam) {
        switch (message) {
        case WM_INITDIALOG:
            m_hWnd = hWnd;
            Create();
            return false; // the focus is set
        case WM_SIZE:
            Layout();
            return true;
        case WM_GETMINMAXINFO:
            return false;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case CWin32CompareTool::kVisibleOnlyId:
                if (HIWORD(wParam) == BN_CLICKED)
                    ShowText();
                return true;
            case CWin32CompareTool::kCopyId:
                m_ui.SetClipboardText(m_owner, CurrentText());
                return true;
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
        const HWND control = ::CreateWindowExW(exStyle, className, win32::WideString(text).c_str(),
                                               WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, m_hWnd,
                                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                               ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(control, WM_SETFONT, ::SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
        return control;
    }

    void Create() {
        ::SetWindowTextW(m_hWnd, win32::WideString(m_comparison.m_strTitle).c_str());
        // In tab order; the label goes just before the control it names.
        m_hLabel = Control(L"STATIC", kDifferences, SS_LEFT, CWin32CompareTool::kLabelId);
        m_hText = Control(L"EDIT", u"",
                          WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                              ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                          CWin32CompareTool::kTextId, WS_EX_CLIENTEDGE);
        ::SendMessageW(m_hText, EM_SETLIMITTEXT, 0, 0);
        ::SendMessageW(m_hText, WM_SETFONT,
                       reinterpret_cast<WPARAM>(::GetStockObject(ANSI_FIXED_FONT)), FALSE);
        m_hVisibleOnly = Control(L"BUTTON", kVisibleOnly, WS_TABSTOP | BS_AUTOCHECKBOX,
                                 CWin32CompareTool::kVisibleOnlyId);
        m_hCopy = Control(L"BUTTON", kCopy, WS_TABSTOP | BS_PUSHBUTTON, CWin32CompareTool::kCopyId);
        m_hClose = Control(L"BUTTON", kClose, WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL);
        ShowText();
        Layout();
        ::SetFocus(m_hText);
    }

    int Units(int x) const {
        RECT rect{0, 0, x, 0};
        ::MapDialogRect(m_hWnd, &rect);
        return rect.right;
    }

    void Layout() {
        if (m_hClose == nullptr)
            return;
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        const int margin = Units(7), gap = Units(4), button = Units(50), height = Units(14);
        const int label = Units(10);
        const int width = client.right - 2 * margin;
        const int bottom = client.bottom - margin - height;
        ::MoveWindow(m_hLabel, margin, margin, width, label, TRUE);
        ::MoveWindow(m_hText, margin, margin + label, width,
                     std::max(0, bottom - gap - margin - label), TRUE);
        ::MoveWindow(m_hVisibleOnly, margin, bottom, Units(80), height, TRUE);
        ::MoveWindow(m_hClose, client.right - margin - button, bottom, button, height, TRUE);
        ::MoveWindow(m_hCopy, client.right - margin - 2 * button - gap, bottom, button, height,
                     TRUE);
    }

    bool VisibleOnly() const {
        return ::SendMessageW(m_hVisibleOnly, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    const std::u16string& CurrentText() const {
        return VisibleOnly() ? m_comparison.m_strVisible : m_comparison.m_strAll;
    }

    void ShowText() { ::SetWindowTextW(m_hText, win32::CrLf(CurrentText()).c_str()); }

    ui::IUiLayer& m_ui;
    ui::IDialogWindow& m_owner;
    const ui::CComparison& m_comparison;
    HWND m_hWnd = nullptr;
    HWND m_hLabel = nullptr, m_hText = nullptr, m_hVisibleOnly = nullptr, m_hCopy = nullptr,
         m_hClose = nullptr;
};

} // namespace

void CWin32CompareTool::Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) {
    const std::unique_ptr<ui::CComparison> comparison = ui::AskAndCompare(m_ui, owner, shown);
    if (!comparison)
        return;
    CCompareWindow(m_ui, owner, *comparison).Run();
}
