/*
 * Builds a colour's JSON object from its raw 32 bits, shifting down the top byte.
 */
#include "ColorForm.h"

namespace cli {

nlohmann::ordered_json ColorJson(std::int32_t color) {
    const auto bits = static_cast<std::uint32_t>(color);
    return {{"value", bits}, {"rgb", ColorRgb(color)}, {"top_byte", bits >> 24}};
}

} // namespace cli
