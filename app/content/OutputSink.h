#pragma once

#include <functional>
#include <string_view>

namespace content {

// Where written bytes go, a piece at a time: standard output or a file being written.
// Returns false once writing failed; the writer then stops.
using TextSink = std::function<bool(std::string_view bytes)>;

} // namespace content
