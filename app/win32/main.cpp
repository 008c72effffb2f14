#include <windows.h>

#include "DovadudeApp.h"
#include "Win32Ui.h"

// The one file to open comes from the wide command line, so that any file name arrives intact;
// every other word is ignored, the restart manager's included.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) {
    CWin32Ui ui(hInstance);
    theApp.InitFramework(ui, CWin32Ui::ExecutablePath(), CWin32Ui::CommandLineArguments());
    theApp.InitInstance();
    return 0;
}
