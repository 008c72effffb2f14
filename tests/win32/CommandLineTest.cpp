/*
 * Starts the built program with `--version`, `--help` or `office.ctb -h` and checks from outside
 * the process what it shows. WindowsOfProcess lists the child's visible top-level windows, the
 * wait picks the dialog-class one whose static text is set, and StaticText reads that text for
 * comparison. The test then posts IDOK to close the box and expects the process to exit with 0
 * within 20 seconds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

#include "DialogDriver.h"
#include "DialogTemplate.h"
#include "DovadudeApp.h"
#include "Win32Text.h"
#include "Win32Ui.h"

using namespace win32_test;

namespace {

// Carries the process id into the EnumWindows callback and collects its matches there, since the
// callback gets only one LPARAM.
struct ProcessWindows {
    DWORD m_nProcess;
    std::vector<HWND> m_windows;
};

// The visible top-level windows of another process.
std::vector<HWND> WindowsOfProcess(DWORD process) {
    ProcessWindows found{process, {}};
    ::EnumWindows(
        [](HWND window, LPARAM data) {
            auto& windows = *reinterpret_cast<ProcessWindows*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == windows.m_nProcess && ::IsWindowVisible(window))
                windows.m_windows.push_back(window);
            // TRUE keeps the enumeration going, so every top-level window is checked.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.m_windows;
}

std::wstring StaticText(HWND box) {
    std::wstring text;
    // The last non-empty Static child wins; empty statics are skipped.
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (ClassName(child) == L"Static" && !WindowText(child).empty())
            text = WindowText(child);
    return text;
}

} // namespace

// `dovadude.exe --help` and `--version` show their text in a message box captioned with the
// program's name, open no dialog, and end with 0 once the box is closed.
TEST(Win32Program, HelpAndVersionShowTheirTextInsteadOfTheWindow) {
    // The program is looked for in the same directory as this test executable.
    const std::filesystem::path program =
        std::filesystem::path(win32::WideString(CWin32Ui::ExecutablePath())).parent_path() /
        DOVADUDE_PROGRAM;
    const std::u16string name = AppNameFromExecutablePath(win32::U16String(program.wstring()));
    struct Case {
        const wchar_t* m_strOption;
        std::u16string m_strText;
    };
    const auto shown = [](std::u16string text) {
        // Trailing line feeds are dropped before comparing, so "usage\n\n" is expected as "usage".
        while (!text.empty() && text.back() == u'\n')
            text.pop_back();
        // A static control shows CR LF and LF alike; Wine's message box keeps what it was given.
        return win32::WideString(text);
    };
    const Case cases[] = {
        {L"--version", VersionText(name)},
        {L"--help", UsageText(name)},
        {L"office.ctb -h", UsageText(name)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.m_strOption));
        // The path is quoted so a space in it does not split the command; CreateProcessW may write
        // into this buffer, hence a mutable string.
        std::wstring command = L"\"" + program.wstring() + L"\" " + c.m_strOption;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                     nullptr, nullptr, &startup, &process));
        HWND box = nullptr;
        // The box is taken only once its static text is non-empty, not as soon as the window
        // exists.
        EXPECT_TRUE(WaitFor([&] {
            for (HWND window : WindowsOfProcess(process.dwProcessId))
                if (ClassName(window) == L"#32770")
                    box = window;
            return box != nullptr && !StaticText(box).empty();
        }));
        if (box != nullptr) {
            EXPECT_EQ(WindowText(box), win32::WideString(name));
            EXPECT_EQ(StaticText(box), shown(c.m_strText));
            for (HWND window : WindowsOfProcess(process.dwProcessId))
                EXPECT_NE(WindowText(window),
                          win32::WideString(ui::DovadudeDialogTemplate.m_strCaption));
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        // If the process has not ended after 20 s it is killed with code 1, so the exit-code check
        // below fails as well.
        if (::WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the program did not end";
            ::TerminateProcess(process.hProcess, 1);
        }
        // Starts at 1 so a failed GetExitCodeProcess cannot pass as 0.
        DWORD exitCode = 1;
        ::GetExitCodeProcess(process.hProcess, &exitCode);
        EXPECT_EQ(exitCode, 0u);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
}
