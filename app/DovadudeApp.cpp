#include "DovadudeApp.h"

#include "DovadudeDlg.h"

CDovadudeApp theApp;

std::u16string AppNameFromExecutablePath(std::u16string_view executablePath) {
    const std::size_t slash = executablePath.find_last_of(u"/\\");
    std::u16string_view name =
        slash == std::u16string_view::npos ? executablePath : executablePath.substr(slash + 1);
    const std::size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string_view::npos)
        name = name.substr(0, dot);
    return std::u16string(name);
}

std::optional<std::u16string> FileArgument(const std::vector<std::u16string>& arguments,
                                           std::span<const std::u16string_view> optionsWithValue) {
    bool options = true;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::u16string& word = arguments[index];
        if (options && word == u"--") {
            options = false;
        } else if (options && word.size() > 1 && word.front() == u'-') {
            // "-style fusion" and "--style fusion" alike; "-style=fusion" carries its value.
            std::u16string_view name(word);
            name.remove_prefix(name.starts_with(u"--") ? 2 : 1);
            for (std::u16string_view option : optionsWithValue)
                if (name == option) {
                    ++index;
                    break;
                }
        } else if (!word.empty()) {
            return word;
        }
    }
    return std::nullopt;
}

CDovadudeApp::CDovadudeApp() = default;

CDovadudeApp::~CDovadudeApp() = default;

void CDovadudeApp::InitFramework(ui::IUiLayer& ui, std::u16string_view executablePath,
                                 const std::vector<std::u16string>& arguments,
                                 std::span<const std::u16string_view> optionsWithValue) {
    m_pUi = &ui;
    m_strFileArgument = FileArgument(arguments, optionsWithValue);
    m_strAppName = AppNameFromExecutablePath(executablePath);
    ui.SetAppName(m_strAppName);
}

bool CDovadudeApp::InitInstance() {
    m_pUi->InitCommonControls();
    m_pUi->RegisterApplicationRestart();

    // The dialog lives for this call only: its table and list go with it before the program ends.
    CDovadudeDlg dlg(*m_pUi);
    if (m_strFileArgument)
        dlg.SetFileToOpen(m_pUi->FullPathName(*m_strFileArgument));
    dlg.DoModal();
    return false;
}
