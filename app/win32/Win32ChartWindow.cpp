/*
 * Shows a modal chart window for one plot style table. Open registers the pages window class once,
 * builds a CChartDialog and an in-memory dialog template, and runs DialogBoxIndirectParamW with
 * the dialog object as its parameter. DialogProc stores that object in DWLP_USER at WM_INITDIALOG,
 * and Create makes the controls, passing the same object to the pages window, which keeps it in
 * GWLP_USERDATA. A change of paper, layout or grouping rebuilds the chart::CChartLayout in
 * Relayout, which calls Rezoom to set the scale and scroll ranges; PaintPages draws only the pages
 * in the area being painted. Print and Save take the current layout to a printer or a file.
 */
#include "Win32ChartWindow.h"

#include <algorithm>
#include <cmath>
#include <commdlg.h>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <vector>

#include "ChartCanvas.h"
#include "ChartSave.h"
#include "Utf8.h"
#include "Win32ChartCanvas.h"
#include "Win32DialogWindow.h"
#include "Win32ListPrint.h"
#include "Win32Text.h"
#include "Win32Ui.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Room around and between the pages on screen, in pixels.
constexpr int kGap = 12;
// The farthest a scroll bar reaches; a long chart at a large zoom is shown smaller than asked.
constexpr double kTallest = 1'000'000'000;
// The pages window's class, registered once in CWin32ChartTool::Open before any dialog is created.
constexpr wchar_t kPagesClass[] = L"DovadudeChartPages";

// Links one line of the paper list to the chart's paper and the printer's paper code; kPapers'
// order is the list's order.
struct PaperChoice {
    const wchar_t* m_strText;
    chart::Paper m_paper;
    short m_nDevicePaper;
};
constexpr PaperChoice kPapers[] = {
    {L"A4", chart::Paper::A4, DMPAPER_A4},
    {L"Letter", chart::Paper::Letter, DMPAPER_LETTER},
    {L"A3", chart::Paper::A3, DMPAPER_A3},
};

constexpr std::u16string_view kNoChartPrinterText =
    u"No printer is available. Install a printer to print the chart.";

// The dialog's template: a caption and a font; the controls are made when it opens.
std::vector<WORD> MakeTemplate(const std::wstring& caption) {
    // The header is followed by the menu, the class, the caption ending in a zero word, then the
    // point size and the face name that DS_SETFONT requires. cdit is 0 because Create makes the
    // controls itself. cx and cy are in dialog units.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    header->style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU |
                    WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
    header->cdit = 0;
    header->cx = 440;
    header->cy = 360;
    words.push_back(0); // no menu
    words.push_back(0); // the dialog class
    for (const wchar_t c : caption)
        words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    words.push_back(8); // points
    for (const wchar_t c : std::wstring(L"MS Shell Dlg"))
        words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    return words;
}

// The state of one open chart window.
class CChartDialog {
public:
    // The file name is the part after the last slash or backslash: "C:\pens\a.ctb" gives "a.ctb".
    // With three styles, rows {0, 1, 2} become empty, so the layout gets no row list, and an empty
    // selection becomes {3}, an index past the end. The table is held by reference, so `shown`
    // must outlive the dialog; Open keeps it alive as the dialog is modal.
    CChartDialog(CWin32Ui& ui, CWin32ChartTool& tool, const ui::ShownTable& shown)
        : m_ui(ui), m_tool(tool), m_table(shown.m_table), m_strPath(shown.m_strPath) {
        const std::size_t slash = m_strPath.find_last_of(u"/\\");
        m_strFileName = slash == std::u16string::npos ? m_strPath : m_strPath.substr(slash + 1);
        m_rows.assign(shown.m_rows.begin(), shown.m_rows.end());
        // Every style in the table's order is the chart the CLI draws without a choice.
        std::vector<std::size_t> all(m_table.m_arrStyles.GetSize());
        std::iota(all.begin(), all.end(), std::size_t{0});
        if (m_rows == all)
            m_rows.clear();
        else if (m_rows.empty())
            m_rows.push_back(m_table.m_arrStyles.GetSize()); // past the end: no style at all
    }

    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PagesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    const std::u16string& FileName() const { return m_strFileName; }

private:
    void Create(HWND hwnd);
    void Place();
    void Relayout();
    void Rezoom();
    void PaintPages(HDC dc, const RECT& area);
    void ScrollTo(int x, int y);
    void OnScroll(int bar, int request);
    chart::Paper Paper() const;
    void Save();
    void Print();

    CWin32Ui& m_ui;
    CWin32ChartTool& m_tool;
    const CPlotStyleTable& m_table;
    std::u16string m_strPath;
    std::u16string m_strFileName;
    std::vector<std::size_t> m_rows; // empty: every style in the table's order
    // Null when the layout could not be allocated; Rezoom, PaintPages, Save and Print then do
    // nothing.
    std::unique_ptr<chart::CChartLayout> m_pLayout;
    HWND m_hWnd = nullptr;
    HWND m_hPages = nullptr;
    double m_dScale = 1; // pixels to the millimetre on screen
    int m_nX = 0;        // scrolled by, in pixels
    int m_nY = 0;
};

// CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; that and any index beyond
// kPapers fall back to the first line, A4.
chart::Paper CChartDialog::Paper() const {
    const LRESULT index =
        ::SendDlgItemMessageW(m_hWnd, CWin32ChartTool::kPaper, CB_GETCURSEL, 0, 0);
    return kPapers[index >= 0 && index < 3 ? index : 0].m_paper;
}

// The children are created in the array's order, which also sets the order of sibling windows;
// Place finds the unnamed labels by that order. Each gets `this` as its creation parameter, which
// PagesProc stores for the pages window.
void CChartDialog::Create(HWND hwnd) {
    m_hWnd = hwnd;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
    // Made in the order the Tab key visits them; a label names the control after it.
    struct Control {
        const wchar_t* m_strClass;
        const wchar_t* m_strText;
        DWORD m_nStyle;
        DWORD m_nExStyle;
        int m_nId;
    };
    const Control controls[] = {
        {L"STATIC", L"P&aper:", SS_LEFT, 0, -1},
        {L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 0, CWin32ChartTool::kPaper},
        {L"STATIC", L"&Zoom:", SS_LEFT, 0, -1},
        {L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 0, CWin32ChartTool::kZoom},
        {L"STATIC", L"&Layout:", SS_LEFT, 0, -1},
        {L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 0, CWin32ChartTool::kLayout},
        {L"BUTTON", L"&Group alike styles", BS_AUTOCHECKBOX | WS_TABSTOP, 0,
         CWin32ChartTool::kGroup},
        {L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0, CWin32ChartTool::kSummary},
        {L"STATIC", L"Chart pages", SS_LEFT | SS_NOPREFIX, 0, -1},
        {kPagesClass, L"Chart pages", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE,
         CWin32ChartTool::kPages},
        {L"BUTTON", L"&Print\u2026", BS_PUSHBUTTON | WS_TABSTOP, 0, CWin32ChartTool::kPrint},
        {L"BUTTON", L"&Save\u2026", BS_PUSHBUTTON | WS_TABSTOP, 0, CWin32ChartTool::kSave},
        {L"BUTTON", L"Close", BS_PUSHBUTTON | WS_TABSTOP, 0, IDCANCEL},
    };
    for (const Control& control : controls) {
        const HWND child = ::CreateWindowExW(
            control.m_nExStyle, control.m_strClass, control.m_strText,
            WS_CHILD | WS_VISIBLE | control.m_nStyle, 0, 0, 10, 10, hwnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.m_nId)), instance, this);
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Kept so that scrolling, painting and focus use the pages window without looking it up
        // again.
        if (control.m_nId == CWin32ChartTool::kPages)
            m_hPages = child;
        // The pages' label is there for screen readers only.
        if (control.m_nId == -1 && std::wstring_view(control.m_strText) == L"Chart pages")
            ::ShowWindow(child, SW_HIDE);
    }
    // Each list gets a selection at once, so Paper, Relayout and Rezoom always read a defined
    // choice.
    for (const PaperChoice& choice : kPapers)
        ::SendDlgItemMessageW(hwnd, CWin32ChartTool::kPaper, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(choice.m_strText));
    ::SendDlgItemMessageW(hwnd, CWin32ChartTool::kPaper, CB_SETCURSEL, 0, 0);
    for (const wchar_t* zoom : {L"Fit width", L"100 %"})
        ::SendDlgItemMessageW(hwnd, CWin32ChartTool::kZoom, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(zoom));
    ::SendDlgItemMessageW(hwnd, CWin32ChartTool::kZoom, CB_SETCURSEL, 0, 0);
    // As the CLI's --layout names them.
    for (const wchar_t* arrangement : {L"Rows", L"Tiles"})
        ::SendDlgItemMessageW(hwnd, CWin32ChartTool::kLayout, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(arrangement));
    ::SendDlgItemMessageW(hwnd, CWin32ChartTool::kLayout, CB_SETCURSEL, 0, 0);
    // Place comes first because Rezoom measures the pages window's client area.
    Place();
    Relayout();
}

// Dialog units are turned into pixels with MapDialogRect so that the layout follows the dialog
// font. The labels have ID -1, so each one is found as the window after the previous combo box:
// after the paper list comes the zoom label, and after the zoom list the layout label. A combo
// box's height times 8 includes its drop-down list.
void CChartDialog::Place() {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    RECT units{4, 4, 50, 14}; // dialog units: margin, margin, button width, control height
    ::MapDialogRect(m_hWnd, &units);
    const int margin = units.left;
    const int buttonWidth = units.right;
    const int height = units.bottom;
    const auto put = [&](int id, int x, int y, int width, int h) {
        ::MoveWindow(::GetDlgItem(m_hWnd, id), x, y, std::max(0, width), std::max(0, h), TRUE);
    };
    HWND label = ::GetWindow(m_hWnd, GW_CHILD);
    ::MoveWindow(label, margin, margin + 3, buttonWidth, height, TRUE);
    put(CWin32ChartTool::kPaper, margin + buttonWidth, margin, buttonWidth * 2, height * 8);
    label = ::GetWindow(::GetDlgItem(m_hWnd, CWin32ChartTool::kPaper), GW_HWNDNEXT);
    ::MoveWindow(label, margin * 3 + buttonWidth * 3, margin + 3, buttonWidth, height, TRUE);
    put(CWin32ChartTool::kZoom, margin * 3 + buttonWidth * 4, margin, buttonWidth * 2, height * 8);
    // The summary takes the width left on the first line, up to the right margin.
    put(CWin32ChartTool::kSummary, margin * 5 + buttonWidth * 6, margin + 3,
        client.right - margin * 6 - buttonWidth * 6, height);
    // The layout's choices on a second line.
    const int second = margin * 2 + height + 2;
    label = ::GetWindow(::GetDlgItem(m_hWnd, CWin32ChartTool::kZoom), GW_HWNDNEXT);
    ::MoveWindow(label, margin, second + 3, buttonWidth, height, TRUE);
    put(CWin32ChartTool::kLayout, margin + buttonWidth, second, buttonWidth * 2, height * 8);
    put(CWin32ChartTool::kGroup, margin * 3 + buttonWidth * 3, second, buttonWidth * 3, height);
    const int top = second + height + margin + 2;
    // Leaves room below the pages for the row of buttons.
    const int bottom = client.bottom - margin * 2 - height - 4;
    put(CWin32ChartTool::kPages, margin, top, client.right - 2 * margin, bottom - top);
    // The buttons are placed from right to left: Close, then Save, then Print.
    const int buttonsTop = client.bottom - margin - height - 4;
    int x = client.right - margin - buttonWidth;
    for (const int id : {IDCANCEL, CWin32ChartTool::kSave, CWin32ChartTool::kPrint}) {
        put(id, x, buttonsTop, buttonWidth, height + 4);
        x -= buttonWidth + margin;
    }
}

// The layout's second line (index 1) selects Tiles and any other selection Rows. If building the
// layout throws std::bad_alloc, the layout stays null and the summary is empty. The summary reads,
// for example, "1 style on 3 pages". Rezoom then sets the scale and scroll ranges for the new size
// and page count.
void CChartDialog::Relayout() {
    const chart::Paper paper = Paper();
    const std::string name = presentation::ToUtf8(m_strFileName);
    const chart::ChartChoices choices{
        ::SendDlgItemMessageW(m_hWnd, CWin32ChartTool::kLayout, CB_GETCURSEL, 0, 0) == 1
            ? chart::ChartArrangement::Tiles
            : chart::ChartArrangement::Rows,
        ::IsDlgButtonChecked(m_hWnd, CWin32ChartTool::kGroup) == BST_CHECKED};
    try {
        m_pLayout = std::make_unique<chart::CChartLayout>(
            m_table, name, paper, choices,
            m_rows.empty() ? std::nullopt : std::optional<std::vector<std::size_t>>(m_rows));
    } catch (const std::bad_alloc&) {
        m_pLayout.reset();
    }
    std::wstring summary;
    if (m_pLayout) {
        const std::size_t styles = m_pLayout->StyleCount();
        const std::size_t pages = m_pLayout->PageCount();
        summary = std::to_wstring(styles) + (styles == 1 ? L" style on " : L" styles on ") +
                  std::to_wstring(pages) + (pages == 1 ? L" page" : L" pages");
    }
    ::SetDlgItemTextW(m_hWnd, CWin32ChartTool::kSummary, summary.c_str());
    Rezoom();
}

void CChartDialog::Rezoom() {
    if (!m_pLayout)
        return;
    const chart::PaperSize size = m_pLayout->Size();
    const bool fit = ::SendDlgItemMessageW(m_hWnd, CWin32ChartTool::kZoom, CB_GETCURSEL, 0, 0) == 0;
    RECT client{};
    ::GetClientRect(m_hPages, &client);
    const HDC screen = ::GetDC(m_hPages);
    // The screen's dots to the inch give the 100 % scale: 96 dpi gives 96 / 25.4 ≈ 3.78 pixels to
    // the millimetre.
    m_dScale = ::GetDeviceCaps(screen, LOGPIXELSX) / kMillimetresPerInch;
    ::ReleaseDC(m_hPages, screen);
    // The room is the client width less two gaps, and less the width of a vertical scroll bar when
    // none is shown yet, so that the bar appearing later does not narrow the room. For example,
    // A4's 210 mm in 800 pixels with the bar shown gives 776 / 210 ≈ 3.70 pixels to the
    // millimetre, and never less than 1.
    if (fit) {
        const int room =
            client.right - 2 * kGap -
            (::GetWindowLongW(m_hPages, GWL_STYLE) & WS_VSCROLL ? 0
                                                                : ::GetSystemMetrics(SM_CXVSCROLL));
        m_dScale = std::max(1.0, room / size.width);
    }
    const double pages = static_cast<double>(std::max<std::size_t>(1, m_pLayout->PageCount()));
    // Caps the scale so that the pages and gaps stay under kTallest: 1000 A4 pages give (1,000,000
    // − 12) / 297 ≈ 3367 pixels to the millimetre.
    m_dScale = std::min(m_dScale, (kTallest / pages - kGap) / size.height);
    const double step = size.height * m_dScale + kGap;
    const int width = static_cast<int>(std::ceil(size.width * m_dScale)) + 2 * kGap;
    const int height = static_cast<int>(pages * step) + kGap;
    // SIF_DISABLENOSCROLL keeps the vertical bar shown but disabled when everything fits; the
    // horizontal bar is left to hide itself.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
    info.nMax = height - 1;
    info.nPage = static_cast<UINT>(std::max<LONG>(0, client.bottom));
    ::SetScrollInfo(m_hPages, SB_VERT, &info, TRUE);
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMax = width - 1;
    info.nPage = static_cast<UINT>(std::max<LONG>(0, client.right));
    ::SetScrollInfo(m_hPages, SB_HORZ, &info, TRUE);
    // Clamps the old position into the new ranges and moves the view there.
    ScrollTo(m_nX, m_nY);
    ::InvalidateRect(m_hPages, nullptr, TRUE);
}

// Each position is clamped to 0 through nMax − nPage + 1, the last one that still shows the end:
// with nMax 999 and a page of 400, the highest is 600. PaintPages offsets every page by m_nX and
// m_nY.
void CChartDialog::ScrollTo(int x, int y) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hPages, SB_HORZ, &info);
    m_nX = std::clamp(x, 0, std::max(0, info.nMax - static_cast<int>(info.nPage) + 1));
    info = SCROLLINFO{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hPages, SB_VERT, &info);
    m_nY = std::clamp(y, 0, std::max(0, info.nMax - static_cast<int>(info.nPage) + 1));
    SCROLLINFO position{sizeof position, SIF_POS, 0, 0, 0, m_nX, 0};
    ::SetScrollInfo(m_hPages, SB_HORZ, &position, TRUE);
    position.nPos = m_nY;
    ::SetScrollInfo(m_hPages, SB_VERT, &position, TRUE);
    ::InvalidateRect(m_hPages, nullptr, TRUE);
}

// Arrow steps move 40 pixels and page steps one visible page. SB_THUMBTRACK reads nTrackPos, which
// is why SIF_ALL is asked for. SB_BOTTOM goes to nMax and relies on ScrollTo to clamp it. Other
// requests, such as SB_ENDSCROLL, are ignored.
void CChartDialog::OnScroll(int bar, int request) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hPages, bar, &info);
    int position = info.nPos;
    const int line = 40;
    switch (request) {
    case SB_LINEUP:
        position -= line;
        break;
    case SB_LINEDOWN:
        position += line;
        break;
    case SB_PAGEUP:
        position -= static_cast<int>(info.nPage);
        break;
    case SB_PAGEDOWN:
        position += static_cast<int>(info.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        position = info.nMax;
        break;
    default:
        return;
    }
    if (bar == SB_VERT)
        ScrollTo(m_nX, position);
    else
        ScrollTo(position, m_nY);
}

// Only pages that meet the painted area are drawn. With a step of 1134 pixels, an area from 0 to
// 600 and m_nY at 1200, first is (0 + 1200 − 12) / 1134, so 1, and last is 1800 / 1134, so 1: only
// the second page. Each page gets its own canvas, placed one gap in from the left and top and
// shifted back by the scroll position.
void CChartDialog::PaintPages(HDC dc, const RECT& area) {
    ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    if (!m_pLayout || m_pLayout->PageCount() == 0)
        return;
    const chart::PaperSize size = m_pLayout->Size();
    const double step = size.height * m_dScale + kGap;
    const std::size_t pages = m_pLayout->PageCount();
    const auto first = static_cast<std::size_t>(std::max(0.0, (area.top + m_nY - kGap) / step));
    const auto last = static_cast<std::size_t>(std::max(0.0, (area.bottom + m_nY) / step));
    for (std::size_t index = first; index <= last && index < pages; ++index) {
        CGdiChartCanvas canvas(dc, kGap - m_nX, kGap + static_cast<double>(index) * step - m_nY,
                               m_dScale, m_dScale);
        try {
            chart::DrawChartPage(m_pLayout->Page(index), canvas);
        } catch (const std::bad_alloc&) {
            // A page that cannot be laid out now stays blank; the next paint tries again.
        }
    }
}

// Cancelling the file dialog leaves everything unchanged; the outcome's text, when there is any,
// is shown over this window with its icon.
void CChartDialog::Save() {
    if (!m_pLayout)
        return;
    const ui::CChartSaveDialog dialog(m_strPath);
    const std::optional<std::u16string> chosen = m_ui.GetFileNameOver(m_hWnd, dialog.Request());
    if (!chosen)
        return;
    const ui::ChartSaved saved = ui::SaveChartAs(m_ui, *m_pLayout, *chosen, m_strPath);
    if (!saved.m_strText.empty())
        m_ui.ShowMessageOver(m_hWnd, saved.m_strText, saved.m_nIcon);
}

// The field flags tell the driver that the paper size and orientation members are set; the paper
// is always proposed upright.
void ProposePaper(DEVMODEW& mode, chart::Paper paper) {
    for (const PaperChoice& choice : kPapers)
        if (choice.m_paper == paper) {
            mode.dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
            mode.dmPaperSize = choice.m_nDevicePaper;
            mode.dmOrientation = DMORIENT_PORTRAIT;
        }
}

// A queued answer from TakePrintAnswer takes the place of the print dialog, and a queued empty
// answer cancels. Otherwise the dialog offers pages 1 to the page count, capped at 0xFFFF, and a
// valid range other than all pages narrows the print. Pages 2 to 4 of 6 give first 1 and last 4.
// Once a DC is made, every path deletes it.
void CChartDialog::Print() {
    if (!m_pLayout)
        return;
    const std::size_t pages = m_pLayout->PageCount();
    const chart::Paper paper = Paper();
    HDC dc = nullptr;
    std::wstring outputFile;
    std::size_t first = 0;
    std::size_t last = pages;
    bool answered = false;
    const std::optional<CWin32PrintTool::PrinterChoice> answer = m_tool.TakePrintAnswer(answered);
    if (answered) {
        if (!answer)
            return;
        dc = CWin32PrintTool::CreatePrinterDC(answer->m_strPrinter,
                                              [&](DEVMODEW& mode) { ProposePaper(mode, paper); });
        outputFile = answer->m_strOutputFile;
        if (dc == nullptr) {
            m_ui.ShowMessageOver(m_hWnd, kNoChartPrinterText, ui::MessageIcon::Warning);
            return;
        }
    } else {
        PRINTPAGERANGE range{1, static_cast<DWORD>(std::min<std::size_t>(pages, 0xFFFF))};
        const DWORD all = range.nToPage;
        bool noPrinter = false;
        dc = ShowPrintDialog(
            m_hWnd, [&](DEVMODEW& mode) { ProposePaper(mode, paper); }, &range, outputFile,
            noPrinter);
        if (noPrinter)
            m_ui.ShowMessageOver(m_hWnd, kNoChartPrinterText, ui::MessageIcon::Warning);
        if (dc == nullptr)
            return;
        if (range.nFromPage >= 1 && range.nToPage >= range.nFromPage &&
            (range.nFromPage != 1 || range.nToPage != all)) {
            first = std::min<std::size_t>(pages, range.nFromPage - 1);
            last = std::min<std::size_t>(pages, range.nToPage);
        }
    }
    // Compares the layout's paper with the printer's physical paper; a non-empty text means they
    // differ, and Cancel is the default button.
    const std::u16string mismatch = ui::PaperMismatchText(m_pLayout->Size(), PrinterPaper(dc));
    if (!mismatch.empty() &&
        ::MessageBoxW(m_hWnd, (win32::WideString(mismatch) + L"\n\nPrint anyway?").c_str(),
                      CWin32ChartTool::Caption(m_strFileName).c_str(),
                      MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK) {
        ::DeleteDC(dc);
        return;
    }
    bool printed = false;
    try {
        printed = PrintChartPages(dc, *m_pLayout, first, last, m_strFileName,
                                  win32::U16String(outputFile));
    } catch (const std::bad_alloc&) {
        printed = false;
    }
    ::DeleteDC(dc);
    if (!printed)
        m_ui.ShowMessageOver(m_hWnd, u"The chart could not be printed.", ui::MessageIcon::Stop);
}

// The dialog object is stored before Create so that every later message finds it; messages that
// arrive before WM_INITDIALOG see null. WM_INITDIALOG returns FALSE because the focus has been set
// to the pages window already.
INT_PTR CALLBACK CChartDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CChartDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        self = reinterpret_cast<CChartDialog*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        self->Create(hwnd);
        ::SetFocus(self->m_hPages);
        return FALSE;
    case WM_SIZE:
        // WM_SIZE can arrive before Create has made the pages window, so nothing is placed until
        // it exists.
        if (self != nullptr && self->m_hPages != nullptr) {
            self->Place();
            self->Rezoom();
        }
        return TRUE;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The smallest size, in pixels, that the user can drag the window to.
        info->ptMinTrackSize = POINT{480, 320};
        return TRUE;
    }
    case WM_COMMAND:
        if (self == nullptr)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDCANCEL:
            ::EndDialog(hwnd, IDCANCEL);
            return TRUE;
        case CWin32ChartTool::kPrint:
            self->Print();
            return TRUE;
        case CWin32ChartTool::kSave:
            self->Save();
            return TRUE;
        case CWin32ChartTool::kPaper:
        case CWin32ChartTool::kLayout:
            // Only a change of selection rebuilds the layout; other notifications from the lists
            // are ignored.
            if (HIWORD(wParam) == CBN_SELCHANGE)
                self->Relayout();
            return TRUE;
        case CWin32ChartTool::kGroup:
            if (HIWORD(wParam) == BN_CLICKED)
                self->Relayout();
            return TRUE;
        case CWin32ChartTool::kZoom:
            if (HIWORD(wParam) == CBN_SELCHANGE)
                self->Rezoom();
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// WM_NCCREATE stores the object that Create passed to CreateWindowExW; messages before it find no
// object. Painting fills the whole area itself, so WM_ERASEBKGND erases nothing.
LRESULT CALLBACK CChartDialog::PagesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CChartDialog*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        ::SetWindowLongPtrW(
            hwnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        const HDC dc = ::BeginPaint(hwnd, &paint);
        if (self != nullptr)
            self->PaintPages(dc, paint.rcPaint);
        ::EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
        if (self != nullptr)
            self->OnScroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
        return 0;
    // One notch of WHEEL_DELTA moves 120 pixels, upward when the delta is positive.
    case WM_MOUSEWHEEL:
        if (self != nullptr)
            self->ScrollTo(self->m_nX,
                           self->m_nY - GET_WHEEL_DELTA_WPARAM(wParam) * 120 / WHEEL_DELTA);
        return 0;
    // Asks the dialog to pass the arrow keys to this window instead of moving the focus with them.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        // Each key sends the request a scroll bar would send: Home and End for the top and bottom,
        // left and right for the horizontal bar.
        static constexpr std::pair<UINT, std::pair<int, int>> keys[] = {
            {VK_UP, {SB_VERT, SB_LINEUP}},    {VK_DOWN, {SB_VERT, SB_LINEDOWN}},
            {VK_PRIOR, {SB_VERT, SB_PAGEUP}}, {VK_NEXT, {SB_VERT, SB_PAGEDOWN}},
            {VK_HOME, {SB_VERT, SB_TOP}},     {VK_END, {SB_VERT, SB_BOTTOM}},
            {VK_LEFT, {SB_HORZ, SB_LINEUP}},  {VK_RIGHT, {SB_HORZ, SB_LINEDOWN}},
        };
        for (const auto& [key, scroll] : keys)
            if (key == wParam && self != nullptr)
                self->OnScroll(scroll.first, scroll.second);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        ::InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

// The printable area's offsets are negated so that the canvas's origin is the paper's corner, and
// the scale is taken for each axis from the printer's resolution. last − first pages are printed,
// page n of the print being layout page first + n.
bool PrintChartPages(HDC dc, const chart::CChartLayout& layout, std::size_t first, std::size_t last,
                     std::u16string_view documentName, std::u16string_view outputFile) {
    // The DC's origin is the printable area's corner: the paper's is that far up and left.
    const double left = -::GetDeviceCaps(dc, PHYSICALOFFSETX);
    const double top = -::GetDeviceCaps(dc, PHYSICALOFFSETY);
    const double scaleX = ::GetDeviceCaps(dc, LOGPIXELSX) / kMillimetresPerInch;
    const double scaleY = ::GetDeviceCaps(dc, LOGPIXELSY) / kMillimetresPerInch;
    return PrintDocument(dc, documentName, outputFile, last > first ? last - first : 0,
                         [&](std::size_t page) {
                             CGdiChartCanvas canvas(dc, left, top, scaleX, scaleY);
                             chart::DrawChartPage(layout.Page(first + page), canvas);
                         });
}

// The physical size divided by the resolution gives inches: 4960 dots at 600 to the inch give 4960
// × 25.4 / 600 ≈ 209.97 mm. A resolution that is not positive gives 0.
chart::PaperSize PrinterPaper(HDC dc) {
    const auto millimetres = [&](int size, int resolution) {
        const int perInch = ::GetDeviceCaps(dc, resolution);
        return perInch > 0 ? ::GetDeviceCaps(dc, size) * kMillimetresPerInch / perInch : 0.0;
    };
    return {millimetres(PHYSICALWIDTH, LOGPIXELSX), millimetres(PHYSICALHEIGHT, LOGPIXELSY)};
}

// "a.ctb" gives "a.ctb — Pen chart".
std::wstring CWin32ChartTool::Caption(std::u16string_view fileName) {
    return win32::WideString(fileName) + L" \u2014 Pen chart";
}

// Each call takes one answer from the front of the queue. `answered` tells whether there was one;
// an answer that holds no printer means the print is cancelled.
std::optional<CWin32PrintTool::PrinterChoice> CWin32ChartTool::TakePrintAnswer(bool& answered) {
    answered = !m_printAnswers.empty();
    if (!answered)
        return std::nullopt;
    std::optional<CWin32PrintTool::PrinterChoice> answer = std::move(m_printAnswers.front());
    m_printAnswers.pop_front();
    return answer;
}

// The class is registered on the first call only; if that fails, no chart opens. Running out of
// memory while building the dialog or its template shows a warning instead. The dialog object
// lives until DialogBoxIndirectParamW returns, when the dialog has closed. The owner must be a
// CWin32DialogWindow, as the cast assumes.
void CWin32ChartTool::Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) {
    static const bool registered = [] {
        WNDCLASSEXW pages{};
        pages.cbSize = sizeof pages;
        pages.style = CS_HREDRAW | CS_VREDRAW;
        pages.lpfnWndProc = &CChartDialog::PagesProc;
        pages.hInstance = ::GetModuleHandleW(nullptr);
        pages.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        pages.lpszClassName = kPagesClass;
        return ::RegisterClassExW(&pages) != 0;
    }();
    if (!registered)
        return;
    std::unique_ptr<CChartDialog> dialog;
    std::vector<WORD> bytes;
    try {
        dialog = std::make_unique<CChartDialog>(m_ui, *this, shown);
        bytes = MakeTemplate(Caption(dialog->FileName()));
    } catch (const std::bad_alloc&) {
        m_ui.ShowMessage(&owner, u"There is not enough memory to draw the chart.",
                         ui::MessageIcon::Warning);
        return;
    }
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                              reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                              static_cast<CWin32DialogWindow&>(owner).GetSafeHwnd(),
                              &CChartDialog::DialogProc, reinterpret_cast<LPARAM>(dialog.get()));
}
