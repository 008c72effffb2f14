#include <QApplication>

#include "DovadudeApp.h"
#include "QtUi.h"

int main(int argc, char* argv[]) {
    // The program takes no arguments, and Qt is shown none either, so that no argument (such as
    // "-style" or "-reverse") changes anything.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.dezeziri.Dovadude"));

    CQtUi ui;
    theApp.InitFramework(ui, QCoreApplication::applicationFilePath().toStdU16String());
    theApp.InitInstance();
    return 0;
}
