/*
 * Runs the command line in-process on string streams and reads files back whole, for the CLI
 * tests.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"

// dovadude-cli run in-process: its exit status and what it wrote to each stream.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// input becomes standard input, so a test can pipe a table in with "-". Every run gets fresh
// streams.
inline CliRun RunWith(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = RunCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

// Binary mode keeps bytes such as CR LF as written. A file that cannot be opened reads as an empty
// string.
inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
