/*
 * Implements the helpers that the folder and file comparisons share: turning paths into bytes and
 * terminal text, dumping JSON, loading the two tables with each failure reported on `err`, and
 * guarding a comparison against running out of memory. Load and WithinMemory turn std::bad_alloc
 * into a message on `err` and a false result.
 */
#include "DiffShared.h"

#include <cmath>
#include <new>
#include <sstream>

#include "PlotStyleFile.h"
#include "TableInput.h"
#include "TerminalText.h"
#include "Utf8.h"

namespace fs = std::filesystem;

namespace cli::diff {

std::string PathBytes(const fs::path& path) {
    // The bytes of u8string() are copied unchanged into a std::string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string Shown(const fs::path& path) {
    return TerminalText(PathBytes(path));
}

std::string Dump(const Json& value) {
    // Indent -1 keeps the dump on one line, as ElementStart and WriteGroupJson's brace trimming
    // need. `replace` makes ill-formed UTF-8 not throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json RealJson(double value) {
    return std::isfinite(value) ? Json(value) : Json(NonFiniteText(value));
}

void WriteFilesDiffer(const fs::path& first, const fs::path& second, std::ostream& out) {
    out << "Files " << Shown(first) << " and " << Shown(second) << " differ\n";
}

namespace {

// A table too large for the memory there is fails as any other file that cannot be read.
bool Load(const fs::path& path, std::istream* in, CPlotStyleTable& table, std::ostream& err,
          unsigned codePage) {
    // An empty stream is passed when no input was given, so LoadTable always has a stream to read.
    std::istringstream noInput;
    LoadFailure failure{plotstyle::LoadOutcome::NotPlotStyleTable, {}};
    try {
        if (LoadTable(path, in != nullptr ? *in : noInput, table, failure, codePage))
            return true;
    } catch (const std::bad_alloc&) {
        // After running out of memory, the partly filled table is replaced with an empty one and
        // the failure is reported as out of memory.
        table = CPlotStyleTable();
        failure = LoadFailure::OutOfMemory();
    }
    err << ProgramName << ": " << Shown(path) << ": " << TerminalText(failure.Text()) << '\n';
    return false;
}

} // namespace

bool LoadBoth(const fs::path& firstPath, const fs::path& secondPath, CPlotStyleTable& first,
              CPlotStyleTable& second, std::ostream& err, unsigned codePage, std::istream* in) {
    // Both loads run before their results are combined, so a failure of the first does not hide
    // one of the second.
    const bool firstLoaded = Load(firstPath, in, first, err, codePage);
    const bool secondLoaded = Load(secondPath, in, second, err, codePage);
    return firstLoaded && secondLoaded;
}

bool WithinMemory(const fs::path& firstPath, const fs::path& secondPath, std::ostream& err,
                  const std::function<void()>& compare) {
    try {
        compare();
        return true;
    } catch (const std::bad_alloc&) {
        err << ProgramName << ": " << Shown(firstPath) << ", " << Shown(secondPath)
            << ": not enough memory to compare them\n";
        return false;
    }
}

std::optional<std::string> BytesUnlessUtf8(const fs::path& path) {
    const std::string bytes = PathBytes(path);
    if (presentation::IsWellFormedUtf8(bytes))
        return std::nullopt;
    // Each byte becomes two lowercase hexadecimal digits, high half first: the bytes 0x61 0xFF
    // give "61ff".
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0xF];
    }
    return hex;
}

} // namespace cli::diff
