#pragma once

#include <ostream>
#include <string>
#include <vector>

// dovadude-cli: `args` are the arguments after the program's name. Writes results to `out` and
// diagnostics to `err`. Returns 0 on success, 1 when a file could not be loaded or written, 2 for
// a usage error.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
