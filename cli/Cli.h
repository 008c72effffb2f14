#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// dovadude-cli: `args` are the arguments after the program's name. Writes results to `out` and
// diagnostics to `err`. Returns 0 on success, 1 when a file could not be loaded or written, 2 for
// a usage error. A FILE of "-" is read from `in`.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);
// The same, reading "-" from standard input.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
