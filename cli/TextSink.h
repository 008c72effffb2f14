#pragma once

#include <functional>
#include <string_view>

namespace cli {

// Where a command's output goes, a piece at a time: standard output or a file being written.
// Returns false once writing failed; the command then stops.
using TextSink = std::function<bool(std::string_view bytes)>;

} // namespace cli
