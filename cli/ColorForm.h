#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "ChangeText.h"

// A colour as dovadude-cli writes it, the same in `json` and `diff`: the stored 32 bits as an
// unsigned number, the red, green and blue as "#RRGGBB", and the top byte, which the table keeps
// without giving it a meaning, as its raw number.
namespace cli {

using compare::text::ColorRgb;
using compare::text::ColorText;

// {"value": 3254779904, "rgb": "#000000", "top_byte": 194}
nlohmann::ordered_json ColorJson(std::int32_t color);
} // namespace cli
