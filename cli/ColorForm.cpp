#include "ColorForm.h"

#include <cstdio>

namespace cli {

namespace {

std::uint32_t Bits(std::int32_t color) {
    return static_cast<std::uint32_t>(color);
}

} // namespace

std::string ColorRgb(std::int32_t color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(Bits(color) & 0xFFFFFFu));
    return text;
}

nlohmann::ordered_json ColorJson(std::int32_t color) {
    return {{"value", Bits(color)}, {"rgb", ColorRgb(color)}, {"top_byte", Bits(color) >> 24}};
}

std::string ColorText(std::int32_t color) {
    return std::to_string(Bits(color)) + " (" + ColorRgb(color) + ", top byte " +
           std::to_string(Bits(color) >> 24) + ')';
}

} // namespace cli
