#pragma once

#include <QTableView>
#include <QtTest>
#include <memory>

#include "DialogTemplate.h"
#include "DovadudeDlg.h"
#include "QtDialogWindow.h"
#include "QtUi.h"

// The main dialog on screen without its modal run, for tests, benchmarks and screenshots: file
// dialogs can be answered ahead through `ui`. Needs a QApplication.
struct CShownDialog {
    CQtUi ui;
    CDovadudeDlg dlg{ui};
    std::unique_ptr<CQtDialogWindow> window;

    // Creates the window and shows it; false when it did not come on screen.
    bool Show() {
        window = ui.CreateDialogWindow(ui::DovadudeDialogTemplate, dlg);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    QTableView& List() const {
        return *window->findChild<QTableView*>(QStringLiteral("IDC_LIST_STYLES"));
    }
};
