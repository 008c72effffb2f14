#pragma once

// What the parts of `diff` share: exit statuses, how paths and values become text, and loading
// the two tables of one comparison.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "ChangeGroups.h"
#include "ChangeText.h"
#include "PlotStyleTable.h"
#include "StyleFields.h"
#include "TableDiff.h"

namespace cli::diff {

using Json = nlohmann::ordered_json;

using compare::CFieldChange;
using compare::CStyleDiff;
using compare::CStyleField;
using compare::CTableDiff;
using compare::FieldKind;
using compare::FieldValue;
using compare::StyleChange;
using compare::StyleFields;
using compare::Visibility;
using compare::text::ChangeName;
using compare::text::ColorNumber;
using compare::text::DetailForm;
using compare::text::DetailOptions;
using compare::text::Details;
using compare::text::IsColorField;
using compare::text::NonFiniteText;
using compare::text::RealText;
using compare::text::Summary;
using compare::text::WriteDetails;

constexpr int ExitSame = 0;
constexpr int ExitDifferent = 1;
constexpr int ExitTrouble = 2;

constexpr const char* ProgramName = "dovadude-cli";

// A path's bytes as the user gave them: UTF-8 on Windows, the file system's own bytes elsewhere
// (where u8string() does not convert).
std::string PathBytes(const std::filesystem::path& path);

// A path made safe for the terminal.
std::string Shown(const std::filesystem::path& path);

// A name in another encoding must not stop the JSON: its broken bytes become U+FFFD.
std::string Dump(const Json& value);

// JSON has no infinities; they read as the strings `dovadude-cli json` writes.
Json RealJson(double value);

// The form that diff's options ask for.
template <typename Options> DetailOptions DetailsFor(const Options& options) {
    return {options.byStyle ? DetailForm::ByStyle
            : options.stat  ? DetailForm::Stat
                            : DetailForm::Grouped,
            options.visible, options.colored};
}

// "Files A and B differ", as diff -q says it.
void WriteFilesDiffer(const std::filesystem::path& first, const std::filesystem::path& second,
                      std::ostream& out);

// Loads both files, each telling the user why it failed. Nothing is left for standard output when
// either fails. A path of "-" is read from `in`. The texts are read in `codePage`.
bool LoadBoth(const std::filesystem::path& firstPath, const std::filesystem::path& secondPath,
              CPlotStyleTable& first, CPlotStyleTable& second, std::ostream& err, unsigned codePage,
              std::istream* in = nullptr);

// Runs `compare`, which compares the two files' tables; false, after telling the user, when there
// was not enough memory for it.
bool WithinMemory(const std::filesystem::path& firstPath, const std::filesystem::path& secondPath,
                  std::ostream& err, const std::function<void()>& compare);

// A name's exact bytes as hexadecimal digits, when they are not UTF-8 and so cannot be told from
// another name's once shown; nothing for a name in UTF-8.
std::optional<std::string> BytesUnlessUtf8(const std::filesystem::path& path);

} // namespace cli::diff
