/*
 * Starts the program: it defines theApp, reads the command line and runs the main dialog.
 * InitFramework stores the UI layer, the application name and the file argument, and must come
 * before InitInstance, which uses them. FileArgument and RequestFromArguments skip the values of
 * options in optionsWithValue in the same way. UsageText and VersionText build the texts shown for
 * a --help or --version request.
 */
#include "DovadudeApp.h"

#include <algorithm>

#include "DovadudeDlg.h"

CDovadudeApp theApp;

std::u16string AppNameFromExecutablePath(std::u16string_view executablePath) {
    const std::size_t slash = executablePath.find_last_of(u"/\\");
    // For example, "/opt/dovadude.exe" gives "dovadude", and "app.tar.gz" gives "app.tar"; a name
    // without a dot stays whole.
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
            // After "--", even a word beginning with '-' is returned as the file.
            options = false;
        } else if (options && word.size() > 1 && word.front() == u'-') {
            // "-style fusion" and "--style fusion" alike; "-style=fusion" carries its value.
            std::u16string_view name(word);
            name.remove_prefix(name.starts_with(u"--") ? 2 : 1);
            for (std::u16string_view option : optionsWithValue)
                if (name == option) {
                    // The option's value is skipped; if the option is the last word, the loop
                    // simply ends.
                    ++index;
                    break;
                }
        } else if (!word.empty()) {
            return word;
        }
    }
    return std::nullopt;
}

namespace {

// The option's name without its one or two dashes, when the word is an option.
std::optional<std::u16string_view> OptionName(std::u16string_view word) {
    if (word.size() < 2 || word.front() != u'-')
        return std::nullopt;
    word.remove_prefix(word.starts_with(u"--") ? 2 : 1);
    return word;
}

bool TakesValue(std::u16string_view name, std::span<const std::u16string_view> optionsWithValue) {
    return std::find(optionsWithValue.begin(), optionsWithValue.end(), name) !=
           optionsWithValue.end();
}

} // namespace

CommandLineRequest RequestFromArguments(const std::vector<std::u16string>& arguments,
                                        std::span<const std::u16string_view> optionsWithValue) {
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::u16string& word = arguments[index];
        if (word == u"--")
            break;
        if (word == u"--help" || word == u"-h" || word == u"-?" || word == u"/?")
            return CommandLineRequest::ShowUsage;
        if (word == u"--version")
            return CommandLineRequest::ShowVersion;
        // A value is skipped, so in "-style --help", "--help" is the style's value and not a
        // request.
        if (const auto name = OptionName(word); name && TakesValue(*name, optionsWithValue))
            ++index;
    }
    return CommandLineRequest::OpenWindow;
}

std::u16string UsageText(std::u16string_view appName, std::u16string_view ignoredOptions) {
    std::u16string text = u"Usage: ";
    text.append(appName).append(u" [FILE]\n\n");
    text += u"Shows the plot style table FILE (.ctb or .stb) in a window; without FILE the "
            u"window opens empty.\n\n";
    text += u"  --help     show this help and end\n";
    text += u"  --version  show the version and end\n";
    if (!ignoredOptions.empty())
        text.append(u"\n").append(ignoredOptions);
    return text;
}

std::u16string VersionText(std::u16string_view appName) {
    std::u16string text(appName);
    // DOVADUDE_VERSION must expand to a string literal, which joins the u" " literal into one
    // UTF-16 string.
    text += u" " DOVADUDE_VERSION u"\n";
    return text;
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
    // Returning false ends the program once the dialog closes.
    return false;
}
