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
std::string_view NonFiniteText(double value);
Json RealJson(double value);
// The shortest text that reads back as the same double.
std::string RealText(double value);

// Whether the field holds a colour, written in the colour form.
inline bool IsColorField(const CStyleField& field) {
    return field.m_strKey == "color" || field.m_strKey == "mode_color";
}

std::string_view ChangeName(compare::StyleChange change);

// The style's colour, for the table it comes from when that table is colour-dependent.
std::optional<std::size_t> ColorNumber(const compare::CStyleRef& style,
                                       const CPlotStyleTable& first, const CPlotStyleTable& second);
inline std::optional<std::size_t> ColorNumber(const compare::CStyleDiff& style,
                                              const CPlotStyleTable& first,
                                              const CPlotStyleTable& second) {
    return ColorNumber(compare::CStyleRef{style.m_change, style.m_nFirst, style.m_nSecond}, first,
                       second);
}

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
