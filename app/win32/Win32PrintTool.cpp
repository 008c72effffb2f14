/*
 * Prints the shown style list on a Windows printer. Open gets a landscape printer DC, either from
 * a queued answer or from the system print dialog, and hands a CWin32ListPrint job to
 * ui::RunPagedPrint. That run measures the layout in steps and then spools the pages. Meanwhile a
 * CPrintProgressWindow disables the owner and pumps messages. The printer's abort procedure
 * reaches the same window through g_pPrinting, so Cancel and repainting still work while GDI
 * spools a page. m_bPrinting turns away a second run started from inside that pumping.
 */
#include "Win32PrintTool.h"

#include <chrono>
#include <commctrl.h>
#include <commdlg.h>
#include <vector>
#include <winspool.h>

#include "PagedPrint.h"
#include "Win32DialogWindow.h"
#include "Win32ListPrint.h"
#include "Win32Text.h"

namespace {

// The orientation bit in dmFields must be set, or the driver ignores dmOrientation; the user can
// still change it in the dialog.
void ProposeLandscape(DEVMODEW& mode) {
    mode.dmFields |= DM_ORIENTATION;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
}

// The progress of a print run: what is being done, a bar and Cancel, shown once the run takes
// more than a moment. The main window waits, disabled, until the run ends, as under the
// system's own print boxes; every window keeps painting.
class CPrintProgressWindow {
public:
    // Builds the template in memory as WORD-aligned words: 9 zeroed words of DLGTEMPLATE give no
    // controls at 0,0. Then come menu, class and caption words, and, because DS_SETFONT is set,
    // the point size and the face name ending in 0. Without WS_VISIBLE the box stays hidden until
    // Update shows it.
    explicit CPrintProgressWindow(HWND owner)
        : m_hOwner(owner), m_start(std::chrono::steady_clock::now()) {
        std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
        auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words.data());
        dialog->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        dialog->cx = 220;
        dialog->cy = 70;
        words.insert(words.end(), {0, 0, 0, 8}); // no menu, the dialog class, no caption, 8 points
        for (wchar_t ch : std::wstring_view(L"MS Shell Dlg"))
            words.push_back(static_cast<WORD>(ch));
        words.push_back(0);
        m_hWnd = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                              reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                              owner, &DialogProc, reinterpret_cast<LPARAM>(this));
        // EnableWindow returns nonzero when the window was already disabled, so the destructor
        // re-enables the owner only if this constructor disabled it.
        m_bOwnerWasEnabled = owner != nullptr && !::EnableWindow(owner, FALSE);
    }
    ~CPrintProgressWindow() {
        // The owner first, so that the activation goes back to it.
        if (m_bOwnerWasEnabled)
            ::EnableWindow(m_hOwner, TRUE);
        if (m_hWnd != nullptr)
            ::DestroyWindow(m_hWnd);
    }
    CPrintProgressWindow(const CPrintProgressWindow&) = delete;
    CPrintProgressWindow& operator=(const CPrintProgressWindow&) = delete;

    // Runs whose work ends within ui::kPrintProgressDelay of construction never show the box. Text
    // and bar are still updated, so the box is current when it appears.
    bool Update(const ui::PrintProgress& progress) {
        if (m_hWnd != nullptr) {
            ::SetWindowTextW(m_hText, win32::WideString(progress.Text()).c_str());
            ::SendMessageW(m_hBar, PBM_SETPOS, static_cast<WPARAM>(progress.Value()), 0);
            if (!::IsWindowVisible(m_hWnd) &&
                std::chrono::steady_clock::now() - m_start >= ui::kPrintProgressDelay)
                ::ShowWindow(m_hWnd, SW_SHOW);
        }
        return Pump();
    }

    // Lets the progress window answer and every window repaint; false once the run is
    // cancelled. Whatever else is waiting (commands posted to the main window) waits until the
    // run ends, as it would without this window: the table must stay as it is meanwhile.
    bool Pump() {
        MSG message{};
        // Takes only messages for the progress box and its controls, and stops as soon as Cancel
        // is seen. IsDialogMessageW gives Esc, Enter and Tab their dialog meaning.
        while (!m_bCancelled && m_hWnd != nullptr &&
               ::PeekMessageW(&message, m_hWnd, 0, 0, PM_REMOVE)) {
            if (!::IsDialogMessageW(m_hWnd, &message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
        // Then only WM_PAINT for any window, at most 64 per call, so a window that keeps
        // invalidating cannot keep Pump from returning.
        for (int paints = 0;
             paints < 64 && ::PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE);
             ++paints)
            ::DispatchMessageW(&message);
        return !m_bCancelled;
    }

private:
    // The this pointer passed to CreateDialogIndirectParamW arrives as WM_INITDIALOG's lParam and
    // is kept in DWLP_USER. Messages that come before it find a null self and get default
    // handling.
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
            reinterpret_cast<CPrintProgressWindow*>(lParam)->Create(hWnd);
            return TRUE;
        }
        auto* self = reinterpret_cast<CPrintProgressWindow*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
        // Cancel, from the button or from Esc, only flags the run and disables the button. The box
        // stays up until the run ends and the destructor destroys it.
        if (self != nullptr && message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            self->m_bCancelled = true;
            ::EnableWindow(::GetDlgItem(hWnd, IDCANCEL), FALSE);
            return TRUE;
        }
        return FALSE;
    }

    // Places the controls inside an 8-unit dialog margin mapped to pixels, with line a quarter of
    // that inner height: the text at the top, the bar a quarter line below it, and Cancel at the
    // bottom right, a quarter of the width wide and 4 pixels taller.
    void Create(HWND hWnd) {
        ::SetWindowTextW(hWnd, win32::WideString(ui::kPrintProgressTitle).c_str());
        RECT units{8, 8, 212, 62};
        ::MapDialogRect(hWnd, &units);
        const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hWnd, WM_GETFONT, 0, 0));
        const int width = units.right - units.left;
        const int line = (units.bottom - units.top) / 4;
        const auto control = [&](const wchar_t* className, DWORD style, int id, int top, int left,
                                 int right, int height) {
            const HWND window = ::CreateWindowExW(
                0, className, L"", WS_CHILD | WS_VISIBLE | style, left, top, right - left, height,
                hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
            ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            return window;
        };
        m_hText =
            control(L"STATIC", SS_LEFT | SS_NOPREFIX, -1, units.top, units.left, units.right, line);
        m_hBar = control(PROGRESS_CLASSW, 0, -1, units.top + line + line / 4, units.left,
                         units.right, line);
        ::SendMessageW(m_hBar, PBM_SETRANGE32, 0, ui::kProgressEnd);
        const HWND cancel =
            control(L"BUTTON", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL, units.bottom - line - 4,
                    units.right - width / 4, units.right, line + 4);
        ::SetWindowTextW(cancel, L"Cancel");
    }

    HWND m_hOwner;
    HWND m_hWnd = nullptr;
    HWND m_hText = nullptr;
    HWND m_hBar = nullptr;
    bool m_bCancelled = false;
    bool m_bOwnerWasEnabled = false;
    std::chrono::steady_clock::time_point m_start;
};

// The run that the printer's abort procedure lets answer while a page is spooled.
CPrintProgressWindow* g_pPrinting = nullptr;

// GDI calls this while spooling; returning FALSE stops the job. With no run set it always
// continues, and otherwise it pumps and stops once Cancel was pressed.
BOOL CALLBACK PrintAbortProc(HDC, int) {
    return g_pPrinting == nullptr || g_pPrinting->Pump();
}

// The list's pages on a printer DC, laid out in steps by CListPrintLayout.
class CWin32ListPrint final : public ui::IPagedPrint {
public:
    // m_strName is built from m_layout, so m_layout must stay declared before m_strName. InSteps
    // leaves measuring to MeasureRows, letting progress update between steps.
    CWin32ListPrint(HDC dc, const ui::ShownTable& shown, std::u16string_view outputFile)
        : m_hDC(dc), m_layout(dc, shown.m_table, shown.m_rows, shown.m_strPath,
                              CListPrintLayout::Measuring::InSteps),
          m_strName(win32::WideString(m_layout.GetFileName())),
          m_strOutput(win32::WideString(outputFile)) {}

    std::size_t MeasureSteps() const { return m_layout.MeasureSteps(); }
    void MeasureRows(std::size_t begin, std::size_t end) override { m_layout.Measure(begin, end); }
    std::size_t PageCount() const override {
        return static_cast<std::size_t>(m_layout.GetPageCount());
    }
    // The abort procedure is installed before StartDocW so that it covers the whole job. An empty
    // output file gives a null lpszOutput, which prints to the printer itself.
    bool StartDocument() override {
        DOCINFOW document{};
        document.cbSize = sizeof document;
        document.lpszDocName = m_strName.c_str();
        document.lpszOutput = m_strOutput.empty() ? nullptr : m_strOutput.c_str();
        ::SetAbortProc(m_hDC, &PrintAbortProc);
        return ::StartDocW(m_hDC, &document) > 0;
    }
    // A page that fails to start is not drawn; EndPage fails too once the job has been aborted.
    bool PrintPage(std::size_t page) override {
        if (::StartPage(m_hDC) <= 0)
            return false;
        m_layout.DrawPage(static_cast<int>(page));
        return ::EndPage(m_hDC) > 0;
    }
    bool EndDocument() override { return ::EndDoc(m_hDC) > 0; }
    void AbortDocument() override { ::AbortDoc(m_hDC); }

private:
    HDC m_hDC;
    CListPrintLayout m_layout;
    std::wstring m_strName;
    std::wstring m_strOutput;
};

} // namespace

HDC CWin32PrintTool::CreateLandscapeDC(const std::wstring& printer) {
    return CreatePrinterDC(printer, ProposeLandscape);
}

// The first DocumentPropertiesW call asks only for the size the driver's DEVMODE needs. When that
// size is too small or the driver refuses to fill it, mode stays null and CreateDCW uses the
// driver's defaults. The buffer must outlive the CreateDCW call, which reads mode.
HDC CWin32PrintTool::CreatePrinterDC(const std::wstring& printer,
                                     const std::function<void(DEVMODEW&)>& propose) {
    HANDLE handle = nullptr;
    std::wstring name = printer;
    if (!::OpenPrinterW(name.data(), &handle, nullptr))
        return nullptr;
    std::vector<BYTE> buffer;
    const LONG size = ::DocumentPropertiesW(nullptr, handle, name.data(), nullptr, nullptr, 0);
    DEVMODEW* mode = nullptr;
    if (size >= static_cast<LONG>(sizeof(DEVMODEW) - sizeof(DEVMODEW::dmFormName))) {
        buffer.resize(static_cast<std::size_t>(size) + sizeof(DEVMODEW));
        mode = reinterpret_cast<DEVMODEW*>(buffer.data());
        if (::DocumentPropertiesW(nullptr, handle, name.data(), mode, nullptr, DM_OUT_BUFFER) ==
            IDOK) {
            propose(*mode);
            ::DocumentPropertiesW(nullptr, handle, name.data(), mode, mode,
                                  DM_IN_BUFFER | DM_OUT_BUFFER);
        } else {
            mode = nullptr;
        }
    }
    ::ClosePrinter(handle);
    return ::CreateDCW(nullptr, name.c_str(), nullptr, mode);
}

// Opens the dialog on the default printer with `propose` already applied. Any failure of the
// dialog sets noPrinter; a dialog closed without Print returns null with no message. With `range`,
// one page range within it may be chosen and is written back only when the user picked pages.
HDC ShowPrintDialog(HWND owner, const std::function<void(DEVMODEW&)>& propose,
                    PRINTPAGERANGE* range, std::wstring& outputFile, bool& noPrinter) {
    noPrinter = false;
    PRINTDLGEXW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.nStartPage = START_PAGE_GENERAL;
    // The default printer's settings first, so that the dialog opens on what is proposed.
    dialog.Flags = PD_RETURNDEFAULT;
    if (SUCCEEDED(::PrintDlgExW(&dialog)) && dialog.hDevMode != nullptr) {
        if (auto* mode = static_cast<DEVMODEW*>(::GlobalLock(dialog.hDevMode))) {
            propose(*mode);
            ::GlobalUnlock(dialog.hDevMode);
        }
    }
    dialog.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOCURRENTPAGE | PD_USEDEVMODECOPIESANDCOLLATE |
                   (range == nullptr ? PD_NOPAGENUMS : 0);
    dialog.hDC = nullptr;
    PRINTPAGERANGE chosen{};
    if (range != nullptr) {
        chosen = *range;
        dialog.nMinPage = range->nFromPage;
        dialog.nMaxPage = range->nToPage;
        dialog.nMaxPageRanges = 1;
        dialog.nPageRanges = 1;
        dialog.lpPageRanges = &chosen;
    }
    const HRESULT result = ::PrintDlgExW(&dialog);
    if (dialog.hDevMode != nullptr)
        ::GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames != nullptr)
        ::GlobalFree(dialog.hDevNames);
    if (FAILED(result)) {
        noPrinter = true;
        return nullptr;
    }
    if (dialog.dwResultAction != PD_RESULT_PRINT) {
        if (dialog.hDC != nullptr)
            ::DeleteDC(dialog.hDC);
        return nullptr;
    }
    if (range != nullptr && (dialog.Flags & PD_PAGENUMS))
        *range = chosen;
    // "Print to file": the spooler asks for the file's name.
    if (dialog.Flags & PD_PRINTTOFILE)
        outputFile = L"FILE:";
    return dialog.hDC;
}

// A queued answer is used before any dialog; an empty answer ends quietly. A printer that yields
// no DC warns in both ways. The owner must be a CWin32DialogWindow for its HWND.
void CWin32PrintTool::Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) {
    HDC dc = nullptr;
    std::wstring outputFile;
    if (!m_answers.empty()) {
        const std::optional<PrinterChoice> answer = std::move(m_answers.front());
        m_answers.pop_front();
        if (!answer)
            return;
        dc = CreateLandscapeDC(answer->m_strPrinter);
        outputFile = answer->m_strOutputFile;
        if (dc == nullptr) {
            m_ui.ShowMessage(&owner, kNoPrinterText, ui::MessageIcon::Warning);
            return;
        }
    } else {
        bool noPrinter = false;
        dc = ShowPrintDialog(static_cast<CWin32DialogWindow&>(owner).GetSafeHwnd(),
                             ProposeLandscape, nullptr, outputFile, noPrinter);
        if (noPrinter)
            m_ui.ShowMessage(&owner, kNoPrinterText, ui::MessageIcon::Warning);
        if (dc == nullptr)
            return;
    }

    // A command posted while the pages print waits until they are done; one more Print… too.
    if (m_bPrinting) {
        ::DeleteDC(dc);
        return;
    }
    m_bPrinting = true;
    ui::PrintOutcome outcome = ui::PrintOutcome::Failed;
    try {
        // g_pPrinting is set only around the run and cleared on the bad_alloc path too, so the
        // abort procedure does not reach the window after it is gone.
        CPrintProgressWindow progress(static_cast<CWin32DialogWindow&>(owner).GetSafeHwnd());
        CWin32ListPrint job(dc, shown, win32::U16String(outputFile));
        g_pPrinting = &progress;
        // Returning false from Update, after Cancel, tells the run to stop.
        outcome = ui::RunPagedPrint(job, job.MeasureSteps(), [&](const ui::PrintProgress& step) {
            return progress.Update(step);
        });
        g_pPrinting = nullptr;
    } catch (const std::bad_alloc&) {
        g_pPrinting = nullptr;
        outcome = ui::PrintOutcome::OutOfMemory;
    }
    m_bPrinting = false;
    ::DeleteDC(dc);
    // Any other outcome shows no message.
    if (outcome == ui::PrintOutcome::Failed)
        m_ui.ShowMessage(&owner, ui::kPrintFailedText, ui::MessageIcon::Stop);
    else if (outcome == ui::PrintOutcome::OutOfMemory)
        m_ui.ShowMessage(&owner, ui::kPrintOutOfMemoryText, ui::MessageIcon::Stop);
}
