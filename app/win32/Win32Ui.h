#pragma once

#include <optional>
#include <string>
#include <vector>
#include <windows.h>

#include "DovadudeApp.h"
#include "DovadudeUi.h"
#include "FileNameAnswers.h"
#include "Win32CompareTool.h"
#include "Win32PrintTool.h"

// The per-user registry root that the program names for its settings at start-up.
inline constexpr std::wstring_view kRegistryRoot = L"Local AppWizard-Generated Applications";

// The UI layer on plain Win32: the dialog manager with the resources linked into the program
// (dialog 102, icon 128), the common file dialogs, MessageBoxW and ShellExecuteW.
class CWin32Ui : public ui::IUiLayer {
public:
    explicit CWin32Ui(HINSTANCE hInstance) : m_hInstance(hInstance) {}

    void InitCommonControls() override;
    void RegisterApplicationRestart() override;
    void SetAppName(std::u16string_view name) override;
    ui::IconHandle LoadIconResource(int nResourceId) override;
    // Runs the dialog resource with the template's id.
    int DoModal(const ui::DialogTemplate& dialog, ui::IDialogEvents& events) override;
    void ShowMessage(ui::IDialogWindow* owner, std::u16string_view text,
                     ui::MessageIcon icon) override;
    std::optional<ui::ChosenFile> ChooseFile(ui::IDialogWindow* owner,
                                             const ui::FileDialogRequest& request) override;
    void ShellOpen(std::u16string_view target) override;
    void SetClipboardText(ui::IDialogWindow& owner, std::u16string_view text) override;
    std::u16string FullPathName(std::u16string_view path) const override;
    std::filesystem::path SystemPath(std::u16string_view path) const override;

    // Settings live where the framework's profile functions keep them under the per-user root
    // the program names at start-up: HKEY_CURRENT_USER\Software\<root>\<application>\<section>,
    // one string value per entry; a key "section/entry" names both, a key without '/' a value of
    // the application's own key.
    std::optional<std::u16string> ReadSetting(std::u16string_view key) const override;
    void WriteSetting(std::u16string_view key, std::u16string_view value) override;

    // Print… and Compare with… have tools of this layer's own; the others come later.
    ui::IViewerTool* GetViewerTool(int nCommandId) override;
    CWin32PrintTool& PrintTool() { return m_printTool; }
    // The registry key of the application's settings, below HKEY_CURRENT_USER.
    std::wstring SettingsKeyPath() const;

    // What a request gives the common file dialog: the filter list (entries separated and ended
    // by zero characters, the list by a second one), the default extension and the flags.
    struct FileDialogFields {
        std::wstring m_strFilter;
        std::wstring m_strDefaultExtension;
        DWORD m_nFlags;
    };
    static FileDialogFields MakeFileDialogFields(const ui::FileDialogRequest& request);

    // Shows the usage or the version in a message box for a command line that asks for it;
    // false, showing nothing, for one that opens the window.
    bool ShowCommandLineRequest(CommandLineRequest request, std::u16string_view appName);

    // The full path of the running program.
    static std::u16string ExecutablePath();
    // The words of the program's wide command line after its own name.
    static std::vector<std::u16string> CommandLineArguments();

    // Tests answer file dialogs ahead instead of opening them.
    ui::CFileNameAnswers& FileNameAnswers() { return m_fileNameAnswers; }

private:
    HINSTANCE m_hInstance;
    std::wstring m_strAppName;
    ui::CFileNameAnswers m_fileNameAnswers;
    CWin32PrintTool m_printTool{*this};
    CWin32CompareTool m_compareTool{*this};
};
