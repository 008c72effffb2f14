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

CDovadudeApp::CDovadudeApp() = default;

CDovadudeApp::~CDovadudeApp() = default;

void CDovadudeApp::InitFramework(ui::IUiLayer& ui, std::u16string_view executablePath) {
    m_pUi = &ui;
    m_strAppName = AppNameFromExecutablePath(executablePath);
    ui.SetAppName(m_strAppName);
}

bool CDovadudeApp::InitInstance() {
    m_pUi->InitCommonControls();
    m_pUi->RegisterApplicationRestart();

    // The dialog lives for this call only: its table and list go with it before the program ends.
    CDovadudeDlg dlg(*m_pUi);
    dlg.DoModal();
    return false;
}
