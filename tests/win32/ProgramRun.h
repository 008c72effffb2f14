#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "DialogTemplate.h"
#include "DovadudeApp.h"
#include "Win32Text.h"
#include "Win32Ui.h"

// Running the program's dialog in a test, and the files the tests read.
namespace win32_test {

// The Win32 layer, with the result of each modal run kept.
class CTestUi : public CWin32Ui {
public:
    CTestUi() : CWin32Ui(::GetModuleHandleW(nullptr)) {}
    int DoModal(const ui::DialogTemplate& dialog, ui::IDialogEvents& events) override {
        m_nResult = CWin32Ui::DoModal(dialog, events);
        return m_nResult;
    }
    int m_nResult = 0;
};

// The key under which the program keeps its settings, as it names it.
inline std::wstring SettingsKey() {
    CWin32Ui named(::GetModuleHandleW(nullptr));
    named.SetAppName(AppNameFromExecutablePath(CWin32Ui::ExecutablePath()));
    return named.SettingsKeyPath();
}

// Runs the program as its entry point does, on this thread, while `script` works the dialog
// from a second one. Returns the dialog's result. Unless told to keep them, the settings of
// earlier runs are removed first: each run starts as on a new machine.
inline int RunProgram(CTestUi& ui, const std::function<void(HWND dialog, DWORD thread)>& script,
                      const std::vector<std::u16string>& arguments = {},
                      bool bKeepSettings = false) {
    if (!bKeepSettings)
        ::RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey().c_str());
    const DWORD thread = ::GetCurrentThreadId();
    std::thread driver([&] {
        HWND dialog = nullptr;
        const bool shown = WaitFor([&] {
            dialog = FindDialog(thread, [](HWND w) {
                return WindowText(w) == win32::WideString(ui::DovadudeDialogTemplate.m_strCaption);
            });
            return dialog != nullptr;
        });
        ASSERT_TRUE(shown) << "the dialog did not open";
        script(dialog, thread);
        // A script that stopped part-way leaves the dialog open: end it, so that the run ends.
        if (!WaitFor([&] { return !::IsWindow(dialog); }, std::chrono::seconds(5))) {
            ADD_FAILURE() << "the dialog is still open";
            for (HWND box : ThreadDialogs(thread))
                if (box != dialog)
                    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    theApp.InitFramework(ui, CWin32Ui::ExecutablePath(), arguments);
    theApp.InitInstance();
    driver.join();
    return ui.m_nResult;
}

inline std::u16string FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH] = {};
    ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return win32::U16String(full);
}

inline std::u16string Fixture(const char* name) {
    const std::string path = std::string(DOVADUDE_WIN32_FIXTURES) + "/" + name;
    return FullPath(std::wstring(path.begin(), path.end()));
}

inline std::string FileBytes(const std::u16string& path) {
    std::ifstream file(std::filesystem::path(win32::WideString(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

inline std::wstring Wide(std::u16string_view text) {
    return win32::WideString(text);
}

inline std::wstring AppName() {
    return Wide(AppNameFromExecutablePath(CWin32Ui::ExecutablePath()));
}

} // namespace win32_test
