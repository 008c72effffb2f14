#pragma once

#include <functional>

#include "PagedPrint.h"
#include "ViewerTools.h"

class QPrinter;
class QWidget;

// Prints the list whole: every shown row in the shown order, all 13 columns fitted to the page's
// width with long texts wrapped, the titles at the top of each page, and the table's file name
// and "page x of y" at the foot. Returns false when the printer could not be started.
bool PrintStyleList(QPrinter& printer, const ui::ShownTable& shown);
// The same in steps, `keepGoing` called between them (see RunPagedPrint). Into a PDF file, the
// pages go to a new file that takes the chosen one's place only once complete: a cancelled or
// failed print leaves what was there.
ui::PrintOutcome PrintStyleList(QPrinter& printer, const ui::ShownTable& shown,
                                const std::function<bool(const ui::PrintProgress&)>& keepGoing);
// The same with a progress window over `owner` whose Cancel stops it; the rest of the
// application waits meanwhile, still painting.
ui::PrintOutcome PrintStyleListWithProgress(QPrinter& printer, const ui::ShownTable& shown,
                                            QWidget* owner);

// Print…: the system's print dialog (landscape chosen), then the list.
class CQtPrintTool : public ui::IViewerTool {
public:
    explicit CQtPrintTool(ui::IUiLayer& ui) : m_ui(ui) {}
    void Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) override;

private:
    ui::IUiLayer& m_ui;
};
