#pragma once

#include "ViewerTools.h"

class QPrinter;

// Prints the list whole: every shown row in the shown order, all 13 columns fitted to the page's
// width with long texts wrapped, the titles at the top of each page, and the table's file name
// and "page x of y" at the foot. Returns false when the printer could not be started.
bool PrintStyleList(QPrinter& printer, const ui::ShownTable& shown);

// Print…: the system's print dialog (landscape chosen), then the list.
class CQtPrintTool : public ui::IViewerTool {
public:
    void Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) override;
};
