#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <windows.h>

#include <commdlg.h>

#include "DovadudeUi.h"
#include "ViewerTools.h"

// Print…: the system's print dialog with landscape proposed, then every shown row of the list on
// the chosen printer, laid out by CListPrintLayout.
class CWin32PrintTool : public ui::IViewerTool {
public:
    // What the user chose in the print dialog: a printer by name, and a file to print into
    // instead of onto paper (empty: paper).
    struct PrinterChoice {
        std::wstring m_strPrinter;
        std::wstring m_strOutputFile;
    };

    explicit CWin32PrintTool(ui::IUiLayer& ui) : m_ui(ui) {}

    void Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) override;

    // Tests answer the print dialog ahead: each queued answer stands for one dialog (nothing:
    // the user cancelled).
    void QueueAnswer(std::optional<PrinterChoice> answer) {
        m_answers.push_back(std::move(answer));
    }

    // A device context of the named printer, landscape unless the printer cannot; null when
    // there is no such printer.
    static HDC CreateLandscapeDC(const std::wstring& printer);
    // A device context of the named printer with its settings as `propose` changes them; null
    // when there is no such printer.
    static HDC CreatePrinterDC(const std::wstring& printer,
                               const std::function<void(DEVMODEW&)>& propose);

private:
    ui::IUiLayer& m_ui;
    std::deque<std::optional<PrinterChoice>> m_answers;
    bool m_bPrinting = false;
};

// The system's print dialog over `owner`, the default printer's settings changed by `propose`
// first. With `range`, the user may choose pages within it, and their choice comes back in it.
// Returns the chosen printer's DC; null when the user cancelled, or when there is no printer
// (`noPrinter` then says so, for the caller to tell). `outputFile` becomes "FILE:" for "Print to
// file".
HDC ShowPrintDialog(HWND owner, const std::function<void(DEVMODEW&)>& propose,
                    PRINTPAGERANGE* range, std::wstring& outputFile, bool& noPrinter);

// What the user is told when there is no printer.
inline constexpr std::u16string_view kNoPrinterText =
    u"No printer is available. Install a printer to print the list.";
