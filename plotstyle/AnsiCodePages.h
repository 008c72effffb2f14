#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The ANSI code pages that tables can be read in, for every place that lets the user choose one
// (the viewer's menu, the command line, the page).
namespace plotstyle {

struct AnsiCodePageEntry {
    unsigned number;
    std::string_view name;
};

inline constexpr std::array<AnsiCodePageEntry, 14> AnsiCodePages{{
    {874, "Thai"},
    {932, "Japanese (Shift JIS)"},
    {936, "Simplified Chinese (GBK)"},
    {949, "Korean"},
    {950, "Traditional Chinese (Big5)"},
    {1250, "Central European"},
    {1251, "Cyrillic"},
    {1252, "Western European"},
    {1253, "Greek"},
    {1254, "Turkish"},
    {1255, "Hebrew"},
    {1256, "Arabic"},
    {1257, "Baltic"},
    {1258, "Vietnamese"},
}};

// A load with this code page decodes in the user's own (the automatic choice).
inline constexpr unsigned UserAnsiCodePage = 0;

// The user's choice: "auto" (UserAnsiCodePage) or the number of a page in the list; nothing for
// anything else.
std::optional<unsigned> ParseAnsiCodePageChoice(std::string_view text);

// "874, 932, ..., 1258", for messages that name the choices.
std::string AnsiCodePageNumbers();

} // namespace plotstyle
