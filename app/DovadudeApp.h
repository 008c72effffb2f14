#pragma once

#include <string>
#include <string_view>

#include "DovadudeUi.h"

// The application: one instance, theApp. The platform's entry point attaches its UI layer and
// calls InitInstance, which runs the main dialog; the program ends when it returns.
class CDovadudeApp {
public:
    CDovadudeApp();
    virtual ~CDovadudeApp();
    CDovadudeApp(const CDovadudeApp&) = delete;
    CDovadudeApp& operator=(const CDovadudeApp&) = delete;

    // The framework's own start-up: names the application after the executable file (without
    // its extension) and hands over the UI layer, which must outlive InitInstance.
    void InitFramework(ui::IUiLayer& ui, std::u16string_view executablePath);

    // Runs the main dialog to its end. Returns false, so that the program ends.
    virtual bool InitInstance();

    const std::u16string& GetAppName() const { return m_strAppName; }

private:
    ui::IUiLayer* m_pUi = nullptr;
    std::u16string m_strAppName;
};

extern CDovadudeApp theApp;

// The application's name from the executable's path: the file name without its last extension.
std::u16string AppNameFromExecutablePath(std::u16string_view executablePath);
