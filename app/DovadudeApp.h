#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
    // its extension) and hands over the UI layer, which must outlive InitInstance. `arguments`
    // are the command line's words after the program's name; see FileArgument.
    void InitFramework(ui::IUiLayer& ui, std::u16string_view executablePath,
                       const std::vector<std::u16string>& arguments = {},
                       std::span<const std::u16string_view> optionsWithValue = {});

    // Runs the main dialog to its end. Returns false, so that the program ends.
    virtual bool InitInstance();

    const std::u16string& GetAppName() const { return m_strAppName; }

private:
    ui::IUiLayer* m_pUi = nullptr;
    std::u16string m_strAppName;
    std::optional<std::u16string> m_strFileArgument; // as given, before it is made a full path
};

extern CDovadudeApp theApp;

// The application's name from the executable's path: the file name without its last extension.
std::u16string AppNameFromExecutablePath(std::u16string_view executablePath);

// The file to open from the command line's words after the program's name: the first that is
// not an option. Words that begin with '-' are options, and each of `optionsWithValue` takes the
// next word as its value; after "--" every word is a file. Nothing when no word names a file.
std::optional<std::u16string> FileArgument(const std::vector<std::u16string>& arguments,
                                           std::span<const std::u16string_view> optionsWithValue);

// What the command line asks for instead of the window: its usage (--help, -h, -? or /?) or the
// program's version (--version). Only options before "--" count, and not the values of
// `optionsWithValue` (see FileArgument); the first such word decides.
enum class CommandLineRequest {
    OpenWindow,
    ShowUsage,
    ShowVersion,
};
CommandLineRequest RequestFromArguments(const std::vector<std::u16string>& arguments,
                                        std::span<const std::u16string_view> optionsWithValue = {});

// The texts that --help and --version show, lines ended by '\n'. `ignoredOptions` is a line or
// more on the options that a platform accepts and ignores; empty where it has none.
std::u16string UsageText(std::u16string_view appName, std::u16string_view ignoredOptions = {});
std::u16string VersionText(std::u16string_view appName);
