#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"

// One in-process run of the command line, with what it printed.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline CliRun RunWith(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = RunCli(args, in, out, err);
    return {status, out.str(), err.str()};
}
