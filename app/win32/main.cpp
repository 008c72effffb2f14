#include <windows.h>

#include "DovadudeApp.h"
#include "Win32Ui.h"

// The program takes no arguments and ignores any it is given, the restart manager's included.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) {
    CWin32Ui ui(hInstance);
    theApp.InitFramework(ui, CWin32Ui::ExecutablePath());
    theApp.InitInstance();
    return 0;
}
