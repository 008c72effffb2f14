/*
 * Builds the command line's help and error texts with CLI11. ShortUsage lists each command with
 * the first sentence of its description. UsageErrorText finds the deepest parsed command and
 * rewrites unexpected-argument errors in the order the user gave them, suggesting a near option
 * name when there is one. The formatter from HelpFormatter turns --help-all into one section per
 * command. Text that may hold the user's input goes through TerminalText before it is printed.
 */
#include "Usage.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "StyleFilter.h"
#include "TerminalText.h"
#include "Utf8.h"

namespace cli {

// Built once on the first call and shared afterwards. A CLI11 validator accepts a value when it
// returns an empty string and shows any other string as the error.
const CLI::Validator& NotEmpty() {
    static const CLI::Validator validator(
        [](const std::string& value) { return value.empty() ? "must not be empty" : ""; }, "",
        "NotEmpty");
    return validator;
}

namespace {

// The command a parse error happened in: the deepest one that was named.
const CLI::App* FailedCommand(const CLI::App& program) {
    const CLI::App* command = &program;
    // Each pass asks the current command for its parsed subcommands and goes down into the last of
    // them, stopping when none was parsed; for "prog diff --x" this ends at diff.
    for (std::vector<const CLI::App*> named =
             command->get_subcommands([](const CLI::App* sub) { return sub->parsed(); });
         !named.empty();
         named = command->get_subcommands([](const CLI::App* sub) { return sub->parsed(); }))
        command = named.back();
    return command;
}

std::string CommandPath(const CLI::App* command) {
    std::string path;
    // Walks up through the parents and puts each name in front, so diff under prog gives "prog
    // diff".
    for (; command != nullptr; command = command->get_parent())
        path.insert(0, path.empty() ? command->get_name() : command->get_name() + " ");
    return path;
}

// The first sentence of a description, for a list of one line per command.
std::string FirstSentence(const std::string& text) {
    // "Compares two tables. Prints it." gives "Compares two tables"; "Lists styles." drops its
    // final period; text with no period is kept whole.
    std::size_t end = text.find(". ");
    if (end == std::string::npos)
        end = !text.empty() && text.back() == '.' ? text.size() - 1 : text.size();
    return text.substr(0, end);
}

// Lists every command's arguments and options under its own heading in --help-all, rather than
// CLI11's nested "Subcommands:" list with its "Positionals:" and "Options:" headings.
class CHelpFormatter : public CLI::Formatter {
public:
    CHelpFormatter() {
        // Room for the longest option that shares its line with its description, and two spaces.
        column_width(34);
    }

    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override {
        std::string text = CLI::Formatter::make_help(app, std::move(name), mode);
        // The manual page, made from --help-all, gives examples of its own, each explained.
        if (mode == CLI::AppFormatMode::All && app->get_parent() == nullptr) {
            const std::size_t examples = text.rfind("\n\nExamples:\n");
            if (examples != std::string::npos)
                text.erase(examples + 1);
        }
        return text;
    }

    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override {
        if (mode != CLI::AppFormatMode::All)
            return CLI::Formatter::make_subcommands(app, mode);
        std::string text;
        // With no filter, this lists every subcommand in the order it was added.
        for (const CLI::App* command : app->get_subcommands({})) {
            text +=
                "\nCommand " + command->get_name() + ":\n  " + command->get_description() + "\n\n";
            // Two passes, so a command's positional arguments are listed before its options; the
            // help flags are left out.
            for (const bool positional : {true, false})
                for (const CLI::Option* option : command->get_options())
                    if (option->get_positional() == positional &&
                        !option->get_group().empty() && // an empty group hides an option
                        option != command->get_help_ptr() && option != command->get_help_all_ptr())
                        text += make_option(option, positional);
        }
        return text;
    }
};

// "unknown option '--colums'; did you mean '--columns'?", or for several
// "unknown options '--a', '--b' and '--c'", in the order given.
std::string UnknownOptions(const CLI::App& command, const std::vector<std::string>& options) {
    std::string text = options.size() == 1 ? "unknown option " : "unknown options ";
    // For three options a, b and c this gives "'--a', '--b' and '--c'".
    for (std::size_t i = 0; i < options.size(); ++i)
        text += (i == 0 ? "'" : i + 1 == options.size() ? " and '" : ", '") + options[i] + "'";
    if (options.size() > 1)
        return text;
    // A suggestion is made only for a single unknown option. Candidates are the command's long
    // names with "--" and its short names with "-".
    std::vector<std::string> names;
    for (const CLI::Option* each : command.get_options()) {
        for (const std::string& name : each->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : each->get_snames())
            names.push_back("-" + name);
    }
    const std::string closest = ClosestCommand(options.front(), names);
    if (!closest.empty())
        text += "; did you mean '" + closest + "'?";
    return text;
}

} // namespace

std::string ClosestCommand(std::string_view word, const std::vector<std::string>& commands) {
    std::vector<std::u16string> names;
    for (const std::string& command : commands)
        names.push_back(presentation::FromUtf8(command));
    // The views point into names, which must stay alive until the match is turned back into UTF-8.
    const std::vector<std::u16string_view> views(names.begin(), names.end());
    const std::vector<std::u16string_view> nearest =
        NearestNames(presentation::FromUtf8(word), views, 1);
    return nearest.empty() ? std::string() : presentation::ToUtf8(nearest.front());
}

std::string ShortUsage(const CLI::App& program) {
    const std::vector<const CLI::App*> commands =
        program.get_subcommands([](const CLI::App*) { return true; });
    // The widest name sets the padding: with "diff" and "show-all", width is 8, so "diff" is
    // followed by 6 spaces and both descriptions start in the same column.
    std::size_t width = 0;
    for (const CLI::App* command : commands)
        width = std::max(width, command->get_name().size());
    std::string text = "Usage: " + program.get_name() + " COMMAND [OPTIONS] FILE...\n\nCommands:\n";
    for (const CLI::App* command : commands)
        text += "  " + command->get_name() +
                std::string(width + 2 - command->get_name().size(), ' ') +
                FirstSentence(command->get_description()) + '\n';
    text += "\nRun '" + program.get_name() + " COMMAND --help' for a command's options,\nor '" +
            program.get_name() + " --help' for more.\n";
    return text;
}

std::string UsageErrorText(const CLI::App& program, const CLI::Error& error) {
    const CLI::App* command = FailedCommand(program);
    std::string what = error.what();
    // The parser lists unexpected arguments last first; the user wrote them first first.
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        // Only arguments longer than one character that start with '-' count as options, so "-" on
        // its own stays a plain argument. Cutting at '=' turns "--colums=80" into "--colums".
        const std::vector<std::string> extras = command->remaining();
        std::vector<std::string> options;
        for (const std::string& extra : extras)
            if (extra.size() > 1 && extra.front() == '-')
                options.push_back(extra.substr(0, extra.find('=')));
        // When any option is unexpected, only the options are reported; otherwise every leftover
        // argument is listed.
        if (!options.empty()) {
            what = UnknownOptions(*command, options);
        } else {
            what = extras.size() == 1 ? "The following argument was not expected:"
                                      : "The following arguments were not expected:";
            for (const std::string& extra : extras)
                what += ' ' + extra;
        }
    }
    const std::string path = CommandPath(command);
    std::string text = program.get_name() + ": ";
    // The failed command is named only when it is not the program itself.
    if (command != &program)
        text += command->get_name() + ": ";
    return text + TerminalText(what) + "\nRun '" + TerminalText(path) +
           " --help' for more information.\n";
}

std::shared_ptr<CLI::FormatterBase> HelpFormatter() {
    return std::make_shared<CHelpFormatter>();
}

} // namespace cli
