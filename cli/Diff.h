#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace cli {

struct DiffOptions {
    std::string first; // the arguments as given; RunDiff takes them as paths
    std::string second;
    bool json = false;
    bool brief = false;
    bool verbose = false;
    bool recursive = false;
    bool visible = false;          // leave out what the list does not show
    bool byStyle = false;          // style by style, as the comparison finds them
    bool stat = false;             // one line per field
    std::istream* input = nullptr; // read for a side given as "-"
    std::string color = "auto";    // --color
    bool colored = false;          // the removed and added values in colour
    unsigned codePage = 0;         // --codepage; 0 for the user's own
};

// Registers `diff` on the command line, filling `options` when it is parsed.
CLI::App* AddDiffCommand(CLI::App& app, DiffOptions& options);

// Compares two tables, or the tables of the same name in two folders. Returns as diff(1) does:
// 0 when they are the same, 1 when they differ, 2 when a file or folder could not be read or
// standard output could not be written.
// Each of `first` and `second` is a table file or a folder.
int RunDiff(std::filesystem::path first, std::filesystem::path second, const DiffOptions& options,
            std::ostream& out, std::ostream& err);

} // namespace cli
