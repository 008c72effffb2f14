#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

// The wide command line, so that file names outside the ANSI code page arrive intact (as UTF-8).
static std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide != nullptr && i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
        argument.pop_back();
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
}
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    _setmode(_fileno(stdout), _O_BINARY); // the CSV's CR LF must reach the file unchanged
    _setmode(_fileno(stdin), _O_BINARY);  // a table read from "-" is binary
    return RunCli(Arguments(), std::cout, std::cerr);
#else
    return RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
#endif
}
