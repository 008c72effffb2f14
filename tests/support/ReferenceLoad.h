#pragma once

#include <span>

#include "PlotStyleFile.h"

// The load as the file format and the text's rules describe it, written to be read rather than to
// be fast: the whole body inflated in one call into one buffer, the whole text decoded at once,
// cut into lines, each line put through the rules in their order. Tests and the load fuzzer hold
// the program's own load against it.
namespace reference {

plotstyle::LoadOutcome LoadBytes(std::span<const unsigned char> fileBytes, CPlotStyleTable& table);

} // namespace reference
