#include <windows.h>

#include "DovadudeApp.h"
#include "Win32Ui.h"

// The one file to open comes from the wide command line, so that any file name arrives intact;
// every other word is ignored, the restart manager's included. --help and --version show their
// texts in a message box, as a program without a console does, and end the program.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) {
    CWin32Ui ui(hInstance);
    const std::vector<std::u16string> arguments = CWin32Ui::CommandLineArguments();
    theApp.InitFramework(ui, CWin32Ui::ExecutablePath(), arguments);
    if (ui.ShowCommandLineRequest(RequestFromArguments(arguments), theApp.GetAppName()))
        return 0;
    theApp.InitInstance();
    return 0;
}
