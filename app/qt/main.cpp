#include <QApplication>
#include <QFile>
#include <cstdio>
#include <string>
#include <vector>

#include "DovadudeApp.h"
#include "QtUi.h"

namespace {

// What --help adds about the options Qt programs are usually given.
constexpr std::u16string_view kIgnoredOptions =
    u"Qt's own options (such as -platform, -style or -geometry, with their values) are accepted "
    u"and ignored.\n";

} // namespace

int main(int argc, char* argv[]) {
    std::vector<std::u16string> arguments;
    for (int index = 1; index < argc; ++index)
        arguments.push_back(QFile::decodeName(argv[index]).toStdU16String());

    // --help and --version answer on standard output before any window system is needed.
    const CommandLineRequest request = RequestFromArguments(arguments, CQtUi::QtOptionsWithValue());
    if (request != CommandLineRequest::OpenWindow) {
        const std::u16string appName = AppNameFromExecutablePath(
            argc > 0 ? QFile::decodeName(argv[0]).toStdU16String() : std::u16string(u"dovadude"));
        const std::u16string text = request == CommandLineRequest::ShowUsage
                                        ? UsageText(appName, kIgnoredOptions)
                                        : VersionText(appName);
        const QByteArray bytes = QString::fromStdU16String(text).toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }

    // Qt is shown no argument, so that none (such as "-style" or "-reverse") changes anything;
    // the program itself takes one file to open.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.dezeziri.Dovadude"));

    CQtUi ui;
    theApp.InitFramework(ui, QCoreApplication::applicationFilePath().toStdU16String(), arguments,
                         CQtUi::QtOptionsWithValue());
    theApp.InitInstance();
    return 0;
}
