#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Error;
class FormatterBase;
class Validator;
} // namespace CLI

namespace cli {

// The command that `word` was most likely meant to be (at most two letters added, dropped,
// changed or swapped); empty when none is that close.
std::string ClosestCommand(std::string_view word, const std::vector<std::string>& commands);

// Refuses an empty name: almost always a variable that was never set, and writing to standard
// output or to the current folder instead would hide that.
const CLI::Validator& NotEmpty();

// The program's synopsis and its commands, one line each, and where to read more.
std::string ShortUsage(const CLI::App& program);

// The lines for a command line that could not be parsed: the program's name, the command that
// was being read, what is wrong (arguments in the order given, made safe for the terminal), and
// where the help is.
std::string UsageErrorText(const CLI::App& program, const CLI::Error& error);

// How the help is laid out: options apart from their descriptions, and --help-all with a section
// "Command NAME:" per command holding its description, arguments and options, which is also how
// the manual page (made from --help-all) gets a subsection per command.
std::shared_ptr<CLI::FormatterBase> HelpFormatter();

} // namespace cli
