#include <iostream>

#include "Cli.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY); // the CSV's CR LF must reach the file unchanged
#endif
    return RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
