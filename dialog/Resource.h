#pragma once

// Ids of the program's resources and of the main dialog's controls. Plain #defines, so that a
// resource script can include this file as well as C++ code.

#define IDR_MAINFRAME 128
#define IDD_DOVADUDE_DIALOG 102

#define IDC_EDIT_PATH 1000
#define IDC_BUTTON_BROWSE 1001
#define IDC_BUTTON_OUTPUT 1002
#define IDC_LIST_STYLES 1003
#define IDC_BUTTON_CONTACT 1004

// The Edit commands of the list's keys, with the values the framework gives them.
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_SELECT_ALL 0xE12A

// The two commands every dialog knows: OK (Enter away from a push button) and Cancel (Esc, the
// close box, the button with this id). Same values and spelling as the system's own definitions,
// so including both is harmless.
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
