#include "Win32PrintTool.h"

#include <commdlg.h>
#include <vector>
#include <winspool.h>

#include "Win32DialogWindow.h"
#include "Win32ListPrint.h"
#include "Win32Text.h"

namespace {

void ProposeLandscape(DEVMODEW& mode) {
    mode.dmFields |= DM_ORIENTATION;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
}

// The arrow shows the hourglass while the pages are laid out and printed.
class CWaitCursor {
public:
    CWaitCursor() : m_hPrevious(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { ::SetCursor(m_hPrevious); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_hPrevious;
};

} // namespace

HDC CWin32PrintTool::CreateLandscapeDC(const std::wstring& printer) {
    return CreatePrinterDC(printer, ProposeLandscape);
}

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

    bool printed = false;
    {
        const CWaitCursor wait;
        try {
            const CListPrintLayout layout(dc, shown.m_table, shown.m_rows, shown.m_strPath);
            printed =
                PrintListLayout(dc, layout, layout.GetFileName(), win32::U16String(outputFile));
        } catch (const std::bad_alloc&) {
            printed = false;
        }
    }
    ::DeleteDC(dc);
    if (!printed)
        m_ui.ShowMessage(&owner, kPrintFailedText, ui::MessageIcon::Stop);
}
