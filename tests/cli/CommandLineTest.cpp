/*
 * Checks the command-line front end's handling of bad arguments, its help and version output, and
 * its reports when a table cannot be loaded. Each test runs the program in-process through RunWith
 * or RunCli and compares the exit status, standard output and standard error. Usage errors must
 * exit 2 with nothing on standard output, and help and version must exit 0 with nothing on
 * standard error. Load failures exit 1, or 2 for diff. The LoadFailures fixture writes its damaged
 * files once per suite into a temporary folder, and EndlessInput feeds a stream that never ends so
 * the test can measure how much the loader reads before refusing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "CliRun.h"
#include "MemoryBudget.h"
#include "SampleTables.h"

namespace fs = std::filesystem;

namespace {

// The general usage line: it starts the output of a bare call and must appear somewhere in every
// error that is followed by the usage.
const std::string Usage = "Usage: dovadude-cli COMMAND [OPTIONS] FILE...\n";

// An empty command drops both the command and its leading space, so HelpAt("csv") gives "Run
// '<program> csv --help' for more information.\n" and HelpAt("") gives "Run '<program> --help' for
// more information.\n".
std::string HelpAt(const std::string& command) {
    return "Run 'dovadude-cli" + (command.empty() ? "" : " " + command) +
           " --help' for more information.\n";
}

TEST(CommandLine, EveryUsageErrorNamesTheProgramTheCommandAndTheHelp) {
    // clang-format off
    const struct {
        std::vector<std::string> args;
        std::string errStart; // the whole first line, or the start of the output
        std::string command;  // whose --help the last line points at; "-" when the usage follows
    } cases[] = {
        {{},                                   Usage,                                                    "-"},
        {{"shwo", "a.ctb"},                    "dovadude-cli: 'shwo' is not a command; did you mean 'show'?\n", "-"},
        {{"dif"},                              "dovadude-cli: 'dif' is not a command; did you mean 'diff'?\n", "-"},
        {{"frobnicate"},                       "dovadude-cli: 'frobnicate' is not a command\n",          "-"},
        {{""},                                 "dovadude-cli: '' is not a command\n",                    "-"},
        {{"--frob"},                           "dovadude-cli: unknown option '--frob'; options follow the command\n", "-"},
        {{"csv"},                              "dovadude-cli: csv: FILE is required\n",                  "csv"},
        {{"show"},                             "dovadude-cli: show: FILE is required\n",                 "show"},
        {{"diff", "a.ctb"},                    "dovadude-cli: diff: SECOND is required\n",               "diff"},
        {{"show", "a", "--first", "--second", "--third"},
                                               "dovadude-cli: show: unknown options '--first', '--second' and '--third'\n", "show"},
        {{"show", "a", "--colums", "Name"},    "dovadude-cli: show: unknown option '--colums'; did you mean '--columns'?\n", "show"},
        {{"csv", "a", "--formt=tsv"},          "dovadude-cli: csv: unknown option '--formt'; did you mean '--format'?\n", "csv"},
        {{"json", "a", "b"},                   "dovadude-cli: json: The following argument was not expected: b\n", "json"},
        {{"csv", "a", "b"},                    "dovadude-cli: csv: FILE: several files need --out-dir DIR\n", "csv"},
        {{"csv", "a", "-", "--out-dir", "d"},  "dovadude-cli: csv: FILE: - (standard input) must be the only file\n", "csv"},
        {{"csv", "a", "-o"},                   "dovadude-cli: csv: --output: 1 required OUT missing\n",  "csv"},
        {{"csv", "a", "-o", ""},               "dovadude-cli: csv: --output: must not be empty\n",       "csv"},
        {{"csv", "a", "-o", "x", "--out-dir", "d"}, "dovadude-cli: csv: --output excludes --out-dir\n",  "csv"},
        {{"diff", "--json", "-q", "a", "b"},   "dovadude-cli: diff: --json excludes --brief\n",          "diff"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Labels any failure with the argument list of the case, because the table holds many
        // cases in one test.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliRun run = RunWith(c.args);
        // Every usage error exits 2, which keeps it apart from the status 1 that load failures
        // use.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // Only a prefix is compared, so cases marked "-" need not spell out the usage and command
        // list that follow the first line.
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << run.err;
        // A "-" case must go on to print the general usage and a command list, recognised by the "
        // show  " entry.
        if (c.command == "-") {
            EXPECT_NE(run.err.find(Usage), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("  show  "), std::string::npos) << run.err;
        } else {
            // A case tied to a command must give exactly two lines: the error itself, then the
            // pointer to that command's --help.
            EXPECT_EQ(run.err, c.errStart + HelpAt(c.command));
        }
    }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    // clang-format off
    const struct {
        std::vector<std::string> args;
        std::string outHas;
    } cases[] = {
        {{"help"},              Usage},
        {{"help", "csv"},       "Usage: dovadude-cli csv [OPTIONS] FILE..."},
        {{"--help"},            "Examples:"},
        {{"-h"},                "Run 'dovadude-cli COMMAND --help'"},
        {{"-V"},                "dovadude-cli " DOVADUDE_TEST_VERSION "\n"},
        {{"csv", "--help"},     "-o,--output OUT"},
        {{"csv", "--help"},     "--out-dir DIR"},
        {{"show", "--help"},    "Examples:\n  dovadude-cli show"},
        {{"json", "--help"},    "Examples:\n  dovadude-cli json"},
        {{"diff", "--help"},    "Examples:\n  dovadude-cli diff"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliRun run = RunWith(c.args);
        // Help and version count as success, so the status is 0 and standard error stays empty.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(c.outHas), std::string::npos) << run.out;
        // No help text may contain the word TEXT anywhere, so every value has to carry its own
        // name.
        EXPECT_EQ(run.out.find("TEXT"), std::string::npos) << run.out;
    }
}

// Each command's help names its values, keeps every option apart from its description, and ends
// with two or three examples of that command.
TEST(CommandLine, EveryCommandsHelpEndsWithItsOwnExamples) {
    // chart is checked here as well, although the usage-error table above has no chart case.
    for (const std::string command : {"csv", "show", "json", "diff", "chart"}) {
        SCOPED_TRACE(command);
        const CliRun run = RunWith({command, "--help"});
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.out.find("TEXT"), std::string::npos) << run.out;
        std::istringstream text(run.out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        // The bound i + 1 < size keeps lines[i + 1] in range, and it also does no work when the
        // output is empty, because 0 + 1 < 0 is false.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            // An option line starts with "  -" and has no second run of two spaces, so the option
            // fills the line alone; for example "  -o,--output OUT" must then be followed by a
            // description line indented by six spaces.
            if (lines[i].rfind("  -", 0) == 0 && lines[i].find("  ", 2) == std::string::npos) {
                EXPECT_EQ(lines[i + 1].rfind("      ", 0), 0u)
                    << "option and description run together: " << lines[i];
            }
        }
        const auto examples = std::find(lines.begin(), lines.end(), "Examples:");
        ASSERT_NE(examples, lines.end()) << run.out;
        // Counts the lines after "Examples:"; getline drops the final newline, so a trailing blank
        // line does not add to the count.
        const auto count = lines.end() - examples - 1;
        EXPECT_TRUE(count == 2 || count == 3) << run.out;
        // Every line after the heading must be an example of this same command, so the examples
        // have to close the help.
        for (auto example = examples + 1; example != lines.end(); ++example)
            EXPECT_EQ(example->rfind("  dovadude-cli " + command + " ", 0), 0u) << *example;
    }
}

// --help-all, which the manual page is made from, gives each command a section of its own with
// every argument and option that the command's --help lists, line for line.
TEST(CommandLine, HelpAllHoldsEveryCommandsArgumentsAndOptionsUnderItsName) {
    const CliRun all = RunWith({"--help-all"});
    ASSERT_EQ(all.status, 0);
    // The manual page has examples of its own, each explained.
    EXPECT_EQ(all.out.find("Examples:"), std::string::npos) << all.out;
    for (const std::string command : {"csv", "show", "json", "diff", "chart"}) {
        SCOPED_TRACE(command);
        // The leading newline means the header only matches at the start of a line.
        const std::size_t start = all.out.find("\nCommand " + command + ":\n");
        ASSERT_NE(start, std::string::npos) << all.out;
        const std::string section =
            all.out.substr(start, all.out.find("\nCommand ", start + 1) - start);
        std::istringstream help(RunWith({command, "--help"}).out);
        bool listed = false;
        std::size_t lines = 0;
        for (std::string line; std::getline(help, line);) {
            // A line is compared only while inside a "Positionals:" or "Options:" block, which
            // ends at the first empty line; the -h and --help-all lines are skipped because the
            // two outputs may differ there.
            if (line == "Positionals:" || line == "Options:")
                listed = true;
            else if (line.empty())
                listed = false;
            else if (listed && line.rfind("  -h,--help ", 0) != 0 &&
                     line.rfind("  --help-all ", 0) != 0) {
                ++lines;
                // Wrapping the line in newlines makes only a whole line of the section match, not
                // part of a longer one.
                EXPECT_NE(section.find("\n" + line + "\n"), std::string::npos) << line << '\n'
                                                                               << section;
            }
        }
        // Guards against a pass with no comparisons at all, which would happen if the block
        // headings were ever renamed.
        EXPECT_GT(lines, 0u);
    }
}

// Holds one set of unloadable files that every test in the suite shares; they are created once
// before the suite runs and removed after it.
class LoadFailures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::path(::testing::TempDir()) / "dovadude_load_failures";
        fs::remove_all(dir);
        // A directory named like a table, so that opening it for reading fails.
        fs::create_directories(dir / "folder.ctb");
        ASSERT_TRUE(sample::WriteFile((dir / "empty.ctb").string(), {}));
        // locked.ctb has the same bytes as broken.ctb; its read permission is only taken away at
        // the end of the set-up, once every file has been written.
        ASSERT_TRUE(sample::WriteFile((dir / "locked.ctb").string(), {1, 2, 3}));
        ASSERT_TRUE(sample::WriteFile((dir / "broken.ctb").string(), {1, 2, 3}));
        std::vector<unsigned char> table = sample::MakeFile(sample::NamedText(3));
        table.back() ^= 1; // its checksum
        ASSERT_TRUE(sample::WriteFile((dir / "checksum.ctb").string(), table));
        // Half of the table whose checksum was already altered, so the loader meets the end of the
        // compressed data before it reaches the checksum.
        table.resize(table.size() / 2);
        ASSERT_TRUE(sample::WriteFile((dir / "truncated.ctb").string(), table));
        fs::permissions(dir / "locked.ctb", fs::perms::none);
    }
    static void TearDownTestSuite() {
        // The permissions are given back before the folder is removed.
        fs::permissions(dir / "locked.ctb", fs::perms::owner_all);
        fs::remove_all(dir);
    }
    static inline fs::path dir;
};

// For each file, every single-file command must give the same line: the program, the path, the
// fixed message and, in parentheses, the reason from the system or the loader.
TEST_F(LoadFailures, TheSystemsReasonFollowsTheFixedMessage) {
    // clang-format off
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"missing.ctb", "Could not open file to read. (No such file or directory)"},
        {"folder.ctb",  "Could not open file to read. (Is a directory)"},
        {"locked.ctb",  "Could not open file to read. (Permission denied)"},
        {"empty.ctb",   "Could not create file mapping object. (empty file)"},
        {"broken.ctb",  "The file is not a valid plot style table. (no plot style table header)"},
        {"truncated.ctb", "The file is not a valid plot style table. (the compressed data ends early)"},
        {"checksum.ctb", "The file is not a valid plot style table. (the text is not a plot style table)"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
#ifndef _WIN32
        // A process with an effective user id of 0 can still open the file, so this case cannot
        // fail as expected.
        if (std::string(c.file) == "locked.ctb" && geteuid() == 0)
            continue; // root reads every file
#else
        if (std::string(c.file) == "locked.ctb")
            continue; // permissions of this kind are not Windows'
#endif
        const std::string path = (dir / c.file).string();
        for (const char* command : {"show", "json", "csv"}) {
            const CliRun run = RunWith({command, path});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            // The whole of standard error is this one line, with nothing before or after it.
            EXPECT_EQ(run.err, "dovadude-cli: " + path + ": " + c.message + "\n");
        }
        if (fs::is_directory(path))
            continue; // diff compares two folders
        // Passing the same path twice makes diff load and report both sides, so the message
        // appears twice and diff exits 2 (trouble) rather than 1.
        const CliRun diff = RunWith({"diff", path, path});
        EXPECT_EQ(diff.status, 2);
        const std::string line = "dovadude-cli: " + path + ": " + c.message + "\n";
        EXPECT_EQ(diff.err, line + line);
    }
}

TEST_F(LoadFailures, StandardInputThatIsNoTableSaysSo) {
    // clang-format off
    const struct {
        std::string input;
        const char* message;
    } cases[] = {
        {"",           "The file is not a valid plot style table. (empty input)"},
        {"not a table", "The file is not a valid plot style table. (no plot style table header)"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // The second argument to RunWith is the text on standard input; an empty input is reported
        // as "empty input", while an empty file fails earlier, when it is mapped.
        const CliRun run = RunWith({"show", "-"}, c.input);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("dovadude-cli: (standard input): ") + c.message + "\n");
    }
}

// Standard input that begins with `start` and then gives zeros without end, counting what was
// read of it.
class EndlessInput : public std::streambuf {
public:
    // The first get area covers only the start string, so the reader sees exactly those bytes
    // before any zeros.
    explicit EndlessInput(std::string start) : m_bytes(std::move(start)) {
        setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size());
    }
    // The total consumed so far: the bytes of all earlier buffers plus the current position in
    // this one.
    std::size_t Read() const { return m_nRead + static_cast<std::size_t>(gptr() - eback()); }

private:
    int_type underflow() override {
        // Adds up the part of the buffer that was consumed before it is replaced; the underflow
        // that ends the start string adds its full length.
        m_nRead += static_cast<std::size_t>(gptr() - eback());
        m_bytes.assign(64 * 1024, '\0');
        setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size());
        // Returns the first new byte, zero, and never end of file, so only the reader can decide
        // to stop.
        return 0;
    }
    std::string m_bytes;
    std::size_t m_nRead = 0;
};

// Standard input goes the way of a file: refused as soon as its start shows it is no table, and
// held to the load's memory budget, however much more of it there is.
TEST_F(LoadFailures, StandardInputIsRefusedAsEarlyAsAFile) {
    // Two million three-character records make 6,000,000 characters of text, well past the 4 MiB
    // budget set below.
    std::string records;
    for (int i = 0; i < 2'000'000; ++i)
        records += "0{\n";
    const std::vector<unsigned char> large = sample::MakeFile("plot_style{\n" + records);
    const struct {
        const char* what;
        std::string start;
        const char* reason;
    } cases[] = {
        {"zeros", "", "the text is not a plot style table"},
        {"a text", "not a table at all", "the text is not a plot style table"},
        {"a table beyond the budget", std::string(large.begin(), large.end()),
         "the table needs more memory than allowed"},
    };
    // Sets a load budget of 4 MiB (4 << 20 = 4,194,304 bytes) for the cases below.
    plotstyle::SetLoadMemoryBudgetForTesting(std::size_t{4} << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EndlessInput source(c.start);
        std::istream in(&source);
        std::ostringstream out, err;
        // Runs the CLI directly on the custom stream rather than through RunWith, so that the
        // input can be endless.
        EXPECT_EQ(RunCli({"csv", "-"}, in, out, err), 1);
        EXPECT_EQ(err.str(), std::string("dovadude-cli: (standard input): The file is not a valid "
                                         "plot style table. (") +
                                 c.reason + ")\n");
        EXPECT_EQ(out.str(), "");
        // However much input remains, the loader may read at most 1 MiB (1 << 20) past the given
        // start before it stops.
        EXPECT_LE(source.Read(), c.start.size() + (std::size_t{1} << 20));
    }
    // Passes 0 once the loop is done; EXPECT failures do not leave the loop early, so this line
    // runs every time.
    plotstyle::SetLoadMemoryBudgetForTesting(0);
}

} // namespace
