#include <QApplication>
#include <QFile>
#include <string>
#include <vector>

#include "DovadudeApp.h"
#include "QtUi.h"

int main(int argc, char* argv[]) {
    // Qt is shown no argument, so that none (such as "-style" or "-reverse") changes anything;
    // the program itself takes one file to open.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.dezeziri.Dovadude"));

    std::vector<std::u16string> arguments;
    for (int index = 1; index < argc; ++index)
        arguments.push_back(QFile::decodeName(argv[index]).toStdU16String());

    CQtUi ui;
    theApp.InitFramework(ui, QCoreApplication::applicationFilePath().toStdU16String(), arguments,
                         CQtUi::QtOptionsWithValue());
    theApp.InitInstance();
    return 0;
}
